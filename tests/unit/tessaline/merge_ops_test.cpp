#include "merge_fixture.h"

#include <set>

namespace {

typedef std::vector<std::pair<int, int>> CVertexList;

// The rings must already be in canonical form, since they are compared vertex by vertex with no
// further rotation.
struct COpCase {
    const char* pszName;
    int nOperation;
    std::vector<CVertexList> expected; // canonical rings, any order
};

std::ostream& operator<<(std::ostream& os, const COpCase& c) {
    return os << c.pszName;
}

// A multiset ignores the order of the chain but still counts repeats, so a ring delivered twice
// does not match one expected once.
std::multiset<CVertexList> AsSet(const std::vector<CRing>& rings) {
    std::multiset<CVertexList> result;
    for (const CRing& ring : rings) {
        result.insert(ring.Canonical());
    }
    return result;
}

class OverlappingSquares : public CMergerTest, public ::testing::WithParamInterface<COpCase> {};

// A = (0,0)-(10,10), B = (5,5)-(15,15).
TEST_P(OverlappingSquares, GivesKnownOutline) {
    const COpCase& c = GetParam();
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    ASSERT_EQ(AddRect(B, 5, 5, 15, 15), 1);
    const std::vector<CRing> rings = Merge(c.nOperation);
    std::multiset<CVertexList> expected(c.expected.begin(), c.expected.end());
    EXPECT_EQ(AsSet(rings), expected);
    for (const CRing& ring : rings) {
        EXPECT_GT(ring.TwiceArea(), 0) << "outlines run counter-clockwise";
    }
}

// The two L-shaped pieces of the exclusive or touch at (10,5) and (5,10). They are expected as two
// outlines, not as one outline around a hole.
INSTANTIATE_TEST_SUITE_P(
    FourOperations, OverlappingSquares,
    ::testing::Values(
        COpCase{"Union",
                1,
                {Canonical({{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}})}},
        COpCase{"Intersection", 2, {Canonical({{5, 5}, {10, 5}, {10, 10}, {5, 10}})}},
        COpCase{"Difference", 3, {Canonical({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}})}},
        COpCase{"Xor",
                4,
                {Canonical({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}),
                 Canonical({{10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {10, 10}})}}),
    [](const ::testing::TestParamInfo<COpCase>& info) { return std::string(info.param.pszName); });

// Area alone could agree by chance with pieces wrongly joined or split, so the ring count is
// checked beside it.
struct CAreaCase {
    const char* pszName;
    int nOperation;
    double dArea;
    size_t nRings;
};

std::ostream& operator<<(std::ostream& os, const CAreaCase& c) {
    return os << c.pszName;
}

class DisjointSquares : public CMergerTest, public ::testing::WithParamInterface<CAreaCase> {};

// A = (0,0)-(10,10), B = (20,0)-(25,5): nothing in common.
TEST_P(DisjointSquares, KeepsOrDropsWholeSquares) {
    const CAreaCase& c = GetParam();
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    ASSERT_EQ(AddRect(B, 20, 0, 25, 5), 1);
    const std::vector<CRing> rings = Merge(c.nOperation);
    EXPECT_EQ(rings.size(), c.nRings);
    EXPECT_DOUBLE_EQ(TotalArea(rings), c.dArea);
}

// The squares have areas 100 and 25: the union and the exclusive or keep both, 125 in two rings,
// and the difference keeps A's 100.
INSTANTIATE_TEST_SUITE_P(FourOperations, DisjointSquares,
                         ::testing::Values(CAreaCase{"Union", 1, 125, 2}, CAreaCase{"Intersection", 2, 0, 0},
                                           CAreaCase{"Difference", 3, 100, 1}, CAreaCase{"Xor", 4, 125, 2}),
                         [](const ::testing::TestParamInfo<CAreaCase>& info) {
                             return std::string(info.param.pszName);
                         });

TEST_F(CMergerTest, EmptyResultIsNullChain) {
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    ASSERT_EQ(AddRect(B, 20, 0, 30, 10), 1);
    // Asked of the engine directly, because the fixture's Merge turns a null chain into an empty
    // vector and would hide the difference.
    EXPECT_EQ(m_pMerger->Merge(2, 1), nullptr);
}

TEST_F(CMergerTest, NoInputIsNullChainForEveryOperation) {
    for (int nOperation = 1; nOperation <= 4; ++nOperation) {
        // An engine without blocks is not in a failed state: it returns null where a rejected
        // block would make it throw.
        EXPECT_EQ(m_pMerger->Merge(nOperation, 1), nullptr) << nOperation;
    }
}

TEST_F(CMergerTest, PolygonsOfOneSetAreUnitedWhateverTheirOrientation) {
    // Clockwise and counter-clockwise squares of A overlap; B is empty.
    ASSERT_EQ(AddPolygon(A, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}), 1);
    // This square runs the opposite way, so plain signed winding would add up to zero in the strip
    // from x = 5 to 10 and open a gap there. One ring of 15 by 10 shows that it does not.
    ASSERT_EQ(AddRect(A, 5, 0, 15, 10), 1);
    const std::vector<CRing> rings = Merge(1);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].Canonical(), Canonical({{0, 0}, {15, 0}, {15, 10}, {0, 10}}));
    // A minus an empty B is A; A and an empty B is nothing.
    EXPECT_EQ(Merge(3).size(), 1u);
    EXPECT_TRUE(Merge(2).empty());
}

