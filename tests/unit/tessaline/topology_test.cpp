#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "active_list.h"
#include "exact.h"
#include "gallop_search.h"
#include "grid_noder.h"
#include "keyholes.h"
#include "ring_builder.h"
#include "ring_nesting.h"
#include "winding_sweep.h"

namespace tessaline {
namespace {

// Closed without repeating the first point: users join the last point to the first by taking the
// index modulo the size.
typedef std::vector<CPoint> CPath;

struct CInputRing {
    // Indexes the winding counters in ExpectedInside without a check, so it must stay within 0 to
    // 3.
    int nRegion;
    CPath points;
};

// The edges of the rings, each ring closed.
std::vector<CInputEdge> EdgesOf(const std::vector<CInputRing>& input) {
    std::vector<CInputEdge> edges;
    for (const CInputRing& ring : input)
        for (size_t i = 0; i < ring.points.size(); ++i)
            edges.push_back(
                CInputEdge{ring.points[i], ring.points[(i + 1) % ring.points.size()], uint8_t(ring.nRegion)});
    return edges;
}

// The topology step on an input whose crossings are on the grid.
struct CTopology {
    CNodedGraph graph;
    CArray<uint8_t> sides;
    CArray<uint32_t> under;
    // Holds indices into graph.vertices rather than points, so it is meaningful only together with
    // the graph of the same run.
    CResultRings rings;
    CRingNesting nesting;
    // Unlike rings, this list carries the points themselves.
    CRingList keyholed;

    bool Run(const std::vector<CInputRing>& input, int nOperation) {
        if (!NodeOnGrid(EdgesOf(input), graph)) {
            return false;
        }
        CWindingSweep().Run(graph, nOperation, sides, under);
        CRingBuilder().Build(graph, sides, under, rings);
        CRingNester().Nest(graph.vertices, rings, nesting);
        CArray<uint8_t> keep(rings.RingCount(), 1);
        CKeyholeWriter().Write(graph.vertices, rings, nesting, keep, keyholed);
        return true;
    }

