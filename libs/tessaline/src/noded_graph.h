// The planar arrangement between the two halves of the engine: the noding
// step (intersections, snap rounding) makes it from the input edges, the
// topology step (windings, result rings) reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_cache.h"
#include "engine_types.h"

namespace tessaline {

// Which region an input ring belongs to: the set word's bits (bit 0 = set B,
// bit 1 = hole), so 0 = A, 1 = B, 2 = hole of A, 3 = hole of B.
enum { kRegionCount = 4 };

// One straight input edge, directed as its ring runs. Input vertices are
// grid points and never move.
struct CInputEdge {
    CPoint a;
    CPoint b;
    uint8_t nRegion; // 0 .. kRegionCount - 1
};

// An edge of the arrangement. Its ends are vertex indices with
// nFrom < nTo, so the edge runs from its sweep-smaller end (smaller x, then
// smaller y) to the larger one. winding[r] is the sum, over the input edges
// of region r laid along it, of +1 for an input edge that ran from -> to and
// -1 for one that ran to -> from; crossing the edge from its right side to
// its left side raises region r's winding number by winding[r].
struct CNodedEdge {
    uint32_t nFrom;
    uint32_t nTo;
    int32_t winding[kRegionCount];
};

// Vertices are distinct grid points sorted by SweepLess. No two edges share
// both ends; edges meet only at their ends; no vertex lies inside an edge;
// no edge has all-zero windings. Edges are sorted by (nFrom, then the
// direction leaving nFrom counter-clockwise from straight down), i.e. the
// edges leaving each vertex rightwards are contiguous and ordered from the
// lowest to the highest.
struct CNodedGraph {
    CArray<CPoint> vertices;
    CArray<CNodedEdge> edges;

    void Clear() {
        vertices.clear();
        edges.clear();
    }
};

} // namespace tessaline
