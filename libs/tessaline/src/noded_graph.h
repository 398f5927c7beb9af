// The planar arrangement between the two halves of the engine: the noding
// step (intersections, snap rounding) makes it from the input edges, the
// topology step (windings, result rings) reads it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_cache.h"
#include "engine_types.h"

namespace tessaline {

// Which region an input ring belongs to: the set word's bits (bit 0 = set B,
// bit 1 = hole), so 0 = A, 1 = B, 2 = hole of A, 3 = hole of B. The loops
// over the regions are unrolled by a pragma: at -O2 GCC keeps them as
// loops, and the steps that run them for every edge ran up to 15 % slower.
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
// smaller y) to the larger one. Its winding of region r is the sum, over
// the input edges of region r laid along it, of +1 for an input edge that
// ran from -> to and -1 for one that ran to -> from; crossing the edge from
// its right side to its left side raises region r's winding number by it.
// The windings are a byte each (an edge is the arrangement's biggest array,
// read by every later step), unless one of them is beyond a byte: then
// winding[0] is kWideWinding and the four are in CNodedGraph::wide.
struct CNodedEdge {
    uint32_t nFrom;
    uint32_t nTo;
    int8_t winding[kRegionCount];
};

const int8_t kWideWinding = -128;

// The windings of an edge that are beyond bytes.
struct CWideWinding {
    uint32_t nFrom;
    uint32_t nTo;
    int32_t winding[kRegionCount];
};

// Sets the windings of edge e in its bytes and returns true, or, when one
// is beyond a byte, marks it kWideWinding and returns false.
inline bool SetByteWindings(CNodedEdge& e, const int32_t* pWinding) {
#pragma GCC unroll 4
    for (int r = 0; r < kRegionCount; ++r)
        if (pWinding[r] <= kWideWinding || pWinding[r] > 127) {
            e.winding[0] = kWideWinding;
            return false;
        }
#pragma GCC unroll 4
    for (int r = 0; r < kRegionCount; ++r)
        e.winding[r] = int8_t(pWinding[r]);
    return true;
}

// Vertices are distinct grid points sorted by SweepLess. No two edges share
// both ends; edges meet only at their ends; no vertex lies inside an edge;
// no edge has all-zero windings. Edges are sorted by (nFrom, then the
// direction leaving nFrom counter-clockwise from straight down), i.e. the
// edges leaving each vertex rightwards are contiguous and ordered from the
// lowest to the highest.
struct CNodedGraph {
    CArray<CPoint> vertices;
    CArray<CNodedEdge> edges;
    // The edges with windings beyond bytes, sorted by (nFrom, nTo).
    std::vector<CWideWinding> wide;

    void Clear() {
        vertices.clear();
        edges.clear();
        wide.clear();
    }

    // Adds nSign times the windings of edge e to pWinding.
    void AddWindings(const CNodedEdge& e, int32_t* pWinding, int32_t nSign = 1) const {
        if (e.winding[0] != kWideWinding) {
#pragma GCC unroll 4
            for (int r = 0; r < kRegionCount; ++r)
                pWinding[r] += nSign * e.winding[r];
            return;
        }
        const int32_t* pWide = Wide(e).winding;
#pragma GCC unroll 4
        for (int r = 0; r < kRegionCount; ++r)
            pWinding[r] += nSign * pWide[r];
    }
    int32_t Winding(const CNodedEdge& e, int r) const {
        return e.winding[0] != kWideWinding ? e.winding[r] : Wide(e).winding[r];
    }
    // Sets the windings of edge e (its ends set), listing them in wide if
    // they are beyond bytes: edges must be set in the order of their ends.
    void SetWindings(CNodedEdge& e, const int32_t* pWinding) {
        if (!SetByteWindings(e, pWinding))
            wide.push_back(WideWinding(e, pWinding));
    }
    static CWideWinding WideWinding(const CNodedEdge& e, const int32_t* pWinding) {
        CWideWinding w{e.nFrom, e.nTo, {}};
        std::copy(pWinding, pWinding + kRegionCount, w.winding);
        return w;
    }

  private:
    const CWideWinding& Wide(const CNodedEdge& e) const {
        return *std::lower_bound(wide.begin(), wide.end(), e, [](const CWideWinding& w, const CNodedEdge& f) {
            return w.nFrom < f.nFrom || (w.nFrom == f.nFrom && w.nTo < f.nTo);
        });
    }
};

} // namespace tessaline
