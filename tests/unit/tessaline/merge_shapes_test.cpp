#include "merge_fixture.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

double Distance(double x0, double y0, double x1, double y1) {
    return std::hypot(x1 - x0, y1 - y0);
}

// Largest distance of a chord from the circle: radius minus the distance of
// the chord's nearest point (its middle) to the centre.
double MaxChordError(const CRing& ring, double cx, double cy, double dRadius) {
    double dWorst = 0;
    for (size_t i = 0; i < ring.points.size(); ++i) {
        const SYS_Point& a = ring.points[i];
        const SYS_Point& b = ring.points[(i + 1) % ring.points.size()];
        const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        dWorst = std::max(dWorst, dRadius - Distance(cx, cy, mx, my));
    }
    return dWorst;
}

struct CCircleCase {
    int nTolerance;
    int nArc;
};

std::ostream& operator<<(std::ostream& os, const CCircleCase& c) {
    return os << "tolerance " << c.nTolerance << ", arc " << c.nArc;
}

class CircleFlattening : public CMergerTest, public ::testing::WithParamInterface<CCircleCase> {};

// A whole circle: one vertex, then the same point again reached by an arc.
TEST_P(CircleFlattening, StaysWithinTolerance) {
    const CCircleCase& c = GetParam();
    const int r = 10000;
    Settings(c.nTolerance, 0, 0);
    ASSERT_EQ(Add({A, r, 0, r, 0, c.nArc, 0, 0}), 1);
    const std::vector<CRing> rings = Merge(1);
    ASSERT_EQ(rings.size(), 1u);
    const CRing& ring = rings[0];
    EXPECT_GT(ring.TwiceArea(), 0);
    for (const SYS_Point& pt : ring.points) {
        EXPECT_NEAR(Distance(0, 0, pt.x, pt.y), r, 0.71);
    }
    const double dError = MaxChordError(ring, 0, 0, r);
    EXPECT_LE(dError, c.nTolerance);
    // Not needlessly fine either: the worst chord uses a fair part of it.
    EXPECT_GE(dError, c.nTolerance / 4.0);
    const double dCircle = kPi * r * r;
    EXPECT_LE(ring.Area(), dCircle);
    EXPECT_GE(ring.Area(), dCircle - 2 * kPi * r * c.nTolerance);
}

INSTANTIATE_TEST_SUITE_P(Tolerances, CircleFlattening,
                         ::testing::Values(CCircleCase{2, 1}, CCircleCase{5, 1}, CCircleCase{50, 1},
                                           CCircleCase{500, 1}, CCircleCase{5, -1}, CCircleCase{50, -1}),
                         [](const ::testing::TestParamInfo<CCircleCase>& info) {
                             return "Tolerance" + std::to_string(info.param.nTolerance) +
                                    (info.param.nArc > 0 ? "CounterClockwise" : "Clockwise");
                         });

TEST_F(CMergerTest, FinerToleranceGivesMoreVertices) {
    size_t nPrevious = 0;
    for (int nTolerance : {400, 100, 25, 5}) {
        Settings(nTolerance, 0, 0);
        ASSERT_EQ(m_pMerger->Reset(), 1);
        ASSERT_EQ(Add({A, 5000, 0, 5000, 0, 1, 0, 0}), 1);
        const std::vector<CRing> rings = Merge(1);
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_GT(rings[0].points.size(), nPrevious) << nTolerance;
        nPrevious = rings[0].points.size();
    }
}

TEST_F(CMergerTest, DefaultToleranceAppliesForZeroOrLess) {
    for (int nTolerance : {0, -7}) {
        Settings(nTolerance, 0, 0);
        ASSERT_EQ(m_pMerger->Reset(), 1);
        ASSERT_EQ(Add({A, 10000, 0, 10000, 0, 1, 0, 0}), 1);
        const std::vector<CRing> rings = Merge(1);
        ASSERT_EQ(rings.size(), 1u);
        const double dError = MaxChordError(rings[0], 0, 0, 10000);
        EXPECT_LE(dError, 10);
        EXPECT_GT(dError, 2);
    }
}

