// Thousands of random jobs, reproducible from their seeds: the engine's
// output must be a valid polygon set in both forms, the keyholed form must
// cover exactly the area of the separate form, the set identities must hold,
// and areas must agree with the Boost.Polygon reference where the reference
// is right. MERGE_DIFF_SEED and MERGE_DIFF_JOBS choose the jobs; a failure
// names the seed that rebuilds its job alone (MERGE_DIFF_SEED=s MERGE_DIFF_JOBS=1).
//
// Built twice: against the shipped engine, and against the reference itself
// (MERGE_TEST_REFERENCE_ONLY) on the jobs the reference gets right, which
// keeps the harness honest while the shipped engine is still the old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine_runner.h"
#include "job_oracle.h"
#include "polygon_check/validity.h"
#include "polygon_check/winding.h"
#include "random_jobs.h"

namespace {

using polygon_check::CRings;
using polygon_check::EForm;
using polygon_check::Int128;

uint64_t EnvNumber(const char* pszName, uint64_t nDefault) {
    const char* psz = std::getenv(pszName);
    return psz && *psz ? std::strtoull(psz, nullptr, 10) : nDefault;
}

uint64_t BaseSeed() {
    return EnvNumber("MERGE_DIFF_SEED", 20261217);
}
int JobCount(int nDefault) {
    return static_cast<int>(EnvNumber("MERGE_DIFF_JOBS", nDefault));
}

double Area(const CRings& rings) {
    return static_cast<double>(polygon_check::TwiceTotalArea(rings)) / 2;
}

int EffectiveTolerance(const CJob& job) {
    return job.nTolerance > 0 ? job.nTolerance : 10;
}

// Upper bound of the arc length of every arc in the job (a whole turn at
// the larger radius each).
double ArcLength(const CJob& job) {
    double dSum = 0;
    for (const std::vector<int32_t>& block : job.blocks) {
        int32_t px = block[1], py = block[2];
        for (size_t i = 3; i + 2 < block.size();) {
            const int32_t x = block[i], y = block[i + 1], nArc = block[i + 2];
            if (nArc != 0) {
                const double cx = block[i + 3], cy = block[i + 4];
                dSum += 2 * 3.1416 * std::max(std::hypot(px - cx, py - cy), std::hypot(x - cx, y - cy));
                i += 5;
            } else {
                i += 3;
            }
            px = x;
            py = y;
        }
    }
    return dSum;
}

// How far two correct answers to one job may differ in area. Snap rounding
// moves an output point by at most one unit, so each output edge may sweep
// up to its length times one unit, plus a unit square at each vertex; both
// answers contribute. Arcs are flattened by each engine on its own, each
// within the tolerance, and an offset's corners are chords as well.
double RoundingBound(const CJob& job, std::initializer_list<const CRings*> results, bool bOwnChords) {
    double dBound = 0;
    const double dEdge = 1 + (job.nOffset != 0 ? EffectiveTolerance(job) : 0);
    for (const CRings* pRings : results) {
        dBound += polygon_check::Perimeter(*pRings) * dEdge + 2.0 * polygon_check::VertexCount(*pRings);
    }
    return bOwnChords ? dBound + 2.0 * EffectiveTolerance(job) * ArcLength(job) : dBound;
}

CJob OnlySet(const CJob& job, int nSet) {
    CJob part = job;
    part.blocks.clear();
    for (const std::vector<int32_t>& block : job.blocks) {
        if ((block[0] & kSetB) == nSet) {
            std::vector<int32_t> copy = block;
            copy[0] &= ~kSetB; // as set A
            part.blocks.push_back(copy);
        }
    }
    return part;
}

// Collects the failures of one job under its seed.
class CJobCheck {
  public:
    CJobCheck(uint64_t nSeed, const CJob& job) : m_nSeed(nSeed), m_job(job) {}

    void Fail(const std::string& str) {
        m_problems << "  " << str << "\n";
        m_bFailed = true;
    }
    bool Failed() const { return m_bFailed; }
    std::string Report() const {
        std::ostringstream out;
        out << "job seed " << m_nSeed << " (MERGE_DIFF_SEED=" << m_nSeed << " MERGE_DIFF_JOBS=1), tolerance "
            << m_job.nTolerance << ", offset " << m_job.nOffset << ", min area " << m_job.nMinArea << ", "
            << m_job.blocks.size() << " blocks:\n";
        for (const std::vector<int32_t>& block : m_job.blocks) {
            out << "   ";
            for (int32_t n : block) {
                out << " " << n;
            }
            out << "\n";
        }
        return out.str() + m_problems.str();
    }

