#include "winding_sweep.h"

#include <algorithm>

#include "always_inline.h"
#include "exact.h"
#include "gallop_search.h"
#include "parallel_parts.h"
#include "sweep_runs.h"

namespace tessaline {

TESSALINE_ALWAYS_INLINE inline void CWindingSweep::AddWindings(const CNodedGraph& graph, const CNodedEdge& e,
                                                               CWindings& w) {
    if (e.winding[0] != kWideWinding) {
        w += CWindings{e.winding[0], e.winding[1], e.winding[2], e.winding[3]};
        return;
    }
    int32_t wide[kRegionCount] = {0, 0, 0, 0};
    graph.AddWindings(e, wide);
    w += CWindings{wide[0], wide[1], wide[2], wide[3]};
}

namespace {

// Appends to the first nCount entries of list, grown by hand: push_back is
// not always inlined (GCC outlines it once the file uses it elsewhere too),
// and the sweep appends for every edge.
template <class T> TESSALINE_ALWAYS_INLINE inline void Append(CArray<T>& list, size_t& nCount, T value) {
    if (nCount == list.size())
        list.resize(2 * nCount + 16);
    list[nCount++] = value;
}

} // namespace

TESSALINE_ALWAYS_INLINE inline uint32_t CWindingSweep::TakeSlot(CPoint a, CPoint b, CWindings w,
                                                                uint32_t nFloor) {
    if (m_nFreeSlots == 0) {
        m_slotEdges.push_back(CSlotEdge{a, b});
        m_slotWindings.push_back(w);
        m_slotFloors.push_back(nFloor);
        return uint32_t(m_slotEdges.size() - 1);
    }
    const uint32_t nSlot = m_freeSlots[--m_nFreeSlots];
    m_slotEdges[nSlot] = CSlotEdge{a, b};
    m_slotWindings[nSlot] = w;
    m_slotFloors[nSlot] = nFloor;
    return nSlot;
}

namespace {

// Arrangements of this many edges and more are swept on every core.
const size_t kParallelEdgesFrom = size_t(1) << 16;

} // namespace

void CWindingSweep::Run(const CNodedGraph& graph, int nOperation, CArray<uint8_t>& sides,
                        CArray<uint32_t>& under, unsigned nParts) {
    const CArray<CPoint>& vertices = graph.vertices;
    const CArray<CNodedEdge>& edges = graph.edges;
    sides.resize(edges.size());
    under.resize(edges.size());
    if (nParts == 0)
        nParts = PartsFor(edges.size(), kParallelEdgesFrom);
    const uint32_t nVertices = uint32_t(vertices.size());
    if (nParts <= 1 || nVertices == 0) {
        Sweep(graph, nOperation, 0, nVertices, 0, CArray<uint32_t>(), sides, under.data());
        return;
    }
    // Part k sweeps the vertices from firsts[k]; its edges start at
    // edgeFirsts[k] (the edges are sorted by their first vertex).
    std::vector<size_t> firsts(nParts + 1), edgeFirsts(nParts + 1);
    for (unsigned k = 0; k <= nParts; ++k) {
        firsts[k] = size_t(uint64_t(nVertices) * k / nParts);
        edgeFirsts[k] =
            size_t(std::partition_point(edges.begin(), edges.end(),
                                        [&](const CNodedEdge& e) { return e.nFrom < firsts[k]; }) -
                   edges.begin());
    }
    const std::vector<CArray<uint32_t>> starting = StartingEdges(vertices, edges, firsts, edgeFirsts);
    // Each part's sweep on lines of memory of its own.
    struct alignas(64) CPart {
        CWindingSweep sweep;
    };
    std::vector<CPart> parts(nParts);
    RunParts(nParts, [&](unsigned k) {
        parts[k].sweep.Sweep(graph, nOperation, uint32_t(firsts[k]), uint32_t(firsts[k + 1]), edgeFirsts[k],
                             starting[k], sides, under.data());
    });
}

void CWindingSweep::Sweep(const CNodedGraph& graph, int nOperation, uint32_t nFirst, uint32_t nEnd,
                          size_t nEdge, const CArray<uint32_t>& starting, CArray<uint8_t>& sides,
                          uint32_t* pUnder) {
    const CArray<CPoint>& vertices = graph.vertices;
    const CArray<CNodedEdge>& edges = graph.edges;
    m_active.clear();
    m_slotEdges.clear();
    m_slotWindings.clear();
    m_slotFloors.clear();
    m_nFreeSlots = 0;

    // The windings above each starting edge: those of the edges below it
    // and its own, summed from below, where there is none. The swept line
    // runs just right of the vertices swept and just left of the others,
    // crossing over from one side to the other just below the first
    // vertex: a vertical edge into that vertex from below is crossed there.
    // Their sides are the earlier runs' to find, so each one's face above
    // is led down to through the edge itself.
    CWindings winding = {0, 0, 0, 0};
    const CNodedEdge* pRising = nullptr;
    if (nEdge > 0) {
        const CNodedEdge& last = edges[nEdge - 1]; // the straight-up edge comes last at its vertex
        if (last.nTo == nFirst && vertices[last.nFrom].x == vertices[nFirst].x)
            pRising = &last;
    }
    for (uint32_t e : starting) {
        const CPoint a = vertices[edges[e].nFrom], b = vertices[edges[e].nTo];
        if (pRising && Orient(a, b, vertices[nFirst]) <= 0) {
            AddWindings(graph, *pRising, winding);
            pRising = nullptr;
        }
        AddWindings(graph, edges[e], winding);
        m_active.push_back(TakeSlot(a, b, winding, e));
    }
    size_t nHint = 0;
    for (uint32_t v = nFirst; v < nEnd; ++v) {
        const CPoint pt = vertices[v];
        // Active edges strictly below the vertex come first; the ones that
        // end here follow (edges meet only at their ends).
        const auto below = [&](size_t i) {
            const CSlotEdge& e = m_slotEdges[m_active[i]];
            return Orient(e.a, e.b, pt) > 0;
        };
        const size_t nLow = GallopPartitionPoint(m_active.size(), nHint, below);
        size_t nHigh = nLow;
        // Vertices are distinct points: an edge ends here when its end is here.
        while (nHigh < m_active.size() && m_slotEdges[m_active[nHigh]].b == pt) {
            Append(m_freeSlots, m_nFreeSlots, m_active[nHigh]);
            ++nHigh;
        }
        winding = nLow == 0 ? CWindings{0, 0, 0, 0} : m_slotWindings[m_active[nLow - 1]];
        uint32_t nFloor = nLow == 0 ? kNoEdge : m_slotFloors[m_active[nLow - 1]];

        // Edges leaving the vertex, lowest first: each one's right side is
        // what lies above the previous one.
        size_t nEntering = 0;
        bool bRight = IsInside(nOperation, winding);
        for (; nEdge < edges.size() && edges[nEdge].nFrom == v; ++nEdge) {
            const CNodedEdge& edge = edges[nEdge];
            AddWindings(graph, edge, winding);
            const bool bLeft = IsInside(nOperation, winding);
            sides[nEdge] = uint8_t((bRight ? kInsideRight : 0) | (bLeft ? kInsideLeft : 0));
            pUnder[nEdge] = nFloor;
            nFloor = !bLeft ? kNoEdge : bRight ? nFloor : uint32_t(nEdge);
            bRight = bLeft;
            const CPoint to = vertices[edge.nTo];
            if (to.x != pt.x)
                Append(m_entering, nEntering, TakeSlot(pt, to, winding, nFloor));
        }

        // Replace the edges that end here by the ones that start here.
        m_active.Replace(nLow, nHigh - nLow, m_entering.data(), nEntering);
        // The next vertex is most often just above this one.
        nHint = nLow + nEntering;
    }
}

} // namespace tessaline