// Half discs from (-r, 0) to (r, 0) about the origin, closed by the straight
// diameter: counter-clockwise passes below the x axis, clockwise above.
TEST_F(CMergerTest, ArcDirectionChoosesTheSide) {
    const int r = 1000;
    Settings(2, 0, 0);
    for (int nArc : {1, -1}) {
        ASSERT_EQ(m_pMerger->Reset(), 1);
        ASSERT_EQ(Add({A, -r, 0, r, 0, nArc, 0, 0}), 1);
        const std::vector<CRing> rings = Merge(1);
        ASSERT_EQ(rings.size(), 1u);
        for (const SYS_Point& pt : rings[0].points) {
            EXPECT_TRUE(nArc == 1 ? pt.y <= 0 : pt.y >= 0) << "arc " << nArc << " y " << pt.y;
        }
        EXPECT_NEAR(rings[0].Area(), kPi * r * r / 2, kPi * r * 2);
    }
}

TEST_F(CMergerTest, ArcBetweenStraightSegmentsRoundsACorner) {
    // A 100 x 100 square whose top right corner is a quarter circle of
    // radius 40 about (60, 60), counter-clockwise like the outline.
    Settings(1, 0, 0);
    ASSERT_EQ(Add({A, 0, 0, 100, 0, 0, 100, 60, 0, 60, 100, 1, 60, 60, 0, 100, 0}), 1);
    const std::vector<CRing> rings = Merge(1);
    ASSERT_EQ(rings.size(), 1u);
    const double dExpected = 100.0 * 100 - 40.0 * 40 + kPi * 40 * 40 / 4;
    EXPECT_NEAR(rings[0].Area(), dExpected, 40 * kPi / 2 * 1.5);
    for (const SYS_Point& pt : rings[0].points) {
        if (pt.x > 60 && pt.y > 60) {
            EXPECT_NEAR(Distance(60, 60, pt.x, pt.y), 40, 1.5);
        }
    }
}

TEST_F(CMergerTest, GrowRoundsConvexCorners) {
    Settings(1, 10, 0);
    ASSERT_EQ(AddRect(A, 0, 0, 100, 100), 1);
    const std::vector<CRing> rings = Merge(1);
    ASSERT_EQ(rings.size(), 1u);
    const double dExact = 100.0 * 100 + 4 * 100 * 10 + kPi * 10 * 10;
    EXPECT_LE(rings[0].Area(), dExact + 1);
    EXPECT_GE(rings[0].Area(), dExact - 2 * kPi * 10 * 1.71);
    for (const SYS_Point& pt : rings[0].points) {
        EXPECT_TRUE(pt.x >= -10 && pt.x <= 110 && pt.y >= -10 && pt.y <= 110) << pt.x << "," << pt.y;
    }
}

TEST_F(CMergerTest, ShrinkKeepsConvexCornersSharp) {
    Settings(1, -10, 0);
    ASSERT_EQ(AddRect(A, 0, 0, 100, 100), 1);
    const std::vector<CRing> rings = Merge(1);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].Canonical(), Canonical({{10, 10}, {90, 10}, {90, 90}, {10, 90}}));
}

TEST_F(CMergerTest, ShrinkRoundsTheInnerCornerOfAnL) {
    // L of two 100 x 40 arms; shrinking by 10 leaves arms 80 long, 20 wide
    // that meet in a quarter-disc fillet of radius 10 at the inner corner.
    Settings(1, -10, 0);
    ASSERT_EQ(AddPolygon(A, {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}), 1);
    const std::vector<CRing> rings = Merge(1);
    ASSERT_EQ(rings.size(), 1u);
    const double dSharp = 80.0 * 20 + 20.0 * 60;
    const double dFillet = 10.0 * 10 - kPi * 10 * 10 / 4;
    EXPECT_NEAR(rings[0].Area(), dSharp + dFillet, 10);
    EXPECT_GT(rings[0].points.size(), 6u);
}

