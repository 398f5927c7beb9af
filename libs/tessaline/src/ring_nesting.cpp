#include "ring_nesting.h"

#include <algorithm>

#include "active_list.h"
#include "exact.h"
#include "gallop_search.h"
#include "parallel_parts.h"
#include "sweep_runs.h"

namespace tessaline {

namespace {

const uint32_t kNone = 0xffffffffu;
// A helper that a run of the sweep leaves to the runs before it.
const uint32_t kDeferred = 0xfffffffeu;

// Rings of this many edges and more are nested on every core.
const size_t kParallelEdgesFrom = size_t(1) << 16;

} // namespace

void CRingNester::Nest(const CArray<CPoint>& vertices, const CResultRings& rings, CRingNesting& nesting,
                       unsigned nParts) {
    const size_t nRings = rings.RingCount();
    const size_t nRingEdges = rings.vertices.size();
    if (nParts == 0)
        nParts = PartsFor(nRingEdges, kParallelEdgesFrom);
    nesting.cutFrom.assign(nRings, 0);
    nesting.cutTo.assign(nRings, kNone);
    nesting.touching.assign(nRings, kNone);

    // The ring edges grouped by their sweep-smaller end (a counting sort),
    // then each group counter-clockwise from straight down. In runs of
    // rings the counting would gain little: an outline round a whole board
    // reaches every vertex, and its run would count in room for all of them.
    CountingSort(
        vertices.size(),
        [&](auto&& emit) {
            for (size_t i = 0; i < nRings; ++i) {
                const size_t nBegin = rings.RingBegin(i), nEnd = rings.RingEnd(i);
                for (size_t k = nBegin; k < nEnd; ++k) {
                    const uint32_t a = rings.vertices[k], b = rings.vertices[k + 1 == nEnd ? nBegin : k + 1];
                    // Vertex indices follow the sweep order; a ring edge
                    // running forwards has the inside on its left, above it.
                    emit(std::min(a, b), CSweepEdge{std::min(a, b), std::max(a, b), static_cast<uint32_t>(i),
                                                    a < b ? 1u : 0u});
                }
            }
        },
        m_groupStart, m_edges);
    const std::vector<size_t> vertexFirsts = RunFirsts(m_groupStart, nParts);
    RunParts(nParts, [&](unsigned j) {
        for (size_t v = vertexFirsts[j], nEnd = vertexFirsts[j + 1]; v < nEnd; ++v)
            if (m_groupStart[v + 1] - m_groupStart[v] > 1)
                std::sort(m_edges.begin() + std::ptrdiff_t(m_groupStart[v]),
                          m_edges.begin() + std::ptrdiff_t(m_groupStart[v + 1]),
                          [&](const CSweepEdge& a, const CSweepEdge& b) {
                              return AngleLess(vertices[v], vertices[a.nTo], vertices[b.nTo]);
                          });
    });
    // Runs of rings holding about equal numbers of edges.
    std::vector<size_t> ringFirsts(nParts + 1, nRings);
    for (unsigned j = 0; j < nParts; ++j)
        ringFirsts[j] =
            size_t(std::upper_bound(rings.ends.begin(), rings.ends.end(), nRingEdges * j / nParts) -
                   rings.ends.begin());
    m_firstOf.resize(nRings);
    RunParts(nParts, [&](unsigned j) {
        for (size_t i = ringFirsts[j], nEnd = ringFirsts[j + 1]; i < nEnd; ++i) {
            const size_t nBegin = rings.RingBegin(i), nRingEnd = rings.RingEnd(i);
            size_t nFirst = nBegin;
            for (size_t k = nBegin; k < nRingEnd; ++k)
                if (rings.vertices[k] < rings.vertices[nFirst])
                    nFirst = k;
            m_firstOf[i] = static_cast<uint32_t>(nFirst);
        }
    });
    m_order.resize(nRings);
    for (size_t i = 0; i < nRings; ++i) {
        m_order[i] = static_cast<uint32_t>(i);
    }
    std::sort(m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) {
        return rings.vertices[m_firstOf[a]] < rings.vertices[m_firstOf[b]];
    });

