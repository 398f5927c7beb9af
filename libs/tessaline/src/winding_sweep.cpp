#include "winding_sweep.h"

#include <algorithm>

#include "exact.h"
#include "gallop_search.h"

namespace tessaline {

bool IsInside(int nOperation, const int32_t* pWinding) {
    // A set covers what its rings wind around and its hole rings do not.
    const bool bA = pWinding[0] != 0 && pWinding[2] == 0;
    const bool bB = pWinding[1] != 0 && pWinding[3] == 0;
    switch (nOperation) {
    case 1:
        return bA || bB;
    case 2:
        return bA && bB;
    case 3:
        return bA && !bB;
    default:
        return bA != bB;
    }
}

uint32_t CWindingSweep::TakeSlot(CPoint a, CPoint b, const int32_t* pWinding) {
    if (m_freeSlots.empty()) {
        m_slotEdges.push_back(CSlotEdge{a, b});
        m_slotWindings.insert(m_slotWindings.end(), pWinding, pWinding + kRegionCount);
        return uint32_t(m_slotEdges.size() - 1);
    }
    const uint32_t nSlot = m_freeSlots.back();
    m_freeSlots.pop_back();
    m_slotEdges[nSlot] = CSlotEdge{a, b};
    std::copy(pWinding, pWinding + kRegionCount, &m_slotWindings[size_t(nSlot) * kRegionCount]);
    return nSlot;
}

void CWindingSweep::Run(const CNodedGraph& graph, int nOperation, std::vector<uint8_t>& sides) {
    const CArray<CPoint>& vertices = graph.vertices;
    const CArray<CNodedEdge>& edges = graph.edges;
    sides.assign(edges.size(), 0);
    m_active.clear();
    m_slotEdges.clear();
    m_slotWindings.clear();
    m_freeSlots.clear();

    size_t nEdge = 0, nHint = 0;
    int32_t winding[kRegionCount];
    for (uint32_t v = 0; v < vertices.size(); ++v) {
        const CPoint pt = vertices[v];
        // Active edges strictly below the vertex come first; the ones that
        // end here follow (edges meet only at their ends).
        const auto below = [&](size_t i) {
            const CSlotEdge& e = m_slotEdges[m_active[i]];
            return Orient(e.a, e.b, pt) > 0;
        };
        const auto itLow =
            m_active.begin() + std::ptrdiff_t(GallopPartitionPoint(m_active.size(), nHint, below));
        auto itHigh = itLow;
        // Vertices are distinct points: an edge ends here when its end is here.
        while (itHigh != m_active.end() && m_slotEdges[*itHigh].b == pt) {
            m_freeSlots.push_back(*itHigh);
            ++itHigh;
        }
        if (itLow == m_active.begin()) {
            std::fill(winding, winding + kRegionCount, 0);
        } else {
            const int32_t* pAbove = &m_slotWindings[size_t(itLow[-1]) * kRegionCount];
            std::copy(pAbove, pAbove + kRegionCount, winding);
        }

        // Edges leaving the vertex, lowest first: each one's right side is
        // what lies above the previous one.
        m_entering.clear();
        bool bRight = IsInside(nOperation, winding);
        for (; nEdge < edges.size() && edges[nEdge].nFrom == v; ++nEdge) {
            const CNodedEdge& edge = edges[nEdge];
            for (int r = 0; r < kRegionCount; ++r) {
                winding[r] += edge.winding[r];
            }
            const bool bLeft = IsInside(nOperation, winding);
            sides[nEdge] = uint8_t((bRight ? kInsideRight : 0) | (bLeft ? kInsideLeft : 0));
            bRight = bLeft;
            const CPoint to = vertices[edge.nTo];
            if (to.x != pt.x)
                m_entering.push_back(TakeSlot(pt, to, winding));
        }

        // Replace the edges that end here by the ones that start here.
        const size_t nLow = static_cast<size_t>(itLow - m_active.begin());
        const size_t nEnding = static_cast<size_t>(itHigh - itLow);
        if (nEnding >= m_entering.size()) {
            std::copy(m_entering.begin(), m_entering.end(), m_active.begin() + nLow);
            m_active.erase(m_active.begin() + nLow + m_entering.size(), m_active.begin() + nLow + nEnding);
        } else {
            std::copy(m_entering.begin(), m_entering.begin() + nEnding, m_active.begin() + nLow);
            m_active.insert(m_active.begin() + nLow + nEnding, m_entering.begin() + nEnding,
                            m_entering.end());
        }
        // The next vertex is most often just above this one.
        nHint = nLow + m_entering.size();
    }
}

} // namespace tessaline