TEST_F(CMergerTest, GrowNarrowsHolesAndShrinkCanEmpty) {
    ASSERT_EQ(AddRect(A, 0, 0, 100, 100), 1);
    ASSERT_EQ(AddRect(AHole, 30, 30, 70, 70), 1);
    Settings(1, 5, 0);
    const std::vector<CRing> grown = Merge(1);
    ASSERT_EQ(grown.size(), 2u);
    // The square hole loses 5 on every side and keeps sharp corners.
    const CRing& hole = grown[0].TwiceArea() < 0 ? grown[0] : grown[1];
    EXPECT_EQ(hole.Canonical(), Canonical({{35, 35}, {35, 65}, {65, 65}, {65, 35}}));
    // Shrunk by 20 the frame disappears: its points farthest from the
    // boundary lie 17.6 in from the outer corners.
    Settings(1, -20, 0);
    EXPECT_EQ(m_pMerger->Merge(1, 1), nullptr);
}

struct CAnnulusCase {
    const char* pszName;
    int nOffset;
    double dOuter; // radius of the outline afterwards, 0 = nothing left
    double dInner; // radius of the hole afterwards, 0 = no hole
};

std::ostream& operator<<(std::ostream& os, const CAnnulusCase& c) {
    return os << c.pszName;
}

class AnnulusOffset : public CMergerTest, public ::testing::WithParamInterface<CAnnulusCase> {};

// A disc of radius 1000 with a hole of radius 500, both flattened into
// hundreds of edges. Growing by more than the hole's radius fills it.
TEST_P(AnnulusOffset, KeepsCirclesRound) {
    const CAnnulusCase& c = GetParam();
    Settings(2, c.nOffset, 0);
    ASSERT_EQ(Add({A, 1000, 0, 1000, 0, 1, 0, 0}), 1);
    ASSERT_EQ(Add({AHole, 500, 0, 500, 0, -1, 0, 0}), 1);
    const std::vector<CRing> rings = Merge(1);
    if (c.dOuter == 0) {
        EXPECT_TRUE(rings.empty());
        return;
    }
    ASSERT_EQ(rings.size(), c.dInner == 0 ? 1u : 2u);
    // Every vertex lies on its circle, give or take the tolerance of 2 for
    // the input arcs, for the corner arcs of the offset, and the grid.
    for (size_t i = 0; i < rings.size(); ++i) {
        const double dRadius = i == 0 ? c.dOuter : c.dInner;
        for (const SYS_Point& pt : rings[i].points) {
            EXPECT_NEAR(Distance(0, 0, pt.x, pt.y), dRadius, 5) << pt.x << "," << pt.y;
        }
    }
    const double dArea = kPi * (c.dOuter * c.dOuter - c.dInner * c.dInner);
    EXPECT_NEAR(TotalArea(rings), dArea, 2 * kPi * (c.dOuter + c.dInner) * 5);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, AnnulusOffset,
    ::testing::Values(CAnnulusCase{"Grow100", 100, 1100, 400}, CAnnulusCase{"Grow600", 600, 1600, 0},
                      CAnnulusCase{"Shrink200", -200, 800, 700}, CAnnulusCase{"Shrink300", -300, 0, 0}),
    [](const ::testing::TestParamInfo<CAnnulusCase>& info) { return std::string(info.param.pszName); });

// Even-odd over all rings: outlines and their holes never overlap.
bool InsideRings(const std::vector<CRing>& rings, double x, double y) {
    bool bInside = false;
    for (const CRing& ring : rings) {
        for (size_t i = 0; i < ring.points.size(); ++i) {
            const SYS_Point& p = ring.points[i];
            const SYS_Point& q = ring.points[(i + 1) % ring.points.size()];
            if ((p.y > y) != (q.y > y) && x < p.x + (y - p.y) * double(q.x - p.x) / double(q.y - p.y)) {
                bInside = !bInside;
            }
        }
    }
    return bInside;
}

double DistanceToRings(const std::vector<CRing>& rings, double x, double y) {
    double dBest = 1e300;
    for (const CRing& ring : rings) {
        for (size_t i = 0; i < ring.points.size(); ++i) {
            const SYS_Point& p = ring.points[i];
            const SYS_Point& q = ring.points[(i + 1) % ring.points.size()];
            const double dx = q.x - p.x, dy = q.y - p.y, dLength2 = dx * dx + dy * dy;
            const double t = std::max(0.0, std::min(1.0, ((x - p.x) * dx + (y - p.y) * dy) / dLength2));
            dBest = std::min(dBest, Distance(x, y, p.x + t * dx, p.y + t * dy));
        }
    }
    return dBest;
}

