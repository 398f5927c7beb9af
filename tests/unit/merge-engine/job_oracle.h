// The documented meaning of a job, point by point, for jobs of straight
// edges: each ring covers what it winds around a non-zero number of times,
// a set is the union of its rings minus the union of its hole rings.
#pragma once

#include <cstdint>
#include <vector>

#include "engine_runner.h"
#include "polygon_check/rings.h"

class CJobOracle {
  public:
    explicit CJobOracle(const CJob& job);

    // Whether the result of the operation covers the point given in
    // doubled coordinates; the point must not lie on an input edge.
    bool Covers(int nOperation, int64_t x2, int64_t y2) const;

  private:
    bool InRegion(int nRegion, int64_t x2, int64_t y2) const;

    std::vector<polygon_check::CRings> m_rings; // one ring each
    std::vector<int> m_regions;                 // its set word
};