// Copies of a polygon stacked beyond a byte's range are counted exactly:
// 256 copies (0 in a byte) of a square and of a hole in its middle.
TEST_F(CMergerTest, StackedCopiesCountExactly) {
    const struct {
        int nSquares, nHoles;
        double dArea;
    } kCases[] = {{256, 0, 900}, {256, 256, 800}, {300, 1, 800}, {127, 128, 800}, {1, 512, 800}};
    for (const auto& c : kCases) {
        ASSERT_EQ(m_pMerger->Reset(), 1);
        for (int k = 0; k < c.nSquares; ++k)
            ASSERT_EQ(AddRect(A, 0, 0, 30, 30), 1);
        for (int k = 0; k < c.nHoles; ++k)
            ASSERT_EQ(AddRect(AHole, 10, 10, 20, 20), 1);
        EXPECT_DOUBLE_EQ(TotalArea(Merge(1)), c.dArea) << c.nSquares << " squares, " << c.nHoles << " holes";
    }
}

TEST_F(CMergerTest, SecondMergeRepeatsTheSameInput) {
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    ASSERT_EQ(AddRect(B, 5, 5, 15, 15), 1);
    // The fixture has deleted the first chain before the second merge runs, so the repeat depends
    // on the stored input and not on earlier results.
    const std::vector<CRing> first = Merge(1);
    const std::vector<CRing> second = Merge(1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].Canonical(), second[0].Canonical());
    // A different operation on the same engine uses the same input too.
    EXPECT_DOUBLE_EQ(TotalArea(Merge(2)), 25);
}

TEST_F(CMergerTest, ResetForgetsInput) {
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    EXPECT_EQ(m_pMerger->Reset(), 1);
    EXPECT_EQ(m_pMerger->Merge(1, 1), nullptr);
}

TEST_F(CMergerTest, UnknownOperationThrows) {
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    // 0 and 5 lie just outside the valid range of 1 to 4. The input is good, so the operation
    // number is what makes it throw.
    for (int nOperation : {0, 5, -2}) {
        EXPECT_THROW(m_pMerger->Merge(nOperation, 1), std::exception) << nOperation;
    }
}

// Holes: a 30 x 30 square with a 10 x 10 hole in the middle.
TEST_F(CMergerTest, HoleIsSubtractedFromItsOwnSetOnly) {
    ASSERT_EQ(AddRect(A, 0, 0, 30, 30), 1);
    ASSERT_EQ(AddRect(AHole, 10, 10, 20, 20), 1);
    // B fills the hole of A again in the union...
    ASSERT_EQ(AddRect(B, 10, 10, 20, 20), 1);
    // Were the hole cut from the finished union, a second ring would appear; a single plain square
    // means it was taken from A before B was added.
    const std::vector<CRing> united = Merge(1);
    ASSERT_EQ(united.size(), 1u);
    EXPECT_EQ(united[0].Canonical(), Canonical({{0, 0}, {30, 0}, {30, 30}, {0, 30}}));
    // ...and has nothing in common with the frame.
    EXPECT_TRUE(Merge(2).empty());
}