// Random regions (overlapping polygons, holes, arcs) grown and shrunk: every
// sampled point must be in the result exactly when its distance to the
// region says so, except within the tolerance and the grid of the boundary.
TEST_F(CMergerTest, OffsetMatchesDistanceToTheRegion) {
    uint32_t nSeed = 12345;
    const auto random = [&](int n) {
        nSeed = nSeed * 1664525u + 1013904223u;
        return static_cast<int>((nSeed >> 8) % static_cast<uint32_t>(n));
    };
    const int nTolerance = 2;
    for (int nCase = 0; nCase < 60; ++nCase) {
        ASSERT_EQ(m_pMerger->Reset(), 1);
        const int nScale = nCase % 2 ? 1000 : 100000;
        for (int nBlock = 1 + random(4); nBlock > 0; --nBlock) {
            std::vector<int32_t> words{random(3) == 0 ? AHole : A, random(2 * nScale) - nScale,
                                       random(2 * nScale) - nScale};
            for (int nVertex = 2 + random(7); nVertex > 0; --nVertex) {
                const int nArc = random(5) == 0 ? (random(2) ? 1 : -1) : 0;
                words.insert(words.end(), {random(2 * nScale) - nScale, random(2 * nScale) - nScale, nArc});
                if (nArc != 0) {
                    words.insert(words.end(), {random(2 * nScale) - nScale, random(2 * nScale) - nScale});
                }
            }
            ASSERT_EQ(Add(words), 1);
        }
        Settings(nTolerance, 0, 0);
        const std::vector<CRing> region = Merge(1);
        const int nOffset = (nCase % 4 < 2 ? 1 : -1) * (1 + random(nCase % 3 ? nScale / 10 : nScale));
        Settings(nTolerance, nOffset, 0);
        const std::vector<CRing> result = Merge(1);
        int nWrong = 0;
        for (int nSample = 0; nSample < 300; ++nSample) {
            const double x = random(6 * nScale) - 3 * nScale + 0.5, y = random(6 * nScale) - 3 * nScale + 0.5;
            const bool bInRegion = InsideRings(region, x, y);
            const double dEdge = DistanceToRings(region, x, y);
            const double dMargin = nTolerance + 2;
            bool bExpected;
            if (nOffset > 0) {
                const double dDistance = bInRegion ? 0 : dEdge;
                if (std::fabs(dDistance - nOffset) < dMargin) {
                    continue;
                }
                bExpected = dDistance < nOffset;
            } else {
                if (dEdge < dMargin || std::fabs(dEdge + nOffset) < dMargin) {
                    continue;
                }
                bExpected = bInRegion && dEdge > -nOffset;
            }
            if (InsideRings(result, x, y) != bExpected) {
                ++nWrong;
            }
        }
        EXPECT_EQ(nWrong, 0) << "case " << nCase << ", offset " << nOffset;
    }
}

TEST_F(CMergerTest, MinimumAreaDropsSmallOutlinesWithTheirHoles) {
    // A 6 x 6 frame (outline area 36) with a hole, and a large square.
    ASSERT_EQ(AddRect(A, 0, 0, 6, 6), 1);
    ASSERT_EQ(AddRect(AHole, 2, 2, 4, 4), 1);
    ASSERT_EQ(AddRect(A, 100, 100, 200, 200), 1);
    for (int nParameter : {1, 0}) {
        Settings(0, 0, 50);
        const std::vector<CRing> rings = Merge(1, nParameter);
        ASSERT_EQ(rings.size(), 1u) << nParameter;
        EXPECT_DOUBLE_EQ(rings[0].Area(), 10000);
        // The threshold is inclusive: an area equal to it stays.
        Settings(0, 0, 36);
        EXPECT_EQ(Merge(1, nParameter).size(), nParameter == 1 ? 3u : 2u);
    }
}

