// Exact answers the engine must give: self-crossing rings keep every lobe,
// touching and identical sets, nested rings and holes, one-unit strips,
// keyholes that add no point, degenerate arcs and the ends of the 32-bit
// range. Built against the shipped engine, and against the reference
// (MERGE_TEST_REFERENCE_ONLY) on the cases it is known to get right, in the
// separate form only (its keyhole cuts round).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine_runner.h"
#ifndef MERGE_TEST_REFERENCE_ONLY
#include "block_cache.h"
#endif
#include "job_oracle.h"
#include "polygon_check/validity.h"
#include "polygon_check/winding.h"

namespace {

using polygon_check::CPt;
using polygon_check::CRings;
using polygon_check::Int128;
using Points = std::vector<std::pair<int64_t, int64_t>>;

const int64_t M = 2147483647; // 2^31 - 1
const double kPi = 3.14159265358979323846;

struct CExactCase {
    const char* pszName;
    CJob job;
    int nOperation;
    Int128 nTwiceArea;
    bool bReferenceRight;  // the reference gives this too
    bool bOnlyInputPoints; // every output vertex is an input vertex (plus 'extra')
    Points extra;          // other points the output may use (grid crossings)
    int nSeparateRings;    // ring count of the separate form; -1: not checked
    double dAreaTolerance; // > 0: compare the area with dArea within this (arcs)
    double dArea;
};

CJob Job(std::vector<std::vector<int32_t>> blocks, int32_t nTolerance = 0, int32_t nOffset = 0,
         int32_t nMinArea = 0) {
    CJob job;
    job.blocks = std::move(blocks);
    job.nTolerance = nTolerance;
    job.nOffset = nOffset;
    job.nMinArea = nMinArea;
    return job;
}

// |twice area| of a simple ring given by its points.
Int128 TwiceArea(const Points& pts) {
    CRings rings;
    std::vector<CPt> ring;
    for (const auto& pt : pts) {
        ring.push_back(CPt{static_cast<int32_t>(pt.first), static_cast<int32_t>(pt.second)});
    }
    rings.AddRing(ring);
    const Int128 n = polygon_check::TwiceRingArea(rings, 0);
    return n < 0 ? -n : n;
}

// Exact twice area of a straight-edged job whose crossings are all grid
// points and whose edges are horizontal or vertical: unit cells counted by
// the documented meaning.
Int128 CellTwiceArea(const CJob& job, int nOperation, int64_t nLow, int64_t nHigh) {
    const CJobOracle oracle(job);
    Int128 nCells = 0;
    for (int64_t y = nLow; y < nHigh; ++y) {
        for (int64_t x = nLow; x < nHigh; ++x) {
            nCells += oracle.Covers(nOperation, 2 * x + 1, 2 * y + 1) ? 1 : 0;
        }
    }
    return 2 * nCells;
}

std::vector<int32_t> Block(int nSet, const Points& pts) {
    return PolygonBlock(nSet, pts);
}

// A parallelogram one unit wide along x, from (x, y) running by (dx, dy).
Points Strip(int64_t x, int64_t y, int64_t dx, int64_t dy) {
    return {{x, y}, {x + 1, y}, {x + 1 + dx, y + dy}, {x + dx, y + dy}};
}

std::vector<CExactCase> Cases() {
    std::vector<CExactCase> cases;
    const auto add = [&](const char* pszName, CJob job, int nOperation, Int128 nTwiceArea,
                         bool bReferenceRight, bool bOnlyInputPoints, Points extra = {}, int nRings = -1) {
        cases.push_back(CExactCase{pszName, std::move(job), nOperation, nTwiceArea, bReferenceRight,
                                   bOnlyInputPoints, std::move(extra), nRings, 0, 0});
    };
    const auto addApprox = [&](const char* pszName, CJob job, int nOperation, double dArea, double dTolerance,
                               bool bReferenceRight) {
        cases.push_back(CExactCase{
            pszName, std::move(job), nOperation, 0, bReferenceRight, false, {}, -1, dTolerance, dArea});
    };

    // Self-crossing rings. The reference keeps only the lobes that turn
    // with the ring's overall direction.
    add("bow-tie keeps both lobes", Job({Block(kSetA, {{0, 0}, {10, 10}, {10, 0}, {0, 10}})}), kUnion, 100,
        false, true, {{5, 5}}, 2);
    add("bow-tie the other way round", Job({Block(kSetA, {{0, 10}, {10, 0}, {10, 10}, {0, 0}})}), kUnion, 100,
        false, true, {{5, 5}}, 2);
    add("bow-tie as a hole cuts both lobes",
        Job({RectBlock(kSetA, -5, -5, 15, 15), Block(kHoleA, {{0, 0}, {10, 10}, {10, 0}, {0, 10}})}), kUnion,
        800 - 100, false, true, {{5, 5}});
    add("figure-eight touching at one point",
        Job({Block(kSetA, {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}})}),
        kUnion, 400, true, true);
    add("doubly wound ring counts once",
        Job({Block(kSetA, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}})}), kUnion,
        200, true, true, {}, 1);
    {
        // Rectilinear self-crossing rings: every crossing is a grid point,
        // so counting unit cells gives the exact answer.
        const std::pair<const char*, Points> rings[] = {
            {"spiral winding its middle twice",
             {{0, 0}, {30, 0}, {30, 30}, {10, 30}, {10, 10}, {20, 10}, {20, 20}, {0, 20}}},
            {"ring folded over itself", {{0, 0}, {20, 0}, {20, 20}, {10, 20}, {10, -10}, {0, -10}}},
            {"loop turning against the ring",
             {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 20}, {20, 20}, {20, -10}, {0, -10}}},
        };
        for (const auto& ring : rings) {
            CJob job = Job({Block(kSetA, ring.second)});
            CJob withB = Job({Block(kSetA, ring.second), RectBlock(kSetB, 5, 5, 25, 25)});
            add(ring.first, job, kUnion, CellTwiceArea(job, kUnion, -20, 40), false, false);
            for (int nOperation = kUnion; nOperation <= kXor; ++nOperation) {
                add(ring.first, withB, nOperation, CellTwiceArea(withB, nOperation, -20, 40), false, false);
            }
        }
    }

    // Touching and coincident edges.
    add("squares sharing an edge become one",
        Job({RectBlock(kSetA, 0, 0, 10, 10), RectBlock(kSetA, 10, 0, 20, 10)}), kUnion, 400, true, true, {},
        1);
    {
        const CJob job = Job({RectBlock(kSetA, 0, 0, 10, 10), RectBlock(kSetB, 10, 5, 20, 15)});
        add("part of an edge in common: union", job, kUnion, 400, true, true, {}, 1);
        add("part of an edge in common: intersection is empty", job, kIntersection, 0, true, true, {}, 0);
        add("part of an edge in common: difference", job, kDifference, 200, true, true, {}, 1);
        add("part of an edge in common: xor", job, kXor, 400, true, true);
    }
    add("squares touching at a corner",
        Job({RectBlock(kSetA, 0, 0, 10, 10), RectBlock(kSetB, 10, 10, 20, 20)}), kUnion, 400, true, true);

    // Identical sets.
    {
        const Points outline = {{0, 0}, {30, 0}, {30, 30}, {0, 30}};
        const Points triangle = {{3, 2}, {40, 7}, {14, 31}};
        const CJob same = Job({Block(kSetA, outline), RectBlock(kHoleA, 10, 10, 20, 20),
                               Block(kSetB, outline), RectBlock(kHoleB, 10, 10, 20, 20)});
        add("A u A = A", same, kUnion, 1600, true, true);
        add("A n A = A", same, kIntersection, 1600, true, true);
        add("A - A is empty", same, kDifference, 0, true, true, {}, 0);
        add("A xor A is empty", same, kXor, 0, true, true, {}, 0);
        const CJob slanted = Job({Block(kSetA, triangle), Block(kSetB, triangle)});
        add("slanted A n A = A", slanted, kIntersection, TwiceArea(triangle), true, true, {}, 1);
        add("slanted A - A is empty", slanted, kDifference, 0, true, true, {}, 0);
        add("slanted A xor A is empty", slanted, kXor, 0, true, true, {}, 0);
    }

    // Nesting.
    // Within one set the island would be united with the outline before the
    // hole is taken out; across the sets it stays.
    add("ring inside a hole inside a ring",
        Job({RectBlock(kSetA, 0, 0, 30, 30), RectBlock(kSetB, 5, 5, 25, 25),
             RectBlock(kHoleB, 10, 10, 20, 20)}),
        kXor, 1200, true, true, {}, 3);
    add("an island of the set inside its own hole is cut away",
        Job({RectBlock(kSetA, 0, 0, 30, 30), RectBlock(kHoleA, 5, 5, 25, 25),
             RectBlock(kSetA, 10, 10, 20, 20)}),
        kUnion, 1000, true, true, {}, 2);
    add("a hole of A does not cut B",
        Job({RectBlock(kSetA, 0, 0, 30, 30), RectBlock(kHoleA, 5, 5, 25, 25),
             RectBlock(kSetB, 10, 10, 20, 20)}),
        kUnion, 1200, true, true, {}, 3);

    // One-unit strips survive exactly, whatever other polygons the job
    // holds (a triangle at a general angle sends the reference to its
    // general scanline, which cuts them).
    {
        const Points triangle = {{1000, 1000}, {1013, 1000}, {1000, 1007}};
        const int64_t slopes[][2] = {{100, 100}, {100, 37}, {37, 100}, {-100, 61},
                                     {3, 100},   {100, 7},  {-41, 97}};
        for (const auto& slope : slopes) {
            const Points strip = Strip(0, 0, slope[0], slope[1]);
            add("one-unit strip at a general angle", Job({Block(kSetA, strip), Block(kSetA, triangle)}),
                kUnion, 2 * slope[1] + TwiceArea(triangle), false, true, {}, 2);
        }
        const Points upright = {{0, 0}, {100, 37}, {100, 38}, {0, 1}};
        add("one-unit strip standing up", Job({Block(kSetA, upright), Block(kSetB, triangle)}), kUnion,
            2 * 100 + TwiceArea(triangle), false, true, {}, 2);
    }

    // Keyholes on slanted outlines: the cut joins existing vertices, so the
    // keyholed ring has no new point and the area of the separate form.
    {
        const Points outline = {{0, 0}, {100, 13}, {87, 100}, {-13, 87}};
        const Points hole = {{30, 35}, {55, 31}, {60, 58}, {33, 62}};
        const Points hole2 = {{10, 20}, {20, 21}, {17, 29}};
        add("slanted outline with a hole", Job({Block(kSetA, outline), Block(kHoleA, hole)}), kUnion,
            TwiceArea(outline) - TwiceArea(hole), false, true, {}, 2);
        add("slanted outline with two holes",
            Job({Block(kSetA, outline), Block(kHoleA, hole), Block(kHoleA, hole2)}), kUnion,
            TwiceArea(outline) - TwiceArea(hole) - TwiceArea(hole2), false, true, {}, 3);
        add("slanted hole made by the difference", Job({Block(kSetA, outline), Block(kSetB, hole)}),
            kDifference, TwiceArea(outline) - TwiceArea(hole), false, true, {}, 2);
        // Two holes start at one vertex, the upper one found first; a third
        // touches the upper one. Each belongs to the outline in both forms.
        const Points square = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
        const Points lower = {{11, 5}, {10, 10}, {13, 6}};
        const Points upper = {{10, 10}, {10, 11}, {11, 12}, {12, 12}};
        const Points touching = {{12, 12}, {18, 10}, {16, 7}, {15, 7}};
        add("holes meeting at vertices, two starting at one",
            Job({Block(kSetA, square), Block(kHoleA, lower), Block(kHoleA, upper), Block(kHoleA, touching)}),
            kUnion, TwiceArea(square) - TwiceArea(lower) - TwiceArea(upper) - TwiceArea(touching), false,
            true, {}, 4);
    }

    // Degenerate arcs.
    add("arc with its centre on its end point is straight",
        Job({CBlock(kSetA).Move(0, 0).Arc(10, 0, 1, 10, 0).Line(10, 10).Line(0, 10).Words()}), kUnion, 200,
        true, true);
    add("arc with its centre on its start point is straight",
        Job({CBlock(kSetA).Move(0, 0).Arc(10, 0, -1, 0, 0).Line(10, 10).Line(0, 10).Words()}), kUnion, 200,
        true, true);
    add("arc with both ends on one ray from the centre is straight",
        Job({CBlock(kSetA).Move(10, 0).Arc(20, 0, 1, 0, 0).Line(20, 10).Line(10, 10).Words()}), kUnion, 200,
        true, true);
    add("arc with both ends on one ray, clockwise, is straight",
        Job({CBlock(kSetA).Move(20, 0).Arc(10, 0, -1, 0, 0).Line(10, -10).Line(20, -10).Words()}), kUnion,
        200, true, true);
    add("whole circle of radius zero covers nothing",
        Job({DiscBlock(kSetA, 5, 5, 0, 1), DiscBlock(kSetB, 5, 5, 0, -1), RectBlock(kSetA, 20, 0, 30, 10)}),
        kUnion, 200, true, true, {}, 1);
    for (int nDirection : {1, -1}) {
        addApprox("whole circle", Job({DiscBlock(kSetA, 0, 0, 1000, nDirection)}, 1), kUnion, kPi * 1e6,
                  2 * kPi * 1000 * 2, true);
        addApprox(
            "whole circle minus its own hole is empty",
            Job({DiscBlock(kSetA, 0, 0, 1000, nDirection), DiscBlock(kHoleA, 0, 0, 1000, -nDirection)}, 1),
            kUnion, 0, 0.5, true);
    }

    // The ends of the 32-bit range: the reference rejects these blocks.
    {
        const CJob job = Job({RectBlock(kSetA, -M, -M, M, M), RectBlock(kSetB, 0, 0, M, M)});
        const Points triangle = {{1000, -5000}, {1013, -5000}, {1000, -4993}}; // off the diagonal
        const Int128 m2 = Int128(M) * M;
        add("whole range: union", job, kUnion, 8 * m2, false, true, {}, 1);
        add("whole range: intersection", job, kIntersection, 2 * m2, false, true, {}, 1);
        add("whole range: difference", job, kDifference, 6 * m2, false, true, {}, 1);
        add("whole range: xor", job, kXor, 6 * m2, false, true, {}, 1);
        add("whole range: bow-tie", Job({Block(kSetA, {{-M, -M}, {M, M}, {M, -M}, {-M, M}})}), kUnion, 4 * m2,
            false, true, {{0, 0}}, 2);
        add("whole range: a spike out and straight back",
            Job({Block(kSetA, {{-M, 0}, {M, 0}, {-M, 0}, {0, M}, {-M, M}})}), kUnion, m2, false, true, {}, 1);
        add("whole range: one-unit strip corner to corner",
            Job({Block(kSetA, {{-M, -M}, {-M + 1, -M}, {M, M}, {M - 1, M}}), Block(kSetB, triangle)}), kUnion,
            4 * Int128(M) + TwiceArea(triangle), false, true, {}, 2);
        addApprox("whole range: disc", Job({DiscBlock(kSetA, 0, 0, M, 1)}, 10), kUnion, kPi * double(M) * M,
                  2 * kPi * double(M) * 11, false);
    }

    // Settings with exact answers.
    add("shrinking a square keeps it square", Job({RectBlock(kSetA, 0, 0, 10, 10)}, 0, -2), kUnion, 72, true,
        false, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, 1);
    // Shrinking by more than half a ring's width takes it whole (and a hole
    // that narrow is filled when growing); wider rings move as usual.
    add("shrinking takes a narrow outline whole, with its hole",
        Job({RectBlock(kSetA, 0, 0, 10, 100), RectBlock(kHoleA, 2, 10, 8, 90),
             RectBlock(kSetA, 200, 0, 300, 100)},
            0, -30),
        kUnion, 2 * 40 * 40, true, false, {{230, 30}, {270, 30}, {270, 70}, {230, 70}}, 1);
    add("shrinking a disc by more than its radius leaves nothing",
        Job({DiscBlock(kSetA, 0, 0, 1000000, 1)}, 10, -1200000), kUnion, 0, false, true, {}, 0);
    add("shrinking a ring at the end of the range by two billion leaves nothing",
        Job({RectBlock(kSetA, M - 10, M - 10, M, M)}, 0, -2000000000), kUnion, 0, false, true, {}, 0);
    // Grown by 30 with chords within 1 of the corner arcs: the narrow hole
    // fills, the wide one shrinks to 10 x 40.
    addApprox("growing fills a narrow hole and shrinks a wide one",
              Job({RectBlock(kSetA, 0, 0, 300, 200), RectBlock(kHoleA, 20, 20, 30, 180),
                   RectBlock(kHoleA, 150, 50, 220, 150)},
                  1, 30),
              kUnion, 300 * 200 + 2 * (300 + 200) * 30 + kPi * 30 * 30 - 400 - 63, 70, true);
    add("minimum area drops the smaller outline",
        Job({RectBlock(kSetA, 0, 0, 10, 10), RectBlock(kSetA, 20, 0, 25, 5)}, 0, 0, 50), kUnion, 200, true,
        true, {}, 1);
    add("an outline of exactly the minimum area stays",
        Job({RectBlock(kSetA, 0, 0, 10, 10), RectBlock(kSetA, 20, 0, 25, 5)}, 0, 0, 25), kUnion, 250, true,
        true, {}, 2);
    return cases;
}