    // Vertices that carry ring edges, in sweep order. The runs of rings
    // may share a vertex: its flag is set a byte at a time, atomically.
    m_isEvent.resize(vertices.size());
    RunParts(nParts, [&](unsigned j) {
        std::fill(m_isEvent.begin() + std::ptrdiff_t(vertexFirsts[j]),
                  m_isEvent.begin() + std::ptrdiff_t(vertexFirsts[j + 1]), 0);
    });
    RunParts(nParts, [&](unsigned j) {
        for (size_t k = rings.RingBegin(ringFirsts[j]), nEnd = rings.RingBegin(ringFirsts[j + 1]); k < nEnd;
             ++k)
            __atomic_store_n(&m_isEvent[rings.vertices[k]], uint8_t(1), __ATOMIC_RELAXED);
    });
    // A vertical ring edge arriving at vertex u from below (never active in
    // the sweep) comes from the last vertex before u that ring edges leave:
    // no ring vertex lies inside it (vertices of the arrangement that the
    // rings leave out may), and so none between the two in sweep order. It
    // leaves that vertex straight up, the last way round from straight down.
    const auto verticalInto = [&](uint32_t u) {
        if (m_groupStart[u] == 0)
            return kNone;
        const uint32_t e = m_groupStart[u] - 1;
        return m_edges[e].nTo == u && vertices[m_edges[e].nFrom].x == vertices[u].x ? e : kNone;
    };

