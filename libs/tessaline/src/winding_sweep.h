// The first half of the topology step: which side of every arrangement edge
// lies inside the result.
#pragma once

#include <cstdint>
#include <vector>

#include "block_cache.h"
#include "noded_graph.h"

namespace tessaline {

// What an edge separates: bit 0 set when the result's inside lies on the
// edge's right (below it, as edges run from their sweep-smaller end), bit 1
// when it lies on its left (above). Result edges have exactly one bit.
enum : uint8_t { kInsideRight = 1, kInsideLeft = 2 };

// Operation codes of the merge: 1 A or B, 2 A and B, 3 A minus B, 4 A xor B.
bool IsInside(int nOperation, const int32_t* pWinding);

// Sweeps the arrangement's vertices in order, carrying the winding numbers
// of the four regions from the edge below each vertex upwards through the
// edges that leave it. sides[e] gets the bits above for edge e.
class CWindingSweep {
  public:
    void Run(const CNodedGraph& graph, int nOperation, std::vector<uint8_t>& sides);

  private:
    // A slot holding pWinding: a free one, else a new one.
    uint32_t TakeSlot(const int32_t* pWinding);

    CArray<uint32_t> m_active;   // non-vertical edges crossing the sweep line, lowest first
    CArray<uint32_t> m_entering; // edges leaving the current vertex, to insert
    // The windings above the active edges, in slots reused as edges end:
    // four windings for each edge crossing the sweep line and a slot number
    // for every edge. Four windings for every edge would be 16 bytes an edge
    // written once and read once, most of them fresh pages.
    CArray<uint32_t> m_slotOf;      // by edge: its slot while it is active
    CArray<int32_t> m_slotWindings; // kRegionCount windings for each slot
    CArray<uint32_t> m_freeSlots;   // slots of the edges that have ended
};

} // namespace tessaline