TEST_F(CMergerTest, HoleOfSetBShapesTheOperation) {
    ASSERT_EQ(AddRect(A, 0, 0, 30, 30), 1);
    ASSERT_EQ(AddRect(B, 0, 0, 30, 30), 1);
    ASSERT_EQ(AddRect(BHole, 10, 10, 20, 20), 1);
    // B less its hole is a frame, so taking it from A leaves just the 10 by 10 middle.
    const std::vector<CRing> difference = Merge(3);
    ASSERT_EQ(difference.size(), 1u);
    EXPECT_EQ(difference[0].Canonical(), Canonical({{10, 10}, {20, 10}, {20, 20}, {10, 20}}));
    // The intersection is that frame: 900 for the outline and -100 for the hole.
    EXPECT_DOUBLE_EQ(TotalArea(Merge(2)), 800);
}

TEST_F(CMergerTest, SeparateFormGivesOutlineThenItsHolesClockwise) {
    ASSERT_EQ(AddRect(A, 0, 0, 30, 30), 1);
    ASSERT_EQ(AddRect(AHole, 5, 5, 10, 10), 1);
    ASSERT_EQ(AddRect(AHole, 20, 20, 25, 25), 1);
    ASSERT_EQ(AddRect(A, 100, 0, 110, 10), 1);
    // Parameter 1, and any value but 0, gives each ring as its own record.
    for (int nParameter : {1, 2, -1}) {
        // Order matters here, so the areas are kept in chain order and not sorted.
        const std::vector<CRing> rings = Merge(1, nParameter);
        std::vector<double> areas;
        for (const CRing& ring : rings) {
            areas.push_back(ring.Area());
        }
        // Either square may come first; the frame's holes follow it.
        const std::vector<double> frameFirst{900, -25, -25, 100};
        const std::vector<double> squareFirst{100, 900, -25, -25};
        EXPECT_TRUE(areas == frameFirst || areas == squareFirst) << "parameter " << nParameter;
        EXPECT_DOUBLE_EQ(TotalArea(rings), 900 - 50 + 100);
    }
}

TEST_F(CMergerTest, KeyholeFormJoinsHolesIntoOneRecordPerOutline) {
    ASSERT_EQ(AddRect(A, 0, 0, 30, 30), 1);
    ASSERT_EQ(AddRect(AHole, 5, 5, 10, 10), 1);
    ASSERT_EQ(AddRect(AHole, 20, 20, 25, 25), 1);
    ASSERT_EQ(AddRect(A, 100, 0, 110, 10), 1);
    // With parameter 0 a hole is reached by a cut from its outline and becomes part of the same
    // record.
    const std::vector<CRing> rings = Merge(1, 0);
    ASSERT_EQ(rings.size(), 2u);
    std::vector<double> areas;
    for (const CRing& ring : rings) {
        // The cut is walked once each way and adds no area, so a record with holes still has the
        // positive sign of its outline.
        EXPECT_GT(ring.TwiceArea(), 0);
        areas.push_back(ring.Area());
    }
    std::sort(areas.begin(), areas.end());
    EXPECT_DOUBLE_EQ(areas[0], 100);
    EXPECT_DOUBLE_EQ(areas[1], 900 - 50);
    // The frame's record holds its outline and both holes' corners.
    const CRing& frame = rings[0].Area() > 100 ? rings[0] : rings[1];
    // Four corners from the outline and four from each hole make 12; the ends of the cuts may add
    // more.
    EXPECT_GE(frame.points.size(), 12u);
}

// The shape number picks a branch of both switches in the test, one building the input and one
// holding the matching result.
struct CChainCase {
    const char* pszName;
    int nShape;
};

std::ostream& operator<<(std::ostream& os, const CChainCase& c) {
    return os << c.pszName;
}

class LongChain : public CMergerTest, public ::testing::WithParamInterface<CChainCase> {};