    // Runs the engine under test; checks the run and its validity.
    bool Run(const CJob& job, int nOperation, bool bKeyholes, CRings& rings) {
        const CRun run = RunUnderTest(job, nOperation, bKeyholes);
        const std::string strWhat =
            "op " + std::to_string(nOperation) + (bKeyholes ? " keyholed" : " separate");
        if (!run.bOk) {
            Fail(strWhat + ": merge failed: " + run.strError);
            return false;
        }
        const std::string strInvalid =
            polygon_check::CheckValidity(run.rings, bKeyholes ? EForm::Keyholes : EForm::Separate);
        if (!strInvalid.empty()) {
            // The reference rounds crossings without snapping the edges
            // that pass near them, so its crowded small jobs show vertices
            // on other edges: counted, not failed, in its own build.
            if (kUnderTestIsReference) {
                ++m_nInvalid;
            } else {
                Fail(strWhat + ": invalid result:\n" + strInvalid);
            }
        }
        rings = run.rings;
        return true;
    }

  private:
  public:
    int m_nInvalid = 0; // invalid results tolerated from the reference

  private:
    uint64_t m_nSeed;
    CJob m_job;
    std::ostringstream m_problems;
    bool m_bFailed = false;
};

struct CTally {
    int nJobs = 0;
    int nFailed = 0;
    int nCompared = 0;
    int nSkipped = 0;       // comparisons left out, see where counted
    int nInvalidRuns = 0;   // the reference's own build only
    double dWorstShare = 0; // largest |difference| / bound seen

