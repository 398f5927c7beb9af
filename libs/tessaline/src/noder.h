// The noding step of the engine: input edges in, planar arrangement out.
#pragma once

#include <cstddef>
#include <vector>

#include "noded_graph.h"

namespace tessaline {

// Makes the arrangement of the edges (see noded_graph.h). Crossings that
// fall between grid points are snap-rounded: every point that an input
// vertex or a rounded crossing rounds to is a hot pixel, and every edge
// that passes through a hot pixel is bent through its centre. Input
// vertices never move, every output vertex is an input vertex or the
// rounding of a crossing, and coincident pieces are merged with their
// windings summed. The output depends only on the input.
void NodeEdges(const std::vector<CInputEdge>& edges, CNodedGraph& graph);

// What one run did, for tests and benchmarks.
struct CNodingStats {
    size_t nSegments = 0;     // input edges of non-zero length
    size_t nHotCrossings = 0; // distinct pixels of crossings between grid points
    size_t nBentSegments = 0; // segments bent through a pixel off their line
    int nRepairRounds = 0;    // snappings again after the check found a defect
};

// bCheck: test the finished arrangement as a fresh input for edges that
// cross or a vertex inside an edge, and snap again around anything found.
// Snap rounding leaves neither, so the check (which costs about as much as
// finding the crossings) is a second opinion for tests and debugging.
void NodeEdges(const std::vector<CInputEdge>& edges, CNodedGraph& graph, CNodingStats* pStats, bool bCheck);

} // namespace tessaline
