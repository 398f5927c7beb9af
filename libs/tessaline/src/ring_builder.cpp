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

// A result edge runs with the inside on its left: from its tail to its head.
uint32_t Tail(const CNodedEdge& edge, uint8_t nSides) {
    return nSides == kInsideLeft ? edge.nFrom : edge.nTo;
}
uint32_t Head(const CNodedEdge& edge, uint8_t nSides) {
    return nSides == kInsideLeft ? edge.nTo : edge.nFrom;
}

// The places on a walk's path of the vertices where rings branch that are
// on it: few at a time, so an open table instead of an array over every
// vertex, which each run walking side by side would need of its own.
class CBranchPlaces {
  public:
    uint32_t Find(uint32_t v) const {
        if (m_keys.empty())
            return kNone;
        for (size_t i = Slot(v);; i = Next(i)) {
            if (m_keys[i] == v)
                return m_places[i];
            if (m_keys[i] == kNone)
                return kNone;
        }
    }
    // v must not be in the table.
    void Add(uint32_t v, uint32_t nPlace) {
        if (2 * (m_nCount + 1) > m_keys.size())
            Grow();
        size_t i = Slot(v);
        while (m_keys[i] != kNone)
            i = Next(i);
        m_keys[i] = v;
        m_places[i] = nPlace;
        ++m_nCount;
    }
    void Remove(uint32_t v) {
        if (m_keys.empty())
            return;
        size_t i = Slot(v);
        while (m_keys[i] != v) {
            if (m_keys[i] == kNone)
                return;
            i = Next(i);
        }
        // Later keys of the same run move up into the hole, so every key
        // stays reachable from its own slot.
        for (size_t j = Next(i); m_keys[j] != kNone; j = Next(j)) {
            const size_t h = Slot(m_keys[j]);
            if (i < j ? (h <= i || h > j) : (h <= i && h > j)) {
                m_keys[i] = m_keys[j];
                m_places[i] = m_places[j];
                i = j;
            }
        }
        m_keys[i] = kNone;
        --m_nCount;
    }

  private:
    size_t Slot(uint32_t v) const { return size_t((v * 0x9E3779B1u) >> m_nShift); }
    size_t Next(size_t i) const { return (i + 1) & (m_keys.size() - 1); }
    void Grow() {
        std::vector<uint32_t> keys(std::max<size_t>(16, 2 * m_keys.size()), kNone), places(keys.size());
        keys.swap(m_keys);
        places.swap(m_places);
        m_nShift = 32;
        for (size_t n = m_keys.size(); n > 1; n >>= 1)
            --m_nShift;
        m_nCount = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kNone)
                Add(keys[i], places[i]);
    }

    std::vector<uint32_t> m_keys, m_places;
    size_t m_nCount = 0;
    int m_nShift = 32;
};

// Appends the rings of parts 1 .. nParts - 1 to out (where part 0 wrote
// its own), in order; ringsOf(k) is part k's, freed on the way.
template <class RingsOf> void JoinRings(CResultRings& out, unsigned nParts, RingsOf&& ringsOf) {
    size_t nBase = out.vertices.size();
    for (unsigned k = 1; k < nParts; ++k) {
        for (size_t& nEnd : ringsOf(k).ends)
            nEnd += nBase;
        nBase += ringsOf(k).vertices.size();
    }
    JoinParts(out.vertices, nParts, [&](unsigned k) -> CArray<uint32_t>& { return ringsOf(k).vertices; });
    JoinParts(out.ends, nParts, [&](unsigned k) -> CArray<size_t>& { return ringsOf(k).ends; });
    JoinParts(out.holes, nParts, [&](unsigned k) -> CArray<uint8_t>& { return ringsOf(k).holes; });
}

} // namespace

// A walk's path: vertex numbers with kBranch where a ring can pass twice,
// and only those are looked up on the way, so a walk round a board reads
// a link and an edge for each step.
struct CRingBuilder::CPathWalk {
    CArray<uint32_t> path;
    CArray<uint32_t> arriving; // per place on the path but the first: the edge walked to it
    CBranchPlaces places;
    uint32_t nFirstNumber = 0;   // the number of the walk's first ring
    CArray<uint32_t> firstEdges; // per ring of the walk, as m_firstEdges
};

