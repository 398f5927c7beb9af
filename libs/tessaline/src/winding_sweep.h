// The first half of the topology step: which side of every arrangement edge
// lies inside the result.
#pragma once

#include <cstdint>
#include <vector>

#include "active_list.h"
#include "block_cache.h"
#include "noded_graph.h"

namespace tessaline {

// What an edge separates: bit 0 set when the result's inside lies on the
// edge's right (below it, as edges run from their sweep-smaller end), bit 1
// when it lies on its left (above). Result edges have exactly one bit.
enum : uint8_t { kInsideRight = 1, kInsideLeft = 2 };

const uint32_t kNoEdge = 0xffffffffu;

// Operation codes of the merge: 1 A or B, 2 A and B, 3 A minus B, 4 A xor B.
// winding: the four regions' windings, an array or anything indexed like
// one. Inline: the sweep asks it for every edge.
template <class Windings> inline bool IsInside(int nOperation, const Windings& winding) {
    // A set covers what its rings wind around and its hole rings do not.
    const bool bA = winding[0] != 0 && winding[2] == 0;
    const bool bB = winding[1] != 0 && winding[3] == 0;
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

// Sweeps the arrangement's vertices in order, carrying the winding numbers
// of the four regions from the edge below each vertex upwards through the
// edges that leave it. sides[e] gets the bits above for edge e.
//
// under[e], for the holes' outlines, leads down from the face just below
// the start of edge e: where that face is inside, to the result edge that
// bounds it from below (the inside above that edge only); where it is
// outside, to kNoEdge or to an edge that is no such result edge. Where a
// run of vertices begins, it may also lead to an edge with the inside on
// both sides, whose face below is part of the same inside: that edge's own
// under leads on.
//
// nParts > 0 sweeps runs of vertices side by side in that many parts (0: by
// the size of the arrangement and the cores), each starting from the edges
// that cross the line where it begins, with the windings summed up from
// below; the sides are the same for every count.
class CWindingSweep {
  public:
    void Run(const CNodedGraph& graph, int nOperation, CArray<uint8_t>& sides, CArray<uint32_t>& under,
             unsigned nParts = 0);

  private:
    // Sweeps vertices [nFirst, nEnd), whose edges start at nEdge, with the
    // edges in starting crossing the line before nFirst, lowest first.
    void Sweep(const CNodedGraph& graph, int nOperation, uint32_t nFirst, uint32_t nEnd, size_t nEdge,
               const CArray<uint32_t>& starting, CArray<uint8_t>& sides, uint32_t* pUnder);
    // The windings of the four regions, in one register: kept in an array,
    // each edge's four windings were stored one at a time and the slot's
    // copy then read them at once, which the processor cannot forward
    // from the stores (the sweep ran 7 % slower so).
    typedef int32_t CWindings __attribute__((vector_size(16)));
    static void AddWindings(const CNodedGraph& graph, const CNodedEdge& e, CWindings& w);

    // A slot holding an edge's ends, the windings above it and the under
    // link of the face above it: a free one, else a new one.
    uint32_t TakeSlot(CPoint a, CPoint b, CWindings w, uint32_t nFloor);

    // The edges crossing the sweep line live in slots reused as edges end,
    // and the active list holds slot numbers: the search for a vertex's
    // place reads the slots, a few kilobytes, instead of an edge and two
    // vertices scattered over the arrangement for every comparison.
    struct CSlotEdge {
        CPoint a; // sweep-smaller end
        CPoint b;
    };
    CActiveList m_active;             // slots of the non-vertical edges crossing the sweep line, lowest first
    CArray<uint32_t> m_entering;      // slots of the edges leaving the vertex, in its first entries
    CArray<CSlotEdge> m_slotEdges;    // by slot: its edge's ends
    CArray<CWindings> m_slotWindings; // by slot: the windings above its edge
    CArray<uint32_t> m_slotFloors;    // by slot: under for an edge that starts just above its edge
    CArray<uint32_t> m_freeSlots;     // slots of the edges that have ended, the first m_nFreeSlots
    size_t m_nFreeSlots = 0;
};

} // namespace tessaline
