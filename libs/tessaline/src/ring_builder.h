// The second step of the topology: result edges linked into rings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_cache.h"
#include "noded_graph.h"

namespace tessaline {

// Rings of a result as indices into the arrangement's vertices, back to
// back. Every ring is simple (no vertex twice), has non-zero area and
// keeps the result's inside on its left: outlines run counter-clockwise,
// holes clockwise. Rings may touch each other at vertices, never cross.
struct CResultRings {
    CArray<uint32_t> vertices;
    CArray<size_t> ends;   // ring i is vertices[ends[i-1] .. ends[i])
    CArray<uint8_t> holes; // 1 for a clockwise ring
    // Per ring: for a hole the outline that directly contains it, for an
    // outline itself.
    CArray<uint32_t> outlines;

    size_t RingCount() const { return ends.size(); }
    size_t RingBegin(size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
    size_t RingEnd(size_t i) const { return ends[i]; }
    void Clear() {
        vertices.clear();
        ends.clear();
        holes.clear();
        outlines.clear();
    }
};

// Links the edges that separate inside from outside (sides from
// CWindingSweep) into rings. At a vertex, an edge that arrives is followed
// by the first result edge clockwise from it, so each ring bounds one inside
// corner there; a ring that comes back to a vertex it already passed is
// split there, so touching rings stay separate rings. Vertices in the
// middle of a straight run are left out unless another ring touches there.
// A hole's outline is found from the edge it starts with, its lower one at
// its first vertex: under (from CWindingSweep) leads from the inside below
// that edge to a ring edge bounding the same inside from below, an
// outline's, or a hole's that starts earlier, whose own outline it is.
// nParts > 0 links the edges in that many parts side by side (0: by the
// size of the job and the cores); the rings are the same for every count.
class CRingBuilder {
  public:
    void Build(const CNodedGraph& graph, const CArray<uint8_t>& sides, const CArray<uint32_t>& under,
               CResultRings& rings, unsigned nParts = 0);

  private:
    struct CPathWalk;
    void WalkCycle(const CNodedGraph& graph, const CArray<uint8_t>& sides, uint32_t e0, CPathWalk& walk,
                   CResultRings& rings);
    void EmitLoop(const CNodedGraph& graph, const CArray<uint8_t>& sides, size_t nAt, uint32_t nClosing,
                  CPathWalk& walk, CResultRings& rings);
    // Sets rings.outlines from the walks' first edges and ring numbers.
    void FindOutlines(const CArray<uint8_t>& sides, const CArray<uint32_t>& under,
                      const std::vector<uint32_t>& numberFirsts, const std::vector<size_t>& ringFirsts,
                      CResultRings& rings) const;

    CArray<uint32_t> m_starts; // per vertex: first slot of its result edges
    CArray<uint32_t> m_slots;  // result edges round each vertex, counter-clockwise
    CArray<uint32_t> m_next;   // per result edge: the link to the result edge that follows it
    // Per result edge: the number its walk gave its ring (a walk's numbers
    // begin at its own first), all ones for a loop without area.
    CArray<uint32_t> m_ringNumbers;
    // Per ring: for a hole, its lower edge at its first vertex.
    CArray<uint32_t> m_firstEdges;
};

} // namespace tessaline
