#include "merge_fixture.h"

#include <set>

namespace {

typedef std::vector<std::pair<int, int>> CVertexList;

struct COpCase {
    const char* pszName;
    int nOperation;
    std::vector<CVertexList> expected; // canonical rings, any order
};

std::ostream& operator<<(std::ostream& os, const COpCase& c) { return os << c.pszName; }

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

INSTANTIATE_TEST_SUITE_P(
    FourOperations, OverlappingSquares,
    ::testing::Values(
        COpCase{"Union", 1, {Canonical({{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}})}},
        COpCase{"Intersection", 2, {Canonical({{5, 5}, {10, 5}, {10, 10}, {5, 10}})}},
        COpCase{"Difference", 3, {Canonical({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}})}},
        COpCase{"Xor",
                4,
                {Canonical({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}),
                 Canonical({{10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {10, 10}})}}),
    [](const ::testing::TestParamInfo<COpCase>& info) { return std::string(info.param.pszName); });

struct CAreaCase {
    const char* pszName;
    int nOperation;
    double dArea;
    size_t nRings;
};

std::ostream& operator<<(std::ostream& os, const CAreaCase& c) { return os << c.pszName; }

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

INSTANTIATE_TEST_SUITE_P(FourOperations, DisjointSquares,
                         ::testing::Values(CAreaCase{"Union", 1, 125, 2}, CAreaCase{"Intersection", 2, 0, 0},
                                           CAreaCase{"Difference", 3, 100, 1}, CAreaCase{"Xor", 4, 125, 2}),
                         [](const ::testing::TestParamInfo<CAreaCase>& info) {
                             return std::string(info.param.pszName);
                         });

TEST_F(CMergerTest, EmptyResultIsNullChain) {
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    ASSERT_EQ(AddRect(B, 20, 0, 30, 10), 1);
    EXPECT_EQ(m_pMerger->Merge(2, 1), nullptr);
}

TEST_F(CMergerTest, NoInputIsNullChainForEveryOperation) {
    for (int nOperation = 1; nOperation <= 4; ++nOperation) {
        EXPECT_EQ(m_pMerger->Merge(nOperation, 1), nullptr) << nOperation;
    }
}

TEST_F(CMergerTest, PolygonsOfOneSetAreUnitedWhateverTheirOrientation) {
    // Clockwise and counter-clockwise squares of A overlap; B is empty.
    ASSERT_EQ(AddPolygon(A, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}), 1);
    ASSERT_EQ(AddRect(A, 5, 0, 15, 10), 1);
    const std::vector<CRing> rings = Merge(1);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].Canonical(), Canonical({{0, 0}, {15, 0}, {15, 10}, {0, 10}}));
    // A minus an empty B is A; A and an empty B is nothing.
    EXPECT_EQ(Merge(3).size(), 1u);
    EXPECT_TRUE(Merge(2).empty());
}

TEST_F(CMergerTest, SecondMergeRepeatsTheSameInput) {
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    ASSERT_EQ(AddRect(B, 5, 5, 15, 15), 1);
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
    const std::vector<CRing> difference = Merge(3);
    ASSERT_EQ(difference.size(), 1u);
    EXPECT_EQ(difference[0].Canonical(), Canonical({{10, 10}, {20, 10}, {20, 20}, {10, 20}}));
    EXPECT_DOUBLE_EQ(TotalArea(Merge(2)), 800);
}

TEST_F(CMergerTest, SeparateFormGivesOutlineThenItsHolesClockwise) {
    ASSERT_EQ(AddRect(A, 0, 0, 30, 30), 1);
    ASSERT_EQ(AddRect(AHole, 5, 5, 10, 10), 1);
    ASSERT_EQ(AddRect(AHole, 20, 20, 25, 25), 1);
    ASSERT_EQ(AddRect(A, 100, 0, 110, 10), 1);
    // Parameter 1, and any value but 0, gives each ring as its own record.
    for (int nParameter : {1, 2, -1}) {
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
    const std::vector<CRing> rings = Merge(1, 0);
    ASSERT_EQ(rings.size(), 2u);
    std::vector<double> areas;
    for (const CRing& ring : rings) {
        EXPECT_GT(ring.TwiceArea(), 0);
        areas.push_back(ring.Area());
    }
    std::sort(areas.begin(), areas.end());
    EXPECT_DOUBLE_EQ(areas[0], 100);
    EXPECT_DOUBLE_EQ(areas[1], 900 - 50);
    // The frame's record holds its outline and both holes' corners.
    const CRing& frame = rings[0].Area() > 100 ? rings[0] : rings[1];
    EXPECT_GE(frame.points.size(), 12u);
}

} // namespace