void CRingBuilder::Build(const CNodedGraph& graph, const CArray<uint8_t>& sides,
                         const CArray<uint32_t>& under, CResultRings& rings, unsigned nParts) {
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
                if (Head(edges[pFirst[i]], sides[pFirst[i]]) == v) {
                    const uint32_t f = pFirst[i > 0 ? i - 1 : nCount - 1];
                    m_next[pFirst[i]] =
                        f | (sides[f] == kInsideLeft ? kLinkHeadIsTo : 0) | (nCount > 2 ? kLinkBranch : 0);
                }
            }
        }
    });

    // The links make a permutation of the result edges; its cycles are
    // walked each from its lowest edge, in the order of those edges, and a
    // vertex met again on the way closes a loop of its own. Runs of edge
    // numbers side by side first find the cycles whose lowest edge is
    // theirs: a walk from an edge ends at once where it meets a lower edge
    // or one this run has walked before (a lower start's cycle). Then each
    // run walks its own cycles into rings of its own, joined in order: the
    // rings come out as one walk in edge order makes them. On one core,
    // that walk itself.
    const size_t nResultEdges = m_slots.size() / 2;
    m_slots = CArray<uint32_t>();
    m_starts = CArray<uint32_t>();
    rings.Clear();
    const size_t nEdges = edges.size();
    m_ringNumbers.resize(nEdges);
    if (nParts == 1) {
        rings.vertices.reserve(nResultEdges);
        CPathWalk walk;
        for (uint32_t e0 = 0; e0 < nEdges; ++e0)
            if (IsResult(sides[e0]) && m_next[e0] != kWalked)
                WalkCycle(graph, sides, e0, walk, rings);
        m_firstEdges.swap(walk.firstEdges);
        FindOutlines(sides, under, {0, kNone}, {0, rings.RingCount()}, rings);
        return;
    }
    const auto firstEdge = [&](unsigned k) { return uint32_t(nEdges * k / nParts); };
    struct alignas(64) CRun {
        std::vector<uint32_t> cycles; // the lowest edge of each
        size_t nCycleEdges = 0;
        CResultRings rings;
        CPathWalk walk;
    };
    std::vector<CRun> runs(nParts);
    RunParts(nParts, [&](unsigned k) {
        CRun& run = runs[k];
        std::vector<uint64_t> walked((nEdges + 63) / 64, 0);
        const auto isWalked = [&](uint32_t e) { return (walked[e >> 6] >> (e & 63)) & 1; };
        for (uint32_t e0 = firstEdge(k), nEnd = firstEdge(k + 1); e0 < nEnd; ++e0) {
            if (!IsResult(sides[e0]) || isWalked(e0))
                continue;
            size_t nLength = 0;
            for (uint32_t e = e0;;) {
                walked[e >> 6] |= uint64_t(1) << (e & 63);
                ++nLength;
                e = m_next[e] & kLinkEdge;
                if (e == e0) {
                    run.cycles.push_back(e0);
                    run.nCycleEdges += nLength;
                    break;
                }
                if (e < e0 || isWalked(e))
                    break;
            }
        }
    });
    // A ring has three edges at least: each run numbers its rings from
    // where the runs before it could end.
    std::vector<uint32_t> numberFirsts(nParts + 1, 0);
    for (unsigned k = 0; k < nParts; ++k)
        numberFirsts[k + 1] = numberFirsts[k] + uint32_t(runs[k].nCycleEdges / 3 + 1);
    // Every ring vertex ends one result edge: room for each run's rings at
    // once, as a list grown step by step is copied on the way.
    RunParts(nParts, [&](unsigned k) {
        CRun& run = runs[k];
        CResultRings& out = k == 0 ? rings : run.rings;
        out.vertices.reserve(run.nCycleEdges);
        run.walk.nFirstNumber = numberFirsts[k];
        for (uint32_t e0 : run.cycles)
            WalkCycle(graph, sides, e0, run.walk, out);
    });
    std::vector<size_t> ringFirsts(nParts + 1, 0);
    for (unsigned k = 0; k < nParts; ++k)
        ringFirsts[k + 1] = ringFirsts[k] + (k == 0 ? rings : runs[k].rings).RingCount();
    JoinRings(rings, nParts, [&](unsigned k) -> CResultRings& { return runs[k].rings; });
    m_firstEdges.swap(runs[0].walk.firstEdges);
    JoinParts(m_firstEdges, nParts, [&](unsigned k) -> CArray<uint32_t>& { return runs[k].walk.firstEdges; });
    FindOutlines(sides, under, numberFirsts, ringFirsts, rings);
}