    CPath Ring(size_t i) const {
        CPath path;
        for (size_t k = rings.RingBegin(i); k < rings.RingEnd(i); ++k) {
            path.push_back(graph.vertices[rings.vertices[k]]);
        }
        return path;
    }
};

// Point tests on doubled coordinates, so that samples sit at the centres of
// grid squares.
int WindingAt(const CPath& ring, CPoint p2) {
    // Counts the edges to the right of the point, upward ones as +1 and downward ones as -1. For
    // Rect(0, 0, 2, 2) and p2 (1, 1), only the doubled edge (4,0)-(4,4) counts, giving 1.
    // Horizontal edges fail both half-open ranges. A sample lying exactly on a slanted edge is
    // treated as being to its right whichever way the edge runs, so input and result agree there.
    int nWinding = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const CPoint a{2 * ring[i].x, 2 * ring[i].y};
        const CPoint b{2 * ring[(i + 1) % ring.size()].x, 2 * ring[(i + 1) % ring.size()].y};
        if (a.y <= p2.y && p2.y < b.y && Orient(a, b, p2) > 0) {
            ++nWinding;
        } else if (b.y <= p2.y && p2.y < a.y && Orient(a, b, p2) < 0) {
            --nWinding;
        }
    }
    return nWinding;
}

bool ExpectedInside(const std::vector<CInputRing>& input, int nOperation, CPoint p2) {
    // Windings are summed per region before IsInside decides, so overlapping rings of one region
    // act together.
    int32_t winding[kRegionCount] = {0, 0, 0, 0};
    for (const CInputRing& ring : input) {
        winding[ring.nRegion] += WindingAt(ring.points, p2);
    }
    return IsInside(nOperation, winding);
}

bool ProperlyCross(CPoint a, CPoint b, CPoint c, CPoint d) {
    // The signs must differ strictly on both sides. An endpoint lying on the other line makes a
    // product zero, so touching and collinear segments do not count as crossing.
    return Orient(a, b, c) * Orient(a, b, d) < 0 && Orient(c, d, a) * Orient(c, d, b) < 0;
}

// Inside the segment, not at its ends.
bool Within(CPoint a, CPoint b, CPoint p) {
    // A zero Orient holds along the whole infinite line; the bounding box limits it to the
    // segment.
    return p != a && p != b && Orient(a, b, p) == 0 && std::min(a.x, b.x) <= p.x &&
           p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// Every check of a valid result: simple rings that neither cross nor pass
// through each other's vertices, turned by their kind; the separate rings,
// each outline's group and the keyholed rings all cover exactly the
// expected points; keyholed rings use only existing vertices.
void CheckResult(const std::vector<CInputRing>& input, int nOperation, const CTopology& t) {
    std::vector<std::pair<CPoint, CPoint>> segments;
    for (size_t i = 0; i < t.rings.RingCount(); ++i) {
        const CPath ring = t.Ring(i);
        ASSERT_GE(ring.size(), 3u);
        Int128 nTwice = 0;
        for (size_t k = 1; k + 1 < ring.size(); ++k) {
            nTwice += Cross(ring[0], ring[k], ring[k + 1]);
        }
        EXPECT_EQ(nTwice < 0, t.rings.holes[i] == 1) << "ring " << i;
        EXPECT_NE(nTwice, 0);
        std::set<std::pair<int, int>> seen;
        for (size_t k = 0; k < ring.size(); ++k) {
            EXPECT_TRUE(seen.insert({ring[k].x, ring[k].y}).second) << "ring " << i << " repeats a vertex";
            segments.emplace_back(ring[k], ring[(k + 1) % ring.size()]);
        }
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        for (size_t j = 0; j < segments.size(); ++j) {
            const auto& s = segments[i];
            const auto& u = segments[j];
            EXPECT_FALSE(i < j && ProperlyCross(s.first, s.second, u.first, u.second));
            EXPECT_FALSE(Within(s.first, s.second, u.first)) << "an edge runs through a vertex";
        }
    }

    std::vector<CPath> keyholed;
    for (size_t i = 0; i < t.keyholed.RingCount(); ++i) {
        keyholed.emplace_back(t.keyholed.points.begin() + std::ptrdiff_t(t.keyholed.RingBegin(i)),
                              t.keyholed.points.begin() + std::ptrdiff_t(t.keyholed.RingEnd(i)));
    }
    size_t nOutlines = 0, nExpectedPoints = 0;
    for (size_t i = 0; i < t.rings.RingCount(); ++i) {
        nOutlines += t.rings.holes[i] ? 0 : 1;
        // A hole that touches its outer ring is joined there without a cut.
        const bool bCut = t.rings.holes[i] && t.nesting.touching[i] == 0xffffffffu;
        nExpectedPoints += t.Ring(i).size() + (bCut ? 2 : 0);
    }
    ASSERT_EQ(keyholed.size(), nOutlines);
    EXPECT_EQ(t.keyholed.points.size(), nExpectedPoints);
    std::set<std::pair<int, int>> vertices;
    for (uint32_t v : t.rings.vertices) {
        vertices.insert({t.graph.vertices[v].x, t.graph.vertices[v].y});
    }
    for (const CPoint& pt : t.keyholed.points) {
        EXPECT_EQ(vertices.count({pt.x, pt.y}), 1u) << "keyholes add no point";
    }
    // A cut is run there and back; one along a ring's edge would add a
    // third run of that edge.
    std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int> runs;
    for (const CPath& ring : keyholed) {
        for (size_t k = 0; k < ring.size(); ++k) {
            const CPoint a = ring[k], b = ring[(k + 1) % ring.size()];
            EXPECT_NE(a, b) << "a keyholed ring repeats a point in a row";
            EXPECT_LE(++runs[std::minmax(std::make_pair(a.x, a.y), std::make_pair(b.x, b.y))], 2)
                << "a cut runs along an edge at (" << a.x << ", " << a.y << ") - (" << b.x << ", " << b.y
                << ")";
            for (const auto& s : segments) {
                EXPECT_FALSE(ProperlyCross(a, b, s.first, s.second)) << "a cut crosses an edge";
                EXPECT_FALSE(Within(a, b, s.first)) << "a cut runs through a vertex";
            }
        }
    }

    int32_t nMin = 0, nMax = 0;
    for (const CInputRing& ring : input) {
        for (const CPoint& pt : ring.points) {
            nMin = std::min({nMin, pt.x, pt.y});
            nMax = std::max({nMax, pt.x, pt.y});
        }
    }
    for (int32_t y = 2 * nMin - 1; y <= 2 * nMax + 1; y += 2) {
        for (int32_t x = 2 * nMin - 1; x <= 2 * nMax + 1; x += 2) {
            const CPoint p2{x, y};
            const bool bExpected = ExpectedInside(input, nOperation, p2);
            int nSeparate = 0, nKeyholed = 0, nGroups = 0;
            for (size_t i = 0; i < t.rings.RingCount(); ++i) {
                const int w = WindingAt(t.Ring(i), p2);
                nSeparate += w;
                if (!t.rings.holes[i]) {
                    // The outline with the holes given to it.
                    int nGroup = w;
                    for (size_t h = 0; h < t.rings.RingCount(); ++h) {
                        if (t.rings.holes[h] && t.rings.outlines[h] == i) {
                            nGroup += WindingAt(t.Ring(h), p2);
                        }
                    }
                    EXPECT_TRUE(nGroup == 0 || nGroup == 1);
                    nGroups += nGroup;
                }
            }
            // Each keyholed ring is an outline less its own holes.
            for (const CPath& ring : keyholed) {
                const int w = WindingAt(ring, p2);
                ASSERT_TRUE(w == 0 || w == 1)
                    << "at (" << x << "/2, " << y << "/2): a keyholed ring winds " << w;
                nKeyholed += w;
            }
            ASSERT_EQ(nSeparate, bExpected ? 1 : 0) << "at (" << x << "/2, " << y << "/2) op " << nOperation;
            ASSERT_EQ(nGroups, nSeparate)
                << "at (" << x << "/2, " << y << "/2): hole given to the wrong outline";
            ASSERT_EQ(nKeyholed, nSeparate) << "at (" << x << "/2, " << y << "/2): keyholed ring";
        }
    }
}

// Counter-clockwise from the lower left when x0 < x1 and y0 < y1. Equal y values give a ring
// without area, which HolesSideBySide uses as a degenerate input.
CPath Rect(int x0, int y0, int x1, int y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(WindingSweep, GivesTheSidesOfAHandBuiltArrangement) {
    // Square (0,0)-(2,2) of A, counter-clockwise, with its diagonal as an
    // edge of B's triangle (0,0) (2,2) (2,0) run clockwise.
    CNodedGraph graph;
    graph.vertices = {{0, 0}, {0, 2}, {2, 0}, {2, 2}};
    // From (0,0): to (2,0) [A +1, B -1], to (2,2) [B +1], to (0,2) [A -1].
    graph.edges = {{0, 2, {1, -1, 0, 0}},
                   {0, 3, {0, 1, 0, 0}},
                   {0, 1, {-1, 0, 0, 0}},
                   {1, 3, {-1, 0, 0, 0}},
                   {2, 3, {1, -1, 0, 0}}};
    CArray<uint8_t> sides;
    CArray<uint32_t> under;
    CWindingSweep sweep;
    struct CExpect {
        int nOperation;
        std::vector<uint8_t> sides;
        std::vector<uint32_t> under;
    };
    const uint8_t R = kInsideRight, L = kInsideLeft;
    const uint32_t N = kNoEdge;
    // The top edge (0,2)-(2,2) lies over the diagonal: its face below is
    // the triangle above the diagonal, led down through the diagonal where
    // it is inside on both sides.
    for (const CExpect& c :
         {CExpect{1, {L, L | R, R, R, L}, {N, 0, 0, 0, N}}, CExpect{2, {L, R, 0, 0, L}, {N, 0, N, N, N}},
          CExpect{3, {0, L, R, R, 0}, {N, N, 1, 1, N}}, CExpect{4, {0, L, R, R, 0}, {N, N, 1, 1, N}}}) {
        sweep.Run(graph, c.nOperation, sides, under);
        EXPECT_EQ(std::vector<uint8_t>(sides.begin(), sides.end()), c.sides) << "operation " << c.nOperation;
        EXPECT_EQ(std::vector<uint32_t>(under.begin(), under.end()), c.under) << "operation " << c.nOperation;
    }
}

struct CShapeCase {
    const char* pszName;
    int nOperation;
    std::vector<CInputRing> input;
    size_t nOutlines;
    size_t nHoles;
};

// Lets GoogleTest print the case name in its messages instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const CShapeCase& c) {
    return os << c.pszName;
}

class TopologyShapes : public ::testing::TestWithParam<CShapeCase> {};

TEST_P(TopologyShapes, GiveValidRings) {
    const CShapeCase& c = GetParam();
    CTopology t;
    ASSERT_TRUE(t.Run(c.input, c.nOperation));
    CheckResult(c.input, c.nOperation, t);
    // The counts are needed besides CheckResult, which would accept the same area divided into a
    // different number of rings.
    const size_t nHoles = size_t(std::count(t.rings.holes.begin(), t.rings.holes.end(), 1));
    EXPECT_EQ(t.rings.RingCount() - nHoles, c.nOutlines);
    EXPECT_EQ(nHoles, c.nHoles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopologyShapes,
    ::testing::Values(
        // Each lobe of a bow tie is inside, whichever way it turns.
        CShapeCase{"BowTie", 1, {{0, {{0, 0}, {4, 4}, {4, 0}, {0, 4}}}}, 2, 0},
        // Corners touching: two outlines that share a vertex.
        CShapeCase{"SquaresTouchingAtACorner", 1, {{0, Rect(0, 0, 2, 2)}, {0, Rect(2, 2, 4, 4)}}, 2, 0},
        // A C whose tips touch encloses a pocket: outline and hole meet at
        // one vertex and stay two rings.
        CShapeCase{"PocketClosedAtAPoint",
                   1,
                   {{0, {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 4}, {4, 4}, {4, 2}, {6, 2}, {6, 6}, {0, 6}}}},
                   1,
                   1},
        CShapeCase{"HoleTouchingTheOutline", 1, {{0, Rect(0, 0, 6, 6)}, {2, {{0, 2}, {2, 1}, {2, 3}}}}, 1, 1},
        // Diamond hole touching two sides splits the square in two.
        CShapeCase{"HoleSplittingTheOutline",
                   1,
                   {{0, Rect(0, 0, 4, 4)}, {2, {{2, 0}, {4, 2}, {2, 4}, {0, 2}}}},
                   4,
                   0},
        CShapeCase{"RingInAHoleInARing",
                   1,
                   {{0, Rect(0, 0, 10, 10)}, {2, Rect(2, 2, 8, 8)}, {1, Rect(4, 4, 6, 6)}},
                   2,
                   1},
        CShapeCase{
            "HolesSideBySide",
            1,
            {{0, Rect(0, 0, 10, 4)}, {2, Rect(2, 1, 4, 3)}, {2, Rect(6, 1, 8, 3)}, {2, Rect(4, 2, 6, 2)}},
            1,
            2},
        // Straight below each hole's first vertex lies the hole before it,
        // and below the lowest, edges of the overlapping squares that have
        // the inside on both sides: each hole is followed down to the
        // outline.
        CShapeCase{"HolesStackedOverOverlaps",
                   1,
                   {{0, Rect(0, 0, 30, 30)},
                    {0, Rect(0, 2, 30, 6)},
                    {0, Rect(4, 1, 26, 4)},
                    {2, Rect(5, 8, 25, 11)},
                    {2, Rect(8, 14, 20, 17)},
                    {2, Rect(10, 20, 14, 24)}},
                   1,
                   3},
        // Holes in a row on one line: each cut must pass the others.
        CShapeCase{"HolesOnOneLine",
                   1,
                   {{0, Rect(0, 0, 20, 6)},
                    {2, {{2, 2}, {4, 3}, {2, 4}}},
                    {2, {{6, 2}, {8, 3}, {6, 4}}},
                    {2, {{10, 2}, {12, 3}, {10, 4}}}},
                   1,
                   3},
        // The hole on the right touches the middle of the other's vertical
        // side, where that side's two halves are the only edges that end
        // or pass: joined there, not cut along the lower half.
        CShapeCase{"HoleTouchingAVerticalSide",
                   1,
                   {{0, Rect(0, 0, 20, 20)}, {2, Rect(2, 2, 5, 8)}, {2, {{5, 5}, {8, 4}, {8, 7}}}},
                   1,
                   2},
        // The hole on the right starts where an island in the other hole
        // touches that hole's vertical side; below them the side runs on
        // through a vertex the rings leave out. The hole joins the side,
        // not the island, whose edges arrive from the left.
        CShapeCase{"HoleTouchingAVerticalSideAndAnIsland",
                   1,
                   {{0, Rect(0, 0, 40, 40)},
                    {2, {{10, 5}, {17, 5}, {17, 12}, {17, 17}, {10, 17}}},
                    {1, {{14, 12}, {16, 11}, {17, 15}}},
                    {2, {{17, 15}, {19, 17}, {18, 14}}}},
                   2,
                   2},
        CShapeCase{"IdenticalSetsXor", 4, {{0, Rect(0, 0, 4, 4)}, {1, Rect(0, 0, 4, 4)}}, 0, 0},
        CShapeCase{"HoleOfANeverCutsB",
                   1,
                   {{0, Rect(0, 0, 4, 4)}, {2, Rect(1, 1, 3, 3)}, {1, Rect(2, 2, 6, 6)}},
                   1,
                   1},
        CShapeCase{"CollinearRunsMerge",
                   1,
                   {{0, Rect(0, 0, 2, 2)}, {0, Rect(2, 0, 4, 2)}, {0, Rect(4, 0, 6, 2)}},
                   1,
                   0}),
    [](const ::testing::TestParamInfo<CShapeCase>& info) { return std::string(info.param.pszName); });

// Stacked rings give windings beyond a byte, which the sweep sums exactly:
// 130 outlines less 128 turned the other way still cover, 129 holes cut.
TEST(Topology, WindingsBeyondAByte) {
    std::vector<CInputRing> input;
    CPath inner = Rect(4, 4, 6, 6);
    std::reverse(inner.begin(), inner.end());
    for (int k = 0; k < 130; ++k) {
        input.push_back({0, Rect(0, 0, 10, 10)});
        input.push_back({0, Rect(12, 0, 16, 4)});
        if (k < 129)
            input.push_back({2, Rect(2, 2, 8, 8)});
        if (k < 128)
            input.push_back({0, inner});
    }
    for (int nOperation = 1; nOperation <= 4; ++nOperation) {
        CTopology t;
        ASSERT_TRUE(t.Run(input, nOperation));
        EXPECT_FALSE(t.graph.wide.empty());
        CheckResult(input, nOperation, t);
    }
}

TEST(Topology, CollinearMiddleVerticesAreLeftOut) {
    CTopology t;
    // The squares join into a 4 by 2 rectangle; (2,0) and (2,2) then lie on straight sides and
    // must go, leaving 4 vertices.
    ASSERT_TRUE(t.Run({{0, Rect(0, 0, 2, 2)}, {0, Rect(2, 0, 4, 2)}}, 1));
    ASSERT_EQ(t.rings.RingCount(), 1u);
    EXPECT_EQ(t.Ring(0).size(), 4u);
}

// A random job of rectangles, diamonds, triangles and bow ties on even
// coordinates (every crossing is then a grid point), in all four regions
// and both turning directions.
std::vector<CInputRing> RandomInput(std::mt19937& rng) {
    const auto even = [&](int nMax) { return 2 * std::uniform_int_distribution<int>(0, nMax / 2)(rng); };
    std::vector<CInputRing> input;
    const int nRings = 1 + int(rng() % 7);
    for (int i = 0; i < nRings; ++i) {
        const int x = even(16), y = even(16), s = 2 + even(8), s2 = 2 + even(8);
        CPath path;
        switch (rng() % 4) {
        case 0:
            path = Rect(x, y, x + s, y + s2);
            break;
        case 1:
            path = {{x + s, y}, {x + 2 * s, y + s}, {x + s, y + 2 * s}, {x, y + s}};
            break;
        case 2:
            path = {{x, y}, {x + s, y}, {x, y + s}};
            break;
        default:
            path = {{x, y}, {x + s, y + s}, {x + s, y}, {x, y + s}};
            break;
        }
        if (rng() % 2) {
            std::reverse(path.begin(), path.end());
        }
        input.push_back(CInputRing{int(rng() % 4 == 0 ? 2 + rng() % 2 : rng() % 2), path});
    }
    return input;
}

// Random jobs under every operation.
TEST(Topology, RandomJobsGiveValidRings) {
    std::mt19937 rng(12345);
    for (int nJob = 0; nJob < 200; ++nJob) {
        const std::vector<CInputRing> input = RandomInput(rng);
        for (int nOperation = 1; nOperation <= 4; ++nOperation) {
            CTopology t;
            ASSERT_TRUE(t.Run(input, nOperation));
            SCOPED_TRACE("job " + std::to_string(nJob) + " operation " + std::to_string(nOperation));
            CheckResult(input, nOperation, t);
            if (::testing::Test::HasFailure()) {
                for (const CInputRing& ring : input) {
                    std::string str = std::to_string(ring.nRegion) + ":";
                    for (const CPoint& pt : ring.points) {
                        str += " (" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")";
                    }
                    ADD_FAILURE() << str;
                }
                return;
            }
        }
    }
}

// The sweep split into runs of vertices gives the sides of one sweep,
// wherever the runs begin: below, on and above vertical edges, at vertices
// where edges end and start, and in runs with no vertex.
TEST(WindingSweep, PartsGiveTheSidesOfOne) {
    std::mt19937 rng(777);
    for (int nJob = 0; nJob < 60; ++nJob) {
        CNodedGraph graph;
        ASSERT_TRUE(NodeOnGrid(EdgesOf(RandomInput(rng)), graph));
        for (int nOperation = 1; nOperation <= 4; ++nOperation) {
            CArray<uint8_t> one, split;
            CArray<uint32_t> oneUnder, splitUnder;
            CWindingSweep().Run(graph, nOperation, one, oneUnder, 1);
            // A run leads down through the edges it starts with; followed
            // past those, the links end where one sweep's do.
            const auto floors = [&](const CArray<uint32_t>& under) {
                std::vector<uint32_t> ends(under.size());
                for (size_t e = 0; e < under.size(); ++e) {
                    uint32_t d = under[e];
                    while (d != kNoEdge && one[d] == (kInsideLeft | kInsideRight))
                        d = under[d];
                    ends[e] = d != kNoEdge && one[d] == kInsideLeft ? d : kNoEdge;
                }
                return ends;
            };
            for (unsigned nParts : {2u, 3u, 5u, 8u, 12u}) {
                CWindingSweep().Run(graph, nOperation, split, splitUnder, nParts);
                ASSERT_EQ(split, one)
                    << "job " << nJob << ", operation " << nOperation << ", " << nParts << " parts";
                ASSERT_EQ(floors(splitUnder), floors(oneUnder))
                    << "job " << nJob << ", operation " << nOperation << ", " << nParts << " parts";
            }
        }
    }
}

// The rings and their nesting linked in runs of edges side by side are
// those of one run, ring for ring: random jobs, and grids of overlapping
// diamonds whose holes lie wherever the runs begin.
TEST(Topology, PartsGiveTheRingsAndNestingOfOne) {
    std::mt19937 rng(4242);
    for (int nJob = 0; nJob < 80; ++nJob) {
        std::vector<CInputRing> input = RandomInput(rng);
        if (nJob % 4 == 0) {
            input.clear();
            const int nSide = 2 + nJob % 7;
            for (int r = 0; r < nSide; ++r)
                for (int c = 0; c < nSide; ++c)
                    input.push_back(CInputRing{0,
                                               {{10 * c + 6, 10 * r},
                                                {10 * c, 10 * r + 6},
                                                {10 * c - 6, 10 * r},
                                                {10 * c, 10 * r - 6}}});
        }
        CNodedGraph graph;
        ASSERT_TRUE(NodeOnGrid(EdgesOf(input), graph));
        for (int nOperation = 1; nOperation <= 4; ++nOperation) {
            CArray<uint8_t> sides;
            CArray<uint32_t> under;
            CWindingSweep().Run(graph, nOperation, sides, under, 1);
            CResultRings one;
            CRingNesting oneNesting;
            CRingBuilder().Build(graph, sides, under, one, 1);
            CRingNester().Nest(graph.vertices, one, oneNesting, 1);
            for (unsigned nParts : {2u, 3u, 5u, 8u}) {
                SCOPED_TRACE("job " + std::to_string(nJob) + ", operation " + std::to_string(nOperation) +
                             ", " + std::to_string(nParts) + " parts");
                // The sweep's links from runs of its own lead down through
                // the edges each run starts with.
                CArray<uint8_t> splitSides;
                CArray<uint32_t> splitUnder;
                CWindingSweep().Run(graph, nOperation, splitSides, splitUnder, nParts);
                CResultRings split;
                CRingNesting splitNesting;
                CRingBuilder().Build(graph, splitSides, splitUnder, split, nParts);
                CRingNester().Nest(graph.vertices, split, splitNesting, nParts);
                ASSERT_TRUE(split.vertices == one.vertices);
                ASSERT_TRUE(split.ends == one.ends);
                ASSERT_TRUE(split.holes == one.holes);
                ASSERT_TRUE(split.outlines == one.outlines);
                ASSERT_TRUE(splitNesting.cutFrom == oneNesting.cutFrom);
                ASSERT_TRUE(splitNesting.cutTo == oneNesting.cutTo);
                ASSERT_TRUE(splitNesting.touching == oneNesting.touching);
            }
        }
    }
}

// The sweeps' search from a hint finds what a bisection finds, for every
// length, split point and hint (also hints past the end), and asks the
// predicate only inside the range.
TEST(GallopSearch, FindsThePartitionPointFromEveryHint) {
    for (size_t n = 0; n <= 70; ++n)
        for (size_t nSplit = 0; nSplit <= n; ++nSplit)
            for (size_t nHint = 0; nHint <= n + 2; ++nHint) {
                bool bInRange = true;
                const size_t nFound = GallopPartitionPoint(n, nHint, [&](size_t i) {
                    // Only records a bad index, because an ASSERT cannot be used in a lambda that
                    // returns a value. Once false the flag stays false, and for length 0 any call
                    // at all clears it.
                    bInRange = bInRange && i < n;
                    // True for exactly the first nSplit indices, so the partition point is nSplit,
                    // including 0 when none match and n when all do.
                    return i < nSplit;
                });
                ASSERT_EQ(nFound, nSplit) << "length " << n << ", hint " << nHint;
                ASSERT_TRUE(bInRange) << "length " << n << ", hint " << nHint;
            }
}

// The sweeps' active list against a plain vector: random replacements
// near either end and in the middle, lists that grow from nothing, shrink
// to nothing and drift to one side (which uses up the room at that end),
// and runs of changes climbing the list a few entries at a time, as pads
// in a row come and go (the gap follows them, then jumps back).
TEST(ActiveList, ReplacesAsAVectorDoes) {
    std::mt19937 random(12);
    size_t nClimb = 0;
    for (int nRound = 0; nRound < 50; ++nRound) {
        CActiveList list;
        std::vector<uint32_t> expected;
        if (nRound % 2 == 1)
            for (uint32_t i = 0; i < 300; ++i) {
                list.push_back(i);
                expected.push_back(i);
            }
        uint32_t nNext = 1000;
        for (int nStep = 0; nStep < 2000; ++nStep) {
            const size_t n = expected.size();
            // Rounds in fours: anywhere, near the bottom, near the top, then
            // growing at the bottom while shrinking at the top; the last ten
            // climb.
            size_t nAt = std::uniform_int_distribution<size_t>(0, n)(random);
            if (nRound >= 40) {
                nClimb += std::uniform_int_distribution<size_t>(1, 6)(random);
                nAt = nClimb = nClimb > n ? 0 : nClimb;
            } else if (nRound % 4 == 1 || (nRound % 4 == 3 && nStep % 2 == 0)) {
                nAt = std::min<size_t>(nAt, 3);
            } else if (nRound % 4 == 2 || nRound % 4 == 3) {
                nAt = n - std::min<size_t>(n - nAt, 3);
            }
            size_t nOld = std::uniform_int_distribution<size_t>(0, std::min<size_t>(n - nAt, 3))(random);
            size_t nCount = std::uniform_int_distribution<size_t>(0, 4)(random);
            if (nRound % 4 == 3 && nRound < 40) {
                nCount = nStep % 2 == 0 ? nOld + 1 : 0;
                nOld = nStep % 2 == 0 ? nOld : std::min<size_t>(n - nAt, 1);
            }
            std::vector<uint32_t> entering;
            for (size_t k = 0; k < nCount; ++k)
                entering.push_back(nNext++);
            list.Replace(nAt, nOld, entering.data(), entering.size());
            expected.erase(expected.begin() + std::ptrdiff_t(nAt),
                           expected.begin() + std::ptrdiff_t(nAt + nOld));
            expected.insert(expected.begin() + std::ptrdiff_t(nAt), entering.begin(), entering.end());
            ASSERT_EQ(list.size(), expected.size()) << "round " << nRound << ", step " << nStep;
            for (size_t k = 0; k < expected.size(); ++k)
                ASSERT_EQ(list[k], expected[k])
                    << "round " << nRound << ", step " << nStep << ", entry " << k;
        }
        list.clear();
        EXPECT_EQ(list.size(), 0u);
    }
}

} // namespace
} // namespace tessaline
