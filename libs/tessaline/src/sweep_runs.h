// Sweeps split into runs of vertices side by side: each run begins with
// the edges that cross into it from the runs before it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "block_cache.h"
#include "exact.h"
#include "parallel_parts.h"

namespace tessaline {

// For runs of vertices [firsts[k], firsts[k + 1]) whose edges (sorted by
// nFrom, each running from its lower vertex number to its higher) are
// edges[edgeFirsts[k] .. edgeFirsts[k + 1]): the non-vertical edges of the
// runs before run k that reach it (nTo >= firsts[k]), from the lowest where
// its sweep line begins. First each run's edges that leave it (few: they
// cross the line between two runs), then each run gathers its own.
template <class Edge>
std::vector<CArray<uint32_t>> StartingEdges(const CArray<CPoint>& vertices, const CArray<Edge>& edges,
                                            const std::vector<size_t>& firsts,
                                            const std::vector<size_t>& edgeFirsts) {
    const unsigned nParts = unsigned(firsts.size() - 1);
    // On lines of memory of their own: the runs fill them side by side.
    struct alignas(64) CRun {
        CArray<uint32_t> leaving, starting;
    };
    std::vector<CRun> runs(nParts);
    // The last run has no later runs to leave for.
    if (nParts > 1)
        RunParts(nParts - 1, [&](unsigned k) {
            for (size_t e = edgeFirsts[k], nEnd = edgeFirsts[k + 1]; e < nEnd; ++e)
                if (edges[e].nTo >= firsts[k + 1] && vertices[edges[e].nTo].x != vertices[edges[e].nFrom].x)
                    runs[k].leaving.push_back(uint32_t(e));
        });
    RunParts(nParts, [&](unsigned k) {
        CArray<uint32_t>& starting = runs[k].starting;
        for (unsigned j = 0; j < k; ++j)
            for (uint32_t e : runs[j].leaving)
                if (edges[e].nTo >= firsts[k])
                    starting.push_back(e);
        std::sort(starting.begin(), starting.end(), [&](uint32_t e, uint32_t f) {
            return SegmentBelow(vertices[edges[e].nFrom], vertices[edges[e].nTo], vertices[edges[f].nFrom],
                                vertices[edges[f].nTo]);
        });
    });
    std::vector<CArray<uint32_t>> starting(nParts);
    for (unsigned k = 0; k < nParts; ++k)
        starting[k].swap(runs[k].starting);
    return starting;
}

} // namespace tessaline
