/*
 * Splits a job into single rings tagged with their set word, then answers each point query by
 * testing those rings and combining the results by operation.
 */
#include "job_oracle.h"

#include "polygon_check/winding.h"

CJobOracle::CJobOracle(const CJob& job) {
    for (const std::vector<int32_t>& block : job.blocks) {
        std::vector<polygon_check::CPt> ring;
        for (size_t i = 1; i + 1 < block.size();) {
            ring.push_back(polygon_check::CPt{block[i], block[i + 1]});
            // The first vertex has two words, later ones a third for the arc, so vertices start at
            // 1, 3, 6, 9.
            i += i == 1 ? 2 : 3; // straight vertices only
        }
        // Kept apart so that overlapping rings of opposite direction cannot cancel each other's
        // winding.
        polygon_check::CRings rings;
        rings.AddRing(ring);
        m_rings.push_back(rings);
        m_regions.push_back(block[0]);
    }
}

bool CJobOracle::InRegion(int nRegion, int64_t x2, int64_t y2) const {
    for (size_t i = 0; i < m_rings.size(); ++i) {
        if (m_regions[i] == nRegion &&
            polygon_check::CoverAt(m_rings[i], x2, y2) == polygon_check::ECover::Inside) {
            return true;
        }
    }
    return false;
}

bool CJobOracle::Covers(int nOperation, int64_t x2, int64_t y2) const {
    // A hole cuts only its own set.
    const bool bA = InRegion(kSetA, x2, y2) && !InRegion(kHoleA, x2, y2);
    const bool bB = InRegion(kSetB, x2, y2) && !InRegion(kHoleB, x2, y2);
    switch (nOperation) {
    case kUnion:
        return bA || bB;
    case kIntersection:
        return bA && bB;
    case kDifference:
        return bA && !bB;
    default:
        return bA != bB;
    }
}