bool UsesOnly(const CRings& rings, const CExactCase& c) {
    for (const CPt& pt : rings.points) {
        bool bFound = std::any_of(c.extra.begin(), c.extra.end(), [&](const std::pair<int64_t, int64_t>& p) {
            return p.first == pt.x && p.second == pt.y;
        });
        for (size_t b = 0; b < c.job.blocks.size() && !bFound; ++b) {
            const std::vector<int32_t>& block = c.job.blocks[b];
            for (size_t i = 1; i + 1 < block.size() && !bFound;) {
                bFound = block[i] == pt.x && block[i + 1] == pt.y;
                i += i == 1 ? 2 : (block[i + 2] != 0 ? 5 : 3);
            }
        }
        if (!bFound) {
            return false;
        }
    }
    return true;
}

TEST(MergeExactTest, EveryCaseGivesTheExactAnswerInBothForms) {
    int nRun = 0;
    for (const CExactCase& c : Cases()) {
        if (kUnderTestIsReference && !c.bReferenceRight) {
            continue;
        }
        ++nRun;
        for (bool bKeyholes : {false, true}) {
            if (kUnderTestIsReference && bKeyholes) {
                continue;
            }
            SCOPED_TRACE(std::string(c.pszName) + ", operation " + std::to_string(c.nOperation) +
                         (bKeyholes ? ", keyholed" : ", separate"));
            const CRun run = RunUnderTest(c.job, c.nOperation, bKeyholes);
            ASSERT_TRUE(run.bOk) << run.strError;
            EXPECT_EQ(polygon_check::CheckValidity(run.rings, bKeyholes ? polygon_check::EForm::Keyholes
                                                                        : polygon_check::EForm::Separate),
                      "");
            const Int128 nTwice = polygon_check::TwiceTotalArea(run.rings);
            if (c.dAreaTolerance > 0) {
                EXPECT_NEAR(static_cast<double>(nTwice) / 2, c.dArea, c.dAreaTolerance);
            } else {
                EXPECT_EQ(polygon_check::ToString(nTwice), polygon_check::ToString(c.nTwiceArea));
            }
            if (c.bOnlyInputPoints) {
                EXPECT_TRUE(UsesOnly(run.rings, c)) << "the result has points that are not in the input";
            }
            if (!bKeyholes && c.nSeparateRings >= 0) {
                EXPECT_EQ(run.rings.Count(), static_cast<size_t>(c.nSeparateRings));
            }
        }
    }
    EXPECT_GT(nRun, 10);
}

