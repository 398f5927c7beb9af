#include "ring_builder.h"

#include <algorithm>

#include "exact.h"
#include "parallel_parts.h"
#include "winding_sweep.h"

namespace tessaline {

namespace {

const uint32_t kNone = 0xffffffffu;
// On a vertex number: more than two result edges meet there.
const uint32_t kBranch = 0x80000000u;
// A link: the result edge that follows, whether that edge's head is its
// nTo, and whether more than two result edges meet at the linked edge's
// own head; all ones once the walk has passed it.
const uint32_t kLinkHeadIsTo = 0x80000000u, kLinkBranch = 0x40000000u, kLinkEdge = 0x3fffffffu;
const uint32_t kWalked = 0xffffffffu;

// Arrangements of this many edges and more link their rings on every core.
const size_t kParallelEdgesFrom = size_t(1) << 16;

bool IsResult(uint8_t nSides) {
    return nSides == kInsideRight || nSides == kInsideLeft;
}

} // namespace

void CRingBuilder::Build(const CNodedGraph& graph, const std::vector<uint8_t>& sides, CResultRings& rings,
                         unsigned nParts) {
    const CArray<CPoint>& vertices = graph.vertices;
    const CArray<CNodedEdge>& edges = graph.edges;
    const size_t nVertices = vertices.size();
    if (nParts == 0)
        nParts = PartsFor(edges.size(), kParallelEdgesFrom);
    // A link holds an edge number in 30 bits (24 GiB of edges).
    if (edges.size() > kLinkEdge)
        throw CMergeError("the arrangement has too many edges to link");

    // Result edges round each vertex, in runs of edges side by side. Filled
    // in edge order, a vertex first gets the edges arriving from the left
    // and then those leaving it, which are already in counter-clockwise
    // order. An edge runs from its lower vertex number to its higher.
    const auto window = [&](size_t nBegin, size_t nEnd) {
        uint32_t nLow = UINT32_MAX, nHigh = 0;
        for (size_t e = nBegin; e < nEnd; ++e)
            if (IsResult(sides[e])) {
                nLow = std::min(nLow, edges[e].nFrom);
                nHigh = std::max(nHigh, edges[e].nTo);
            }
        return nLow <= nHigh ? std::pair<size_t, size_t>(nLow, size_t(nHigh) + 1)
                             : std::pair<size_t, size_t>(0, 0);
    };
    CountingSortInParts(
        nVertices, edges.size(), nParts, window,
        [&](size_t nBegin, size_t nEnd, auto&& emit) {
            for (size_t e = nBegin; e < nEnd; ++e)
                if (IsResult(sides[e])) {
                    emit(edges[e].nFrom, uint32_t(e));
                    emit(edges[e].nTo, uint32_t(e));
                }
        },
        m_starts, m_slots);
    // Ring direction: inside on the left.
    const auto tail = [&](uint32_t e) { return sides[e] == kInsideLeft ? edges[e].nFrom : edges[e].nTo; };
    const auto head = [&](uint32_t e) { return sides[e] == kInsideLeft ? edges[e].nTo : edges[e].nFrom; };
    const auto other = [&](uint32_t e, uint32_t v) {
        return edges[e].nFrom == v ? edges[e].nTo : edges[e].nFrom;
    };

    // Runs of vertices side by side, each with its own edges' slots; a
    // result edge arrives at one vertex only, which links it.
    m_next.resize(edges.size());
    const std::vector<size_t> firsts = RunFirsts(m_starts, nParts);
    RunParts(nParts, [&](unsigned k) {
        for (uint32_t v = uint32_t(firsts[k]), nEnd = uint32_t(firsts[k + 1]); v < nEnd; ++v) {
            uint32_t* pFirst = m_slots.data() + m_starts[v];
            uint32_t* pLast = m_slots.data() + m_starts[v + 1];
            const size_t nCount = static_cast<size_t>(pLast - pFirst);
            if (nCount > 2) {
                const CPoint o = vertices[v];
                std::sort(pFirst, pLast, [&](uint32_t a, uint32_t b) {
                    return AngleLess(o, vertices[other(a, v)], vertices[other(b, v)]);
                });
            }
            // An edge arriving here goes on with the next result edge
            // clockwise.
            for (size_t i = 0; i < nCount; ++i) {
                if (head(pFirst[i]) == v) {
                    const uint32_t f = pFirst[(i + nCount - 1) % nCount];
                    m_next[pFirst[i]] =
                        f | (sides[f] == kInsideLeft ? kLinkHeadIsTo : 0) | (nCount > 2 ? kLinkBranch : 0);
                }
            }
        }
    });

    // Walk the rings; a vertex met again closes a loop of its own.
    rings.Clear();
    // Every ring vertex ends one result edge: room for them at once, as a
    // list grown step by step is copied on the way. The slots have done
    // their work: their memory is the rings'.
    const size_t nResultEdges = m_slots.size() / 2;
    CArray<uint32_t>().swap(m_slots);
    rings.vertices.reserve(nResultEdges);
    // The path holds vertex numbers with kBranch where a ring can pass
    // twice, and only those are looked up on the way: a walk round a board
    // then reads a link and an edge for each step. The links tell all the
    // walk needs of the vertices, so the starts' memory holds the path's
    // places.
    m_pathIndex.swap(m_starts);
    m_pathIndex.assign(nVertices, kNone);
    const auto unmark = [&](uint32_t v) {
        if (v & kBranch) {
            m_pathIndex[v & ~kBranch] = kNone;
        }
    };
    for (uint32_t e0 = 0; e0 < edges.size(); ++e0) {
        if (!IsResult(sides[e0]) || m_next[e0] == kWalked) {
            continue;
        }
        // The start gets its flag from the edges that come back to it.
        m_path.clear();
        const uint32_t nStart = tail(e0);
        m_path.push_back(nStart);
        uint32_t e = e0, nHead = head(e0);
        do {
            const uint32_t nLink = m_next[e];
            if (nLink == kWalked) {
                break;
            }
            m_next[e] = kWalked;
            const uint32_t h = nHead | (nLink & kLinkBranch ? kBranch : 0);
            const uint32_t nAt = (h & ~kBranch) == nStart ? 0
                                 : (h & kBranch)          ? m_pathIndex[h & ~kBranch]
                                                          : kNone;
            if (nAt == 0) {
                m_path[0] = h;
            }
            if (nAt != kNone) {
                EmitLoop(graph, m_path.data() + nAt, m_path.data() + m_path.size(), rings);
                for (size_t k = size_t(nAt) + 1; k < m_path.size(); ++k) {
                    unmark(m_path[k]);
                }
                m_path.resize(size_t(nAt) + 1);
            } else {
                if (h & kBranch) {
                    m_pathIndex[h & ~kBranch] = static_cast<uint32_t>(m_path.size());
                }
                m_path.push_back(h);
            }
            e = nLink & kLinkEdge;
            nHead = nLink & kLinkHeadIsTo ? edges[e].nTo : edges[e].nFrom;
        } while (e != e0);
        for (uint32_t v : m_path) {
            unmark(v);
        }
    }
}

void CRingBuilder::EmitLoop(const CNodedGraph& graph, const uint32_t* pFirst, const uint32_t* pLast,
                            CResultRings& rings) {
    const CArray<CPoint>& vertices = graph.vertices;
    const size_t nBegin = rings.vertices.size();
    // A vertex where only this ring passes and that lies on the straight way
    // between its neighbours adds nothing; where other rings touch, it stays
    // so that no edge runs through another ring's vertex. The ring's
    // vertices keep their kBranch flags until it is done.
    const auto straight = [&](uint32_t a, uint32_t b, uint32_t c) {
        return !(b & kBranch) && Orient(vertices[a & ~kBranch], vertices[b], vertices[c & ~kBranch]) == 0;
    };
    for (const uint32_t* p = pFirst; p != pLast; ++p) {
        while (rings.vertices.size() >= nBegin + 2 &&
               straight(rings.vertices[rings.vertices.size() - 2], rings.vertices.back(), *p)) {
            rings.vertices.pop_back();
        }
        rings.vertices.push_back(*p);
    }
    // Across the seam, from either side.
    bool bChanged = true;
    while (bChanged && rings.vertices.size() >= nBegin + 3) {
        bChanged = false;
        const size_t nLast = rings.vertices.size() - 1;
        if (straight(rings.vertices[nLast - 1], rings.vertices[nLast], rings.vertices[nBegin])) {
            rings.vertices.pop_back();
            bChanged = true;
        } else if (straight(rings.vertices[nLast], rings.vertices[nBegin], rings.vertices[nBegin + 1])) {
            rings.vertices.erase(rings.vertices.begin() + static_cast<std::ptrdiff_t>(nBegin));
            bChanged = true;
        }
    }
    for (size_t k = nBegin; k < rings.vertices.size(); ++k) {
        rings.vertices[k] &= ~kBranch;
    }
    const uint32_t* pRing = rings.vertices.data() + nBegin;
    const Int128 nArea =
        rings.vertices.size() >= nBegin + 3
            ? TwiceRingArea(vertices.data(), pRing, rings.vertices.data() + rings.vertices.size())
            : 0;
    if (nArea == 0) {
        rings.vertices.resize(nBegin);
        return;
    }
    rings.ends.push_back(rings.vertices.size());
    rings.holes.push_back(nArea < 0 ? 1 : 0);
}

} // namespace tessaline