void CRingBuilder::FindOutlines(const CArray<uint8_t>& sides, const CArray<uint32_t>& under,
                                const std::vector<uint32_t>& numberFirsts,
                                const std::vector<size_t>& ringFirsts, CResultRings& rings) const {
    const size_t nRings = rings.RingCount();
    const auto ringOf = [&](uint32_t nNumber) {
        if (nNumber >= numberFirsts.back())
            return kNone;
        const size_t k = size_t(std::upper_bound(numberFirsts.begin(), numberFirsts.end(), nNumber) -
                                numberFirsts.begin()) -
                         1;
        const size_t r = ringFirsts[k] + (nNumber - numberFirsts[k]);
        return r < ringFirsts[k + 1] ? uint32_t(r) : kNone;
    };
    // The ring below a hole starts before it, or at its first vertex and
    // below its first edge there; each hole is linked to it first.
    rings.outlines.resize(nRings);
    for (size_t i = 0; i < nRings; ++i) {
        uint32_t nOutline = uint32_t(i);
        if (rings.holes[i] && m_firstEdges[i] != kNone) {
            uint32_t d = under[m_firstEdges[i]];
            while (d != kNoEdge && sides[d] == (kInsideLeft | kInsideRight))
                d = under[d];
            const uint32_t nBelow =
                d != kNoEdge && sides[d] == kInsideLeft ? ringOf(m_ringNumbers[d]) : kNone;
            if (nBelow != kNone)
                nOutline = nBelow;
        }
        rings.outlines[i] = nOutline;
    }
    // A hole whose ring below is a hole lies in that hole's outline: each
    // chain of links is walked once and then points straight at its end.
    for (uint32_t r = 0; r < nRings; ++r) {
        uint32_t nEnd = r;
        for (size_t nSteps = 0; rings.holes[nEnd] && rings.outlines[nEnd] != nEnd && nSteps <= nRings;
             ++nSteps)
            nEnd = rings.outlines[nEnd];
        for (uint32_t h = r; h != nEnd;) {
            const uint32_t nNext = rings.outlines[h];
            rings.outlines[h] = nEnd;
            h = nNext;
        }
    }
}

// Walks the cycle of links from e0 into rings, marking its links walked.
void CRingBuilder::WalkCycle(const CNodedGraph& graph, const CArray<uint8_t>& sides, uint32_t e0,
                             CPathWalk& walk, CResultRings& rings) {
    const CArray<CNodedEdge>& edges = graph.edges;
    CArray<uint32_t>& path = walk.path;
    const auto unmark = [&](uint32_t v) {
        if (v & kBranch)
            walk.places.Remove(v & ~kBranch);
    };
    // The start gets its flag from the edges that come back to it.
    path.clear();
    walk.arriving.clear();
    const uint32_t nStart = Tail(edges[e0], sides[e0]);
    path.push_back(nStart);
    walk.arriving.push_back(kNone);
    uint32_t e = e0, nHead = Head(edges[e0], sides[e0]);
    do {
        const uint32_t nLink = m_next[e];
        if (nLink == kWalked)
            break;
        m_next[e] = kWalked;
        const uint32_t h = nHead | (nLink & kLinkBranch ? kBranch : 0);
        const uint32_t nAt = (h & ~kBranch) == nStart ? 0
                             : (h & kBranch)          ? walk.places.Find(h & ~kBranch)
                                                      : kNone;
        if (nAt == 0)
            path[0] = h;
        if (nAt != kNone) {
            EmitLoop(graph, sides, nAt, e, walk, rings);
            for (size_t k = size_t(nAt) + 1; k < path.size(); ++k)
                unmark(path[k]);
            path.resize(size_t(nAt) + 1);
            walk.arriving.resize(size_t(nAt) + 1);
        } else {
            if (h & kBranch)
                walk.places.Add(h & ~kBranch, uint32_t(path.size()));
            path.push_back(h);
            walk.arriving.push_back(e);
        }
        e = nLink & kLinkEdge;
        nHead = nLink & kLinkHeadIsTo ? edges[e].nTo : edges[e].nFrom;
    } while (e != e0);
    for (uint32_t v : path)
        unmark(v);
}

// The loop is the path from place nAt on, closed by edge nClosing.
void CRingBuilder::EmitLoop(const CNodedGraph& graph, const CArray<uint8_t>& sides, size_t nAt,
                            uint32_t nClosing, CPathWalk& walk, CResultRings& rings) {
    const CArray<CPoint>& vertices = graph.vertices;
    const CArray<uint32_t>& path = walk.path;
    const uint32_t* pFirst = path.data() + nAt;
    const uint32_t* pLast = path.data() + path.size();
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
    const uint32_t nNumber = nArea == 0 ? kNone : walk.nFirstNumber + uint32_t(rings.ends.size());
    m_ringNumbers[nClosing] = nNumber;
    for (size_t j = nAt + 1; j < path.size(); ++j)
        m_ringNumbers[walk.arriving[j]] = nNumber;
    if (nArea == 0) {
        rings.vertices.resize(nBegin);
        return;
    }
    // A hole's first vertex in sweep order has both its edges on the
    // right; the inside lies below the lower one.
    uint32_t nFirstEdge = kNone;
    if (nArea < 0) {
        size_t j = nAt;
        for (size_t k = nAt + 1; k < path.size(); ++k)
            if ((path[k] & ~kBranch) < (path[j] & ~kBranch))
                j = k;
        const uint32_t nIn = j == nAt ? nClosing : walk.arriving[j];
        const uint32_t nOut = j + 1 == path.size() ? nClosing : walk.arriving[j + 1];
        nFirstEdge = sides[nIn] == kInsideRight ? nIn : sides[nOut] == kInsideRight ? nOut : kNone;
    }
    walk.firstEdges.push_back(nFirstEdge);
    rings.ends.push_back(rings.vertices.size());
    rings.holes.push_back(nArea < 0 ? 1 : 0);
}

} // namespace tessaline
