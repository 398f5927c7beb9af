// The noding step of the engine: input edges in, planar arrangement out.
#pragma once

#include <cstddef>
#include <vector>

#include "noded_graph.h"

namespace tessaline {

// Makes the arrangement of the edges (see noded_graph.h). A crossing that
// falls between grid points is rounded to the nearest grid point (halves
// upwards); the unit square of the points that round there is its hot
// pixel. An edge that passes through a hot pixel off its centre is bent
// through the centre of every pixel it meets (those of input vertices and
// crossings), which makes those pixels hot in turn. Edges are split where
// such a point lies exactly on them. Input vertices never move, every
// output vertex is an input vertex or a crossing (rounded), and coincident
// pieces are merged with their windings summed; a ring without crossings
// between grid points comes back as it is. The output depends only on the
// input, not on its order.
void NodeEdges(const std::vector<CInputEdge>& edges, CNodedGraph& graph);
// The same for the edges of several lists, taken as if joined in order,
// freeing them once they are read, so that a large input and its
// arrangement are not held at once; nParts as below.
void NodeEdges(std::vector<CArray<CInputEdge>>&& lists, CNodedGraph& graph, unsigned nParts);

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
// nParts > 0 splits the steps that run in parallel into that many parts
// whatever the job's size (0: by the size and the cores); the arrangement
// is the same for every count.
void NodeEdges(const std::vector<CInputEdge>& edges, CNodedGraph& graph, CNodingStats* pStats, bool bCheck,
               unsigned nParts = 0);

} // namespace tessaline
