// Random merge jobs for the differential test, reproducible from a seed.
#pragma once

#include <cstdint>
#include <random>

#include "engine_runner.h"

// Integers from a fixed generator without the library's distributions,
// whose output differs between standard libraries.
class CRandom {
  public:
    explicit CRandom(uint64_t nSeed) : m_engine(nSeed) {}
    int64_t Between(int64_t nLow, int64_t nHigh) {
        const uint64_t nSpan = static_cast<uint64_t>(nHigh - nLow) + 1;
        return nLow + static_cast<int64_t>(nSpan == 0 ? m_engine() : m_engine() % nSpan);
    }
    bool Chance(int nPercent) { return Between(0, 99) < nPercent; }
    double Unit() { return static_cast<double>(m_engine() >> 11) / 9007199254740992.0; }

  private:
    std::mt19937_64 m_engine;
};

struct CJobOptions {
    int64_t nLimit = 1 << 29; // every coordinate and arc point within +-nLimit
    bool bSimpleRings = true; // star-shaped polygons, discs and stadiums only
    bool bArcs = true;        // discs, stadiums, and (not simple) random arcs
    bool bSettings = true;    // random tolerance, offset and minimum area
};

// A few rings in both sets and their holes, all within one box whose size
// ranges from a few units to an eighth of the limit.
CJob MakeRandomJob(CRandom& random, const CJobOptions& options);

// Rings with every edge horizontal or vertical, often crossing themselves,
// within 0..nExtent: every crossing lies on the grid, so the exact answer
// is known cell by cell. bSimple gives rectangles only.
CJob MakeRectilinearJob(CRandom& random, int nExtent, bool bSimple);
