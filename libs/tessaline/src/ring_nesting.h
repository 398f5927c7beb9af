// For the keyholed form: where a cut can join each hole to its outline,
// from one sweep over the result rings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_cache.h"
#include "engine_types.h"
#include "ring_builder.h"

namespace tessaline {

struct CRingNesting {
    // Per ring: for a hole, the position (index into CResultRings::vertices)
    // of its first vertex in sweep order, and a vertex of its outline or of
    // an earlier hole of the same outline that sees it. The straight cut
    // between them crosses no edge and touches no other vertex.
    CArray<size_t> cutFrom;
    CArray<uint32_t> cutTo; // arrangement vertex index
    // Per hole whose first vertex is also a vertex of the ring directly
    // below it: that ring (cutTo is then the hole's own first vertex, and
    // the hole is joined there without a cut); otherwise none.
    CArray<uint32_t> touching;
};

// Sweeps the ring edges in vertex order. A hole's cut goes to the last
// vertex the sweep passed in the strip above the ring edge directly below
// its first vertex (the edge's helper in a monotone decomposition), which
// sees the whole strip up to the hole.
class CRingNester {
  public:
    // nParts > 0: the steps that can run in parts in that many (0: by the
    // size of the job and the cores); the nesting is the same for every
    // count.
    void Nest(const CArray<CPoint>& vertices, const CResultRings& rings, CRingNesting& nesting,
              unsigned nParts = 0);

  private:
    struct CSweepEdge {
        uint32_t nFrom; // sweep-smaller end
        uint32_t nTo;
        uint32_t nRing;
        uint32_t bInsideAbove;
    };

    CArray<CSweepEdge> m_edges;
    CArray<uint32_t> m_groupStart; // per vertex: start of its group in m_edges
    CArray<uint32_t> m_helpers;    // per edge with the inside above it
    CArray<uint32_t> m_firstOf;    // per ring: position of its sweep-first vertex
    CArray<uint32_t> m_order;      // rings sorted by first vertex
    CArray<uint8_t> m_isEvent;     // per arrangement vertex: on a ring
};

} // namespace tessaline