    // Runs of vertices swept side by side, as the windings are: a run starts
    // with the edges that cross into it, sorted from the lowest. Their
    // helpers are the run's own (the runs before it set them as well); a
    // hole cut to one the run has not set yet waits for the runs before it.
    struct alignas(64) CRun {
        CArray<uint32_t> starting, startingHelpers;          // by edge number
        std::vector<std::pair<uint32_t, uint32_t>> deferred; // (hole, edge below)
    };
    std::vector<CRun> runs(nParts);
    std::vector<size_t> edgeFirsts(nParts + 1);
    for (unsigned k = 0; k <= nParts; ++k)
        edgeFirsts[k] = m_groupStart[vertexFirsts[k]];
    std::vector<CArray<uint32_t>> startingEdges = StartingEdges(vertices, m_edges, vertexFirsts, edgeFirsts);
    const auto startingIndex = [&](const CRun& run, uint32_t e) {
        return size_t(std::lower_bound(run.starting.begin(), run.starting.end(), e) - run.starting.begin());
    };
    m_helpers.assign(m_edges.size(), kNone);
    RunParts(nParts, [&](unsigned k) {
        CRun& run = runs[k];
        const uint32_t nFirst = uint32_t(vertexFirsts[k]), nEndVertex = uint32_t(vertexFirsts[k + 1]);
        run.starting = startingEdges[k];
        CActiveList active;
        for (uint32_t e : startingEdges[k])
            active.push_back(e);
        CArray<uint32_t>().swap(startingEdges[k]);
        CArray<uint32_t> entering;
        std::sort(run.starting.begin(), run.starting.end());
        run.startingHelpers.assign(run.starting.size(), kDeferred);
        // Edges before the run's own were swept into it.
        const size_t nOwnFirst = edgeFirsts[k];
        const auto helper = [&](uint32_t e) -> uint32_t& {
            return e >= nOwnFirst ? m_helpers[e] : run.startingHelpers[startingIndex(run, e)];
        };
        size_t nEdge = nOwnFirst, nHint = 0;
        size_t nOrder =
            size_t(std::partition_point(m_order.begin(), m_order.end(),
                                        [&](uint32_t r) { return rings.vertices[m_firstOf[r]] < nFirst; }) -
                   m_order.begin());
        for (uint32_t u = nFirst; u < nEndVertex; ++u) {
            if (!m_isEvent[u]) {
                continue;
            }
            const CPoint pt = vertices[u];
            const auto below = [&](size_t i) {
                const CSweepEdge& e = m_edges[active[i]];
                return Orient(vertices[e.nFrom], vertices[e.nTo], pt) > 0;
            };
            const size_t nLow = GallopPartitionPoint(active.size(), nHint, below);
            size_t nEnding = 0;
            while (nLow + nEnding < active.size() && m_edges[active[nLow + nEnding]].nTo == u) {
                ++nEnding;
            }
            const uint32_t nBelow = nLow > 0 ? active[nLow - 1] : kNone;
            // A vertical edge arriving from below, else the lowest edge that
            // ends here, bounds the face below this vertex: a hole starting
            // here touches its ring at this vertex.
            const uint32_t nVerticalInto = verticalInto(u);
            const uint32_t nEndingLow = nVerticalInto != kNone ? nVerticalInto
                                        : nEnding > 0          ? active[nLow]
                                                               : kNone;

            entering.clear();
            for (; nEdge < m_edges.size() && m_edges[nEdge].nFrom == u; ++nEdge) {
                if (vertices[m_edges[nEdge].nTo].x != pt.x) {
                    entering.push_back(static_cast<uint32_t>(nEdge));
                }
            }
            // The edges that end here make room for those that start here.
            active.Replace(nLow, nEnding, entering.data(), entering.size());
            nHint = nLow + entering.size();

            // Rings that start here: a hole is cut to the helper of the
            // first ring edge below its lower edge.
            for (; nOrder < nRings && rings.vertices[m_firstOf[m_order[nOrder]]] == u; ++nOrder) {
                const uint32_t nRing = m_order[nOrder];
                if (!rings.holes[nRing]) {
                    continue;
                }
                size_t j = nLow;
                while (j < nLow + entering.size() && m_edges[active[j]].nRing != nRing) {
                    ++j;
                }
                const uint32_t f = j > 0 ? active[j - 1] : kNone;
                if (f == kNone || !m_edges[f].bInsideAbove) {
                    // Cannot happen for a valid arrangement: no cut.
                    continue;
                }
                const uint32_t nOther = m_edges[f].nRing;
                nesting.cutFrom[nRing] = m_firstOf[nRing];
                if (m_edges[f].nFrom == u) {
                    // The ring below starts here too: the hole touches it.
                    nesting.cutTo[nRing] = u;
                    nesting.touching[nRing] = nOther;
                } else if (nEndingLow != kNone) {
                    // A ring of the same face ends here: a cut to the helper
                    // could run along that ring's edge, so the hole is joined
                    // here.
                    nesting.cutTo[nRing] = u;
                    nesting.touching[nRing] = m_edges[nEndingLow].nRing;
                } else if (helper(f) != kDeferred) {
                    nesting.cutTo[nRing] = helper(f);
                } else {
                    run.deferred.push_back({nRing, f});
                }
            }

            // This vertex is now the last one seen above the edge below it
            // and above the edges that leave it.
            if (nBelow != kNone && m_edges[nBelow].bInsideAbove) {
                helper(nBelow) = u;
            }
            for (uint32_t e : entering) {
                if (m_edges[e].bInsideAbove) {
                    m_helpers[e] = u;
                }
            }
        }
    });
    // A waiting hole's helper is the one its edge had where the run began:
    // the last run before that set it, else the edge's own run.
    for (unsigned k = 1; k < nParts; ++k) {
        for (const std::pair<uint32_t, uint32_t>& d : runs[k].deferred) {
            uint32_t nHelper = kDeferred;
            for (unsigned j = k; nHelper == kDeferred && j-- > 0;) {
                nHelper = d.second >= edgeFirsts[j]
                              ? m_helpers[d.second]
                              : runs[j].startingHelpers[startingIndex(runs[j], d.second)];
            }
            nesting.cutTo[d.first] = nHelper;
        }
    }
}

} // namespace tessaline