// Arcs come out the same way in both forms and turn the same either way
// round: a circle drawn clockwise covers what it covers counter-clockwise.
TEST(MergeExactTest, CircleCoversTheSameInEitherDirection) {
    for (int32_t nTolerance : {1, 3, 10, 1000}) {
        SCOPED_TRACE(nTolerance);
        const CRun ccw = RunUnderTest(Job({DiscBlock(kSetA, 17, -5, 12345, 1)}, nTolerance), kUnion, false);
        const CRun cw = RunUnderTest(Job({DiscBlock(kSetA, 17, -5, 12345, -1)}, nTolerance), kUnion, false);
        ASSERT_TRUE(ccw.bOk && cw.bOk);
        const double dCcw = static_cast<double>(polygon_check::TwiceTotalArea(ccw.rings)) / 2;
        const double dCw = static_cast<double>(polygon_check::TwiceTotalArea(cw.rings)) / 2;
        const double dExact = kPi * 12345.0 * 12345.0;
        // Chords lie inside the circle, at most the tolerance (and the grid) away.
        EXPECT_LE(dCcw, dExact + 2 * kPi * 12345);
        EXPECT_GE(dCcw, dExact - 2 * kPi * 12345 * (nTolerance + 1));
        EXPECT_NEAR(dCw, dCcw, 2 * kPi * 12345);
    }
}