TEST_F(CMergerTest, MinimumAreaMeasuresTheOutlineNotWhatIsLeft) {
    // Outline 100, hole 64: only 36 remain, yet the outline is large enough.
    ASSERT_EQ(AddRect(A, 0, 0, 10, 10), 1);
    ASSERT_EQ(AddRect(AHole, 1, 1, 9, 9), 1);
    Settings(0, 0, 50);
    EXPECT_EQ(Merge(1).size(), 2u);
}

TEST_F(CMergerTest, OffsetAppliesBeforeMinimumArea) {
    // A 6 x 6 square (36) grown by 2 has more than 64 and stays.
    ASSERT_EQ(AddRect(A, 0, 0, 6, 6), 1);
    Settings(1, 2, 64);
    EXPECT_EQ(Merge(1).size(), 1u);
}

const int32_t L = 2147483647; // the largest coordinate

struct CHugeCase {
    const char* pszName;
    std::vector<std::pair<int, int>> cut;
    std::vector<std::pair<int, int>> rest;
};

std::ostream& operator<<(std::ostream& os, const CHugeCase& c) {
    return os << c.pszName;
}

class HugeCoordinates : public CMergerTest, public ::testing::WithParamInterface<CHugeCase> {};

// A square filling the whole 32-bit plane, cut along an axis, a diagonal and
// a slant: nothing may wrap, and an area of 2^64 must pass the minimum area
// check.
TEST_P(HugeCoordinates, MergeExactly) {
    ASSERT_EQ(AddRect(A, -L, -L, L, L), 1);
    ASSERT_EQ(AddPolygon(B, GetParam().cut), 1);
    Settings(0, 0, 2147483647);
    const std::vector<CRing> difference = Merge(3);
    ASSERT_EQ(difference.size(), 1u);
    EXPECT_EQ(difference[0].Canonical(), Canonical(GetParam().rest));
    const std::vector<CRing> united = Merge(1);
    ASSERT_EQ(united.size(), 1u);
    EXPECT_EQ(united[0].Canonical(), Canonical({{-L, -L}, {L, -L}, {L, L}, {-L, L}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, HugeCoordinates,
    ::testing::Values(
        CHugeCase{"Axis", {{-L, -L}, {0, -L}, {0, L}, {-L, L}}, {{0, -L}, {L, -L}, {L, L}, {0, L}}},
        CHugeCase{"Diagonal", {{-L, -L}, {L, -L}, {-L, L}}, {{L, -L}, {L, L}, {-L, L}}},
        CHugeCase{"Slant", {{-L, -L}, {L, -L}, {-L, L / 2}}, {{L, -L}, {L, L}, {-L, L}, {-L, L / 2}}}),
    [](const ::testing::TestParamInfo<CHugeCase>& info) { return std::string(info.param.pszName); });

// A grown result must stay in the 32-bit plane: an offset that would leave
// it fails the merge rather than give a clipped answer.
TEST_F(CMergerTest, OffsetsBeyondThePlaneFail) {
    const int32_t H = 1 << 29;
    ASSERT_EQ(AddRect(A, -H, -H, H, H), 1);
    Settings(1 << 20, 2147483647, 0);
    EXPECT_THROW(m_pMerger->Merge(1, 1), std::exception);
    Settings(1 << 20, 1 << 30, 0);
    const std::vector<CRing> grown = Merge(1);
    ASSERT_EQ(grown.size(), 1u);
    const long long nEdge = H + (1LL << 30);
    long long nMinX = 0, nMaxX = 0, nMinY = 0, nMaxY = 0;
    for (const SYS_Point& pt : grown[0].points) {
        nMinX = std::min<long long>(nMinX, pt.x);
        nMaxX = std::max<long long>(nMaxX, pt.x);
        nMinY = std::min<long long>(nMinY, pt.y);
        nMaxY = std::max<long long>(nMaxY, pt.y);
    }
    EXPECT_EQ(nMinX, -nEdge);
    EXPECT_EQ(nMaxX, nEdge);
    EXPECT_EQ(nMinY, -nEdge);
    EXPECT_EQ(nMaxY, nEdge);
    // The most negative offset shrinks the square away.
    Settings(1 << 20, -2147483647 - 1, 0);
    EXPECT_TRUE(Merge(1).empty());
}

} // namespace