// Hundreds of shapes, each overlapping the next: enough for the engine to
// unite them in neighbourhoods first. Axis-parallel squares, diamonds and
// slanted parallelograms take the three kinds of scanline.
TEST_P(LongChain, UnitesIntoOneOutline) {
    // Shapes start 10 apart and are at least 20 wide, so each reaches into the next and the chain
    // has no gap.
    const int N = 500;
    for (int i = 0; i < N; ++i) {
        const int x = 10 * i;
        switch (GetParam().nShape) {
        case 0:
            ASSERT_EQ(AddRect(A, x, 0, x + 20, 20), 1);
            break;
        case 1:
            ASSERT_EQ(AddPolygon(A, {{x - 10, 0}, {x, -10}, {x + 10, 0}, {x, 10}}), 1);
            break;
        default:
            ASSERT_EQ(AddPolygon(A, {{x, 0}, {x + 20, 0}, {x + 30, 7}, {x + 10, 7}}), 1);
            break;
        }
    }
    const std::vector<CRing> rings = Merge(1);
    ASSERT_EQ(rings.size(), 1u);
    // The start of the last shape, 4990; the row of squares therefore ends at 5010.
    const int nEnd = 10 * (N - 1);
    switch (GetParam().nShape) {
    case 0:
        EXPECT_EQ(rings[0].Canonical(), Canonical({{0, 0}, {nEnd + 20, 0}, {nEnd + 20, 20}, {0, 20}}));
        break;
    case 1:
        // Diamonds of area 200 whose neighbours share a diamond of 50; a
        // peak and a notch per diamond above and below, less the end notches.
        EXPECT_DOUBLE_EQ(rings[0].Area(), 200.0 * N - 50.0 * (N - 1));
        // N peaks above and N below, N - 1 notches on either side, and the two outer tips: 2N +
        // 2(N - 1) + 2 = 4N, or 2000 points.
        EXPECT_EQ(rings[0].points.size(), 4u * N);
        break;
    default:
        // Sides of neighbours lie on the same two horizontal lines, so the joints in between must
        // vanish and leave four corners.
        EXPECT_EQ(rings[0].Canonical(), Canonical({{0, 0}, {nEnd + 20, 0}, {nEnd + 30, 7}, {10, 7}}));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LongChain,
                         ::testing::Values(CChainCase{"Squares", 0}, CChainCase{"Diamonds", 1},
                                           CChainCase{"Slanted", 2}),
                         [](const ::testing::TestParamInfo<CChainCase>& info) {
                             return std::string(info.param.pszName);
                         });

// The squares fixture turned by 45 degrees and slanted: the same operations
// on the other two scanlines.
struct CTurnedCase {
    const char* pszName;
    int nOperation;
    double dArea;
    size_t nRings;
};

std::ostream& operator<<(std::ostream& os, const CTurnedCase& c) {
    return os << c.pszName;
}

class OverlappingDiamonds : public CMergerTest, public ::testing::WithParamInterface<CTurnedCase> {};

// A: diamond about (0,0), B: about (10,0), half diagonals 10; they share a
// diamond of area 50.
TEST_P(OverlappingDiamonds, GivesKnownArea) {
    ASSERT_EQ(AddPolygon(A, {{-10, 0}, {0, -10}, {10, 0}, {0, 10}}), 1);
    ASSERT_EQ(AddPolygon(B, {{0, 0}, {10, -10}, {20, 0}, {10, 10}}), 1);
    const std::vector<CRing> rings = Merge(GetParam().nOperation);
    EXPECT_EQ(rings.size(), GetParam().nRings);
    EXPECT_DOUBLE_EQ(TotalArea(rings), GetParam().dArea);
}

// Each diamond has an area of 200, so the union is 200 + 200 - 50 = 350, the difference 150, and
// the exclusive or twice that. Its two pieces meet only at (5,-5) and (5,5) and stay separate
// rings.
INSTANTIATE_TEST_SUITE_P(
    FourOperations, OverlappingDiamonds,
    ::testing::Values(CTurnedCase{"Union", 1, 350, 1}, CTurnedCase{"Intersection", 2, 50, 1},
                      CTurnedCase{"Difference", 3, 150, 1}, CTurnedCase{"Xor", 4, 300, 2}),
    [](const ::testing::TestParamInfo<CTurnedCase>& info) { return std::string(info.param.pszName); });

class OverlappingSlanted : public CMergerTest, public ::testing::WithParamInterface<CTurnedCase> {};

// A: (0,0) (20,0) (30,10) (10,10); B: the same moved 10 to the right. They
// share the parallelogram (10,0) (20,0) (30,10) (20,10) of area 100.
TEST_P(OverlappingSlanted, GivesKnownArea) {
    ASSERT_EQ(AddPolygon(A, {{0, 0}, {20, 0}, {30, 10}, {10, 10}}), 1);
    ASSERT_EQ(AddPolygon(B, {{10, 0}, {30, 0}, {40, 10}, {20, 10}}), 1);
    const std::vector<CRing> rings = Merge(GetParam().nOperation);
    EXPECT_EQ(rings.size(), GetParam().nRings);
    EXPECT_DOUBLE_EQ(TotalArea(rings), GetParam().dArea);
}

// Base 20 times height 10 gives 200 for each shape. With 100 shared, the union is 300 and the
// difference 100; the exclusive or leaves 100 on either side of the shared part, hence two rings.
INSTANTIATE_TEST_SUITE_P(
    FourOperations, OverlappingSlanted,
    ::testing::Values(CTurnedCase{"Union", 1, 300, 1}, CTurnedCase{"Intersection", 2, 100, 1},
                      CTurnedCase{"Difference", 3, 100, 1}, CTurnedCase{"Xor", 4, 200, 2}),
    [](const ::testing::TestParamInfo<CTurnedCase>& info) { return std::string(info.param.pszName); });

TEST_F(CMergerTest, RoundHoleInBothOutputForms) {
    // A square with a circular hole: the curved scanline's rings.
    ASSERT_EQ(AddRect(A, 0, 0, 1000, 1000), 1);
    // The arc ends at its own starting point (700,500), which stands for a full circle of radius
    // 200 about (500,500).
    ASSERT_EQ(Add({AHole, 700, 500, 700, 500, 1, 500, 500}), 1);
    Settings(2, 0, 0);
    // About 874336.
    const double dExpected = 1000.0 * 1000 - 3.14159265358979 * 200 * 200;
    const std::vector<CRing> separate = Merge(1, 1);
    ASSERT_EQ(separate.size(), 2u);
    // The straight outline must be exact and come first; only the circle is approximated by
    // chords.
    EXPECT_DOUBLE_EQ(separate[0].Area(), 1000000);
    EXPECT_LT(separate[1].TwiceArea(), 0);
    // The margin is the circumference times the tolerance of 2, about 2513: the area of a band
    // that wide along the circle.
    EXPECT_NEAR(TotalArea(separate), dExpected, 2 * 3.14159265358979 * 200 * 2);
    const std::vector<CRing> keyholed = Merge(1, 0);
    ASSERT_EQ(keyholed.size(), 1u);
    EXPECT_GT(keyholed[0].TwiceArea(), 0);
    // Exact equality needs both forms to use the same chords for the circle, and the cut to
    // enclose nothing.
    EXPECT_DOUBLE_EQ(keyholed[0].Area(), TotalArea(separate));
    // One walk over both rings plus the ends of the cut.
    std::set<std::pair<int, int>> walked;
    for (const SYS_Point& pt : keyholed[0].points) {
        walked.insert({pt.x, pt.y});
    }
    for (const CRing& ring : separate) {
        for (const SYS_Point& pt : ring.points) {
            // No vertex of either ring may be lost on the way into the joined record. Points found
            // only there, such as a new end of the cut, are allowed.
            EXPECT_EQ(walked.count({pt.x, pt.y}), 1u) << pt.x << "," << pt.y;
        }
    }
    // The allowance of 4 covers two ends of one cut, each passed twice.
    EXPECT_LE(keyholed[0].points.size(), separate[0].points.size() + separate[1].points.size() + 4);
}

} // namespace