    void Finish(CJobCheck& check) {
        ++nJobs;
        nInvalidRuns += check.m_nInvalid;
        // MERGE_DIFF_REPORT failing jobs are written out (10 unless set).
        if (check.Failed() && ++nFailed <= static_cast<int>(EnvNumber("MERGE_DIFF_REPORT", 10))) {
            ADD_FAILURE() << check.Report();
        }
    }
    void Print(const char* pszName) const {
        std::printf("[ %s ] %d jobs, %d failed, %d compared with the reference, %d comparisons skipped, "
                    "largest difference %.3f of its bound, %d invalid results of the reference\n",
                    pszName, nJobs, nFailed, nCompared, nSkipped, dWorstShare, nInvalidRuns);
    }
};

void CheckWithin(CJobCheck& check, CTally& tally, const char* pszWhat, double dLeft, double dRight,
                 double dBound) {
    const double dDiff = std::fabs(dLeft - dRight);
    tally.dWorstShare = std::max(tally.dWorstShare, dBound > 0 ? dDiff / dBound : (dDiff > 0 ? 1e9 : 0));
    if (dDiff > dBound) {
        std::ostringstream out;
        out.precision(17);
        out << pszWhat << ": " << dLeft << " against " << dRight << ", bound " << dBound;
        check.Fail(out.str());
    }
}

// True when an outline of the result has an area so close to the minimum
// area that rounding may decide whether it stays.
bool NearMinimum(const CRings& rings, int32_t nMinArea, double dBound) {
    for (size_t i = 0; i < rings.Count(); ++i) {
        const double dArea = static_cast<double>(polygon_check::TwiceRingArea(rings, i)) / 2;
        if (dArea > 0 && std::fabs(dArea - nMinArea) <= dBound) {
            return true;
        }
    }
    return false;
}

// True when two rings share a vertex. Which of such rings are outlines is
// each engine's own choice (an xor gives the union with holes touching it,
// or the pieces of each set touching each other), so a minimum area may
// keep different rings.
bool RingsTouch(const CRings& rings) {
    std::vector<polygon_check::CPt> points = rings.points;
    std::sort(points.begin(), points.end(), [](polygon_check::CPt a, polygon_check::CPt b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    return std::adjacent_find(points.begin(), points.end()) != points.end();
}

// Keyholed and separate forms of every operation; the reference where it
// is right (simple input rings, the separate form: its keyholes round).
void CheckOperations(CJobCheck& check, CTally& tally, const CJob& job, bool bCompare) {
    for (int nOperation = kUnion; nOperation <= kXor; ++nOperation) {
        CRings separate, keyholed;
        if (!check.Run(job, nOperation, false, separate) || !check.Run(job, nOperation, true, keyholed)) {
            continue;
        }
        // The reference's keyholes round the ends of the cuts.
        if (!kUnderTestIsReference &&
            polygon_check::TwiceTotalArea(separate) != polygon_check::TwiceTotalArea(keyholed)) {
            check.Fail("op " + std::to_string(nOperation) + ": keyholed twice area " +
                       polygon_check::ToString(polygon_check::TwiceTotalArea(keyholed)) + " != separate " +
                       polygon_check::ToString(polygon_check::TwiceTotalArea(separate)));
        }
        if (!bCompare || kUnderTestIsReference) {
            continue;
        }
        const CRun reference = RunReference(job, nOperation, false);
        if (!reference.bOk) {
            check.Fail("reference failed: " + reference.strError);
            continue;
        }
        const double dBound = RoundingBound(job, {&separate, &reference.rings}, true);
        if (job.nMinArea > 0 && (NearMinimum(separate, job.nMinArea, dBound) ||
                                 NearMinimum(reference.rings, job.nMinArea, dBound) || RingsTouch(separate) ||
                                 RingsTouch(reference.rings))) {
            ++tally.nSkipped;
            continue;
        }
        ++tally.nCompared;
        CheckWithin(check, tally,
                    ("op " + std::to_string(nOperation) + " area against the reference").c_str(),
                    Area(separate), Area(reference.rings), dBound);
    }
}

// |A u B| + |A n B| = |A| + |B| and |A xor B| = |A u B| - |A n B|, on the
// job without offset and minimum area (which do not distribute).
void CheckIdentities(CJobCheck& check, CTally& tally, const CJob& source) {
    CJob job = source;
    job.nOffset = 0;
    job.nMinArea = 0;
    CRings a, b, u, n, x;
    if (!check.Run(OnlySet(job, kSetA), kUnion, false, a) ||
        !check.Run(OnlySet(job, kSetB), kUnion, false, b) || !check.Run(job, kUnion, false, u) ||
        !check.Run(job, kIntersection, false, n) || !check.Run(job, kXor, false, x)) {
        return;
    }
    // Arcs get the same chords in every run of one engine, so only the
    // rounding of crossings separates the sides.
    const double dBound = RoundingBound(job, {&a, &b, &u, &n, &x}, false);
    CheckWithin(check, tally, "|A u B| + |A n B| against |A| + |B|", Area(u) + Area(n), Area(a) + Area(b),
                dBound);
    CheckWithin(check, tally, "|A xor B| against |A u B| - |A n B|", Area(x), Area(u) - Area(n), dBound);
}

TEST(MergeDifferentialTest, RandomSimpleJobsAgreeWithTheReferenceAndAreValid) {
    CTally tally;
    const uint64_t nBase = BaseSeed();
    for (int i = 0; i < JobCount(1500); ++i) {
        const uint64_t nSeed = nBase + i;
        CRandom random(nSeed);
        CJobOptions options;
        const CJob job = MakeRandomJob(random, options);
        CJobCheck check(nSeed, job);
        CheckOperations(check, tally, job, true);
        CheckIdentities(check, tally, job);
        tally.Finish(check);
    }
    tally.Print("simple rings, +-2^29");
    EXPECT_EQ(tally.nFailed, 0);
}

// Self-crossing rings with arcs anywhere: no reference to compare with
// (it loses lobes that turn against the ring), so validity, exact keyholes
// and the identities only; half of them over the whole 32-bit range, which
// the reference rejects. Not in the reference's own build for that reason.
#ifndef MERGE_TEST_REFERENCE_ONLY
TEST(MergeDifferentialTest, RandomWildJobsAreValidAndConsistent) {
    CTally tally;
    const uint64_t nBase = BaseSeed() + 1000000;
    for (int i = 0; i < JobCount(1500); ++i) {
        const uint64_t nSeed = nBase + i;
        CRandom random(nSeed);
        CJobOptions options;
        options.bSimpleRings = false;
        options.nLimit = i % 2 == 0 ? INT32_MAX : (1 << 29);
        const CJob job = MakeRandomJob(random, options);
        CJobCheck check(nSeed, job);
        CheckOperations(check, tally, job, false);
        CheckIdentities(check, tally, job);
        tally.Finish(check);
    }
    tally.Print("self-crossing rings, full range");
    EXPECT_EQ(tally.nFailed, 0);
}
#endif

#ifndef MERGE_TEST_REFERENCE_ONLY
// Jobs split into parts (the blocks, the noder's steps, the sweep) give the
// same answer to the byte as one part: many small wild jobs' blocks in one
// job, each split several ways, fewer blocks than parts included.
TEST(MergeDifferentialTest, PartsGiveTheSameAnswerAsOne) {
    const uint64_t nBase = BaseSeed() + 3000000;
    for (int i = 0; i < JobCount(40); ++i) {
        CRandom random(nBase + i);
        CJob job;
        const int nJobs = int(random.Between(1, 12));
        for (int k = 0; k < nJobs; ++k) {
            CJobOptions options;
            options.bSimpleRings = random.Chance(50);
            options.nLimit = random.Chance(50) ? INT32_MAX : (1 << 29);
            const CJob part = MakeRandomJob(random, options);
            job.blocks.insert(job.blocks.end(), part.blocks.begin(), part.blocks.end());
            if (k == 0)
                job.nTolerance = part.nTolerance, job.nOffset = part.nOffset, job.nMinArea = part.nMinArea;
        }
        const int nOperation = int(random.Between(kUnion, kXor));
        const bool bKeyholes = random.Chance(50);
        // The rings, or the error (an offset beyond the plane, say).
        const CRun one = RunShipped(job, nOperation, bKeyholes, 1);
        for (unsigned nParts : {2u, 3u, 7u}) {
            const CRun run = RunShipped(job, nOperation, bKeyholes, nParts);
            EXPECT_EQ(run.strError, one.strError) << "seed " << nBase + i << ", " << nParts << " parts";
            EXPECT_TRUE(run.rings.points == one.rings.points && run.rings.ends == one.rings.ends)
                << "seed " << nBase + i << ": " << nParts << " parts differ from one";
        }
    }
}
#endif

// Rectilinear rings cross only on grid points, so the exact answer is known
// cell by cell: the result must cover each unit cell exactly when the
// documented meaning says so, in both forms, with the exact area.
TEST(MergeDifferentialTest, RectilinearJobsAreExactCellByCell) {
    const int kExtent = 24;
    CTally tally;
    const uint64_t nBase = BaseSeed() + 2000000;
    for (int i = 0; i < JobCount(1000); ++i) {
        const uint64_t nSeed = nBase + i;
        CRandom random(nSeed);
        // The reference is exact on simple rings only.
        const CJob job = MakeRectilinearJob(random, kExtent, kUnderTestIsReference);
        const CJobOracle oracle(job);
        CJobCheck check(nSeed, job);
        for (int nOperation = kUnion; nOperation <= kXor; ++nOperation) {
            for (bool bKeyholes : {false, true}) {
                if (bKeyholes && kUnderTestIsReference) {
                    continue; // its keyholes round; exact only on the separate form
                }
                CRings rings;
                if (!check.Run(job, nOperation, bKeyholes, rings)) {
                    continue;
                }
                int64_t nCells = 0;
                std::string strWrongCell;
                for (int64_t y = -1; y <= kExtent; ++y) {
                    for (int64_t x = -1; x <= kExtent; ++x) {
                        const bool bExpected = oracle.Covers(nOperation, 2 * x + 1, 2 * y + 1);
                        nCells += bExpected ? 1 : 0;
                        const bool bCovered = polygon_check::CoverAt(rings, 2 * x + 1, 2 * y + 1) ==
                                              polygon_check::ECover::Inside;
                        if (bCovered != bExpected && strWrongCell.empty()) {
                            strWrongCell = "cell (" + std::to_string(x) + "," + std::to_string(y) + ") " +
                                           (bExpected ? "not covered" : "covered");
                        }
                    }
                }
                const std::string strWhat =
                    "op " + std::to_string(nOperation) + (bKeyholes ? " keyholed: " : " separate: ");
                if (!strWrongCell.empty()) {
                    check.Fail(strWhat + strWrongCell);
                }
                if (polygon_check::TwiceTotalArea(rings) != 2 * nCells) {
                    check.Fail(strWhat + "twice area " +
                               polygon_check::ToString(polygon_check::TwiceTotalArea(rings)) + ", expected " +
                               std::to_string(2 * nCells));
                }
            }
        }
        tally.Finish(check);
    }
    tally.Print(kUnderTestIsReference ? "rectangles" : "rectilinear self-crossing rings");
    EXPECT_EQ(tally.nFailed, 0);
}

} // namespace
