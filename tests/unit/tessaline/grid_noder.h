// A slow, exact noder for test inputs whose crossings all fall on grid
// points: enough to test the topology step on its own.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "exact.h"
#include "noded_graph.h"

namespace tessaline {

// False when two edges cross between grid points.
inline bool NodeOnGrid(const std::vector<CInputEdge>& input, CNodedGraph& graph) {
    // Nothing is added to the graph until all pairs have passed, so a false return leaves it
    // cleared.
    graph.Clear();
    std::vector<CPoint> points;
    for (const CInputEdge& e : input) {
        points.push_back(e.a);
        points.push_back(e.b);
    }
    for (size_t i = 0; i < input.size(); ++i) {
        for (size_t j = i + 1; j < input.size(); ++j) {
            const CPoint a = input[i].a, b = input[i].b, c = input[j].a, d = input[j].b;
            // Solves a + (t/den)(b - a) = c + (u/den)(d - c) by cross products. Differences are
            // widened to 64 bits before subtracting, and products need 128 bits at full coordinate
            // range.
            const Int128 den = Int128(int64_t(b.x) - a.x) * (int64_t(d.y) - c.y) -
                               Int128(int64_t(b.y) - a.y) * (int64_t(d.x) - c.x);
            if (den == 0) {
                continue; // parallel: overlaps are split at the end points
            }
            Int128 t = Int128(int64_t(c.x) - a.x) * (int64_t(d.y) - c.y) -
                       Int128(int64_t(c.y) - a.y) * (int64_t(d.x) - c.x);
            Int128 u = Int128(int64_t(c.x) - a.x) * (int64_t(b.y) - a.y) -
                       Int128(int64_t(c.y) - a.y) * (int64_t(b.x) - a.x);
            Int128 n = den;
            // A positive denominator lets the range test below compare against 0..n without
            // dividing. Touching ends count as crossings.
            if (n < 0) {
                n = -n;
                t = -t;
                u = -u;
            }
            if (t < 0 || t > n || u < 0 || u > n) {
                continue;
            }
            const Int128 nx = Int128(a.x) * n + t * (int64_t(b.x) - a.x);
            const Int128 ny = Int128(a.y) * n + t * (int64_t(b.y) - a.y);
            // Diagonals (0,0)-(4,4) and (0,4)-(4,0) give n = 32, t = 16, nx = 64, hence x = 2.
            // With side 1 instead, n = 2 and nx = 1, so the crossing is off the grid.
            if (nx % n != 0 || ny % n != 0) {
                return false;
            }
            points.push_back(CPoint{int32_t(nx / n), int32_t(ny / n)});
        }
    }
    // After sorting and removing duplicates, an index stands for one point, and rising indices
    // follow the sweep order. The splitting below relies on this to find neighbours along an edge.
    std::sort(points.begin(), points.end(), SweepLess);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::map<std::pair<uint32_t, uint32_t>, std::array<int32_t, kRegionCount>> windings;
    std::vector<uint32_t> on;
    for (const CInputEdge& e : input) {
        if (e.a == e.b) {
            continue;
        }
        on.clear();
        for (uint32_t k = 0; k < points.size(); ++k) {
            const CPoint p = points[k];
            // Picks the points on the closed segment. Since end points of all edges are
            // candidates, (0,0)-(4,0) and (2,0)-(6,0) both get a piece from 2 to 4.
            if (Orient(e.a, e.b, p) == 0 && std::min(e.a.x, e.b.x) <= p.x && p.x <= std::max(e.a.x, e.b.x) &&
                std::min(e.a.y, e.b.y) <= p.y && p.y <= std::max(e.a.y, e.b.y)) {
                on.push_back(k);
            }
        }
        // Pieces are keyed from lower to higher index, so an edge running against the sweep counts
        // negative and opposite edges cancel.
        const int nSign = SweepLess(e.a, e.b) ? 1 : -1;
        for (size_t k = 0; k + 1 < on.size(); ++k) {
            auto& w = windings[{on[k], on[k + 1]}];
            w[e.nRegion] += nSign;
        }
    }
    // Here -1 means unused and 0 only marks a point as needed; the next loop replaces the marks
    // with final vertex numbers, keeping sweep order.
    std::vector<int32_t> renumber(points.size(), -1);
    for (const auto& entry : windings) {
        if (entry.second != std::array<int32_t, kRegionCount>{}) {
            renumber[entry.first.first] = 0;
            renumber[entry.first.second] = 0;
        }
    }
    for (size_t k = 0; k < points.size(); ++k) {
        if (renumber[k] >= 0) {
            renumber[k] = int32_t(graph.vertices.size());
            graph.vertices.push_back(points[k]);
        }
    }
    for (const auto& entry : windings) {
        if (entry.second != std::array<int32_t, kRegionCount>{}) {
            CNodedEdge edge{
                uint32_t(renumber[entry.first.first]), uint32_t(renumber[entry.first.second]), {}};
            graph.SetWindings(edge, entry.second.data());
            graph.edges.push_back(edge);
        }
    }
    const CArray<CPoint>& v = graph.vertices;
    // Only edges are reordered, grouped by start vertex and then by angle, so the vertex numbers
    // they hold stay valid.
    std::sort(graph.edges.begin(), graph.edges.end(), [&](const CNodedEdge& a, const CNodedEdge& b) {
        if (a.nFrom != b.nFrom) {
            return a.nFrom < b.nFrom;
        }
        return AngleLess(v[a.nFrom], v[a.nTo], v[b.nTo]);
    });
    return true;
}

} // namespace tessaline