#ifndef MERGE_TEST_REFERENCE_ONLY
// A merge's arrays stay in the region while its engine lives, so that a
// next merge reuses their pages, and go back to the system with the engine.
TEST(MergeEngineMemory, AnEngineKeepsItsMergesMemoryUntilItGoes) {
    namespace t = tessaline;
    ASSERT_FALSE(t::BlockCacheStats().bHoldsMemory);
    {
        // A 32-bit process, or a sanitizer that cannot shadow the region,
        // keeps big blocks on the heap.
        const t::CBlockCacheScope probe;
        void* p = t::AllocateBlock(t::kCachedBlockFrom);
        const bool bRegion = t::BlockCacheStats().bHoldsMemory;
        t::FreeBlock(p, t::kCachedBlockFrom);
        if (!bRegion)
            GTEST_SKIP() << "this build keeps big blocks on the heap";
    }
    {
        t::CMergeEngine engine(1);
        // 40,000 squares: arrays well above the cache's smallest block.
        for (int32_t i = 0; i < 40000; ++i) {
            const int32_t x = (i % 200) * 20, y = (i / 200) * 20;
            const int32_t block[] = {0, x, y, x + 10, y, 0, x + 10, y + 10, 0, x, y + 10, 0};
            ASSERT_TRUE(engine.AddBlock(block, sizeof(block) / sizeof(block[0])));
        }
        t::CRingList first;
        engine.Merge(1, t::EOutputForm::Separate, first);
        const t::CBlockCacheStats after = t::BlockCacheStats();
        EXPECT_TRUE(after.bHoldsMemory);
        EXPECT_GT(after.nTouchedBytes, size_t(4) << 20);
        EXPECT_EQ(after.nLiveBytes, 0u);
        // The next merge finds the pages it needs touched already.
        t::CRingList second;
        engine.Merge(1, t::EOutputForm::Separate, second);
        EXPECT_EQ(t::BlockCacheStats().nTouchedBytes, after.nTouchedBytes);
        EXPECT_EQ(first.RingCount(), 40000u);
        EXPECT_EQ(second.points, first.points);
    }
    EXPECT_FALSE(t::BlockCacheStats().bHoldsMemory);
}
#endif

} // namespace
