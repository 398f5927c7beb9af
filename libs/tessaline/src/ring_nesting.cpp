#include "ring_nesting.h"

#include <algorithm>

#include "exact.h"
#include "gallop_search.h"

namespace tessaline {

namespace {

const uint32_t kNone = 0xffffffffu;

} // namespace

void CRingNester::Nest(const CArray<CPoint>& vertices, const CResultRings& rings, CRingNesting& nesting) {
    const size_t nRings = rings.RingCount();
    nesting.outlines.assign(nRings, kNone);
    nesting.cutFrom.assign(nRings, 0);
    nesting.cutTo.assign(nRings, kNone);
    nesting.touching.assign(nRings, kNone);

    // The ring edges grouped by their sweep-smaller end (a counting sort),
    // then each group counter-clockwise from straight down.
    const auto forEachEdge = [&](auto&& f) {
        for (size_t i = 0; i < nRings; ++i) {
            const size_t nBegin = rings.RingBegin(i), nEnd = rings.RingEnd(i);
            for (size_t k = nBegin; k < nEnd; ++k)
                f(i, rings.vertices[k], rings.vertices[k + 1 == nEnd ? nBegin : k + 1]);
        }
    };
    m_groupStart.assign(vertices.size() + 1, 0);
    forEachEdge([&](size_t, uint32_t a, uint32_t b) { ++m_groupStart[std::min(a, b) + 1]; });
    for (size_t v = 0; v < vertices.size(); ++v)
        m_groupStart[v + 1] += m_groupStart[v];
    m_edges.resize(rings.vertices.size());
    forEachEdge([&](size_t i, uint32_t a, uint32_t b) {
        // Vertex indices follow the sweep order; a ring edge running
        // forwards has the inside on its left, above it.
        m_edges[m_groupStart[std::min(a, b)]++] =
            CSweepEdge{std::min(a, b), std::max(a, b), static_cast<uint32_t>(i), a < b ? 1u : 0u};
    });
    for (size_t v = 0, nBegin = 0; v < vertices.size(); ++v) {
        const size_t nEnd = m_groupStart[v];
        if (nEnd - nBegin > 1)
            std::sort(m_edges.begin() + std::ptrdiff_t(nBegin), m_edges.begin() + std::ptrdiff_t(nEnd),
                      [&](const CSweepEdge& a, const CSweepEdge& b) {
                          return AngleLess(vertices[v], vertices[a.nTo], vertices[b.nTo]);
                      });
        nBegin = nEnd;
    }
    m_firstOf.assign(nRings, 0);
    for (size_t i = 0; i < nRings; ++i) {
        const size_t nBegin = rings.RingBegin(i), nEnd = rings.RingEnd(i);
        size_t nFirst = nBegin;
        for (size_t k = nBegin; k < nEnd; ++k)
            if (rings.vertices[k] < rings.vertices[nFirst])
                nFirst = k;
        m_firstOf[i] = static_cast<uint32_t>(nFirst);
        if (!rings.holes[i]) {
            nesting.outlines[i] = static_cast<uint32_t>(i);
        }
    }
    m_order.resize(nRings);
    for (size_t i = 0; i < nRings; ++i) {
        m_order[i] = static_cast<uint32_t>(i);
    }
    std::sort(m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) {
        return rings.vertices[m_firstOf[a]] < rings.vertices[m_firstOf[b]];
    });

    // Vertices that carry ring edges, in sweep order.
    m_isEvent.assign(vertices.size(), 0);
    for (uint32_t v : rings.vertices) {
        m_isEvent[v] = 1;
    }

    // Per vertex: a vertical ring edge arriving from below (never active in
    // the sweep, so listed here).
    m_verticalInto.assign(vertices.size(), kNone);
    m_helpers.assign(m_edges.size(), kNone);
    m_active.clear();
    size_t nEdge = 0, nOrder = 0, nHint = 0;
    for (uint32_t u = 0; u < vertices.size(); ++u) {
        if (!m_isEvent[u]) {
            continue;
        }
        const CPoint pt = vertices[u];
        const auto below = [&](size_t i) {
            const CSweepEdge& e = m_edges[m_active[i]];
            return Orient(vertices[e.nFrom], vertices[e.nTo], pt) > 0;
        };
        const auto itLow =
            m_active.begin() + std::ptrdiff_t(GallopPartitionPoint(m_active.size(), nHint, below));
        auto itHigh = itLow;
        while (itHigh != m_active.end() && m_edges[*itHigh].nTo == u) {
            ++itHigh;
        }
        const size_t nLow = static_cast<size_t>(itLow - m_active.begin());
        const size_t nEnding = static_cast<size_t>(itHigh - itLow);
        const uint32_t nBelow = nLow > 0 ? m_active[nLow - 1] : kNone;
        // A vertical edge arriving from below, else the lowest edge that ends
        // here, bounds the face below this vertex: a hole starting here
        // touches its ring at this vertex.
        const uint32_t nEndingLow = m_verticalInto[u] != kNone ? m_verticalInto[u]
                                    : nEnding > 0              ? m_active[nLow]
                                                               : kNone;

        CArray<uint32_t>& entering = m_entering;
        entering.clear();
        for (; nEdge < m_edges.size() && m_edges[nEdge].nFrom == u; ++nEdge) {
            if (vertices[m_edges[nEdge].nTo].x != pt.x) {
                entering.push_back(static_cast<uint32_t>(nEdge));
            } else {
                m_verticalInto[m_edges[nEdge].nTo] = static_cast<uint32_t>(nEdge);
            }
        }
        // The edges that end here make room for those that start here.
        if (nEnding >= entering.size()) {
            std::copy(entering.begin(), entering.end(), m_active.begin() + std::ptrdiff_t(nLow));
            m_active.erase(m_active.begin() + std::ptrdiff_t(nLow + entering.size()),
                           m_active.begin() + std::ptrdiff_t(nLow + nEnding));
        } else {
            std::copy(entering.begin(), entering.begin() + std::ptrdiff_t(nEnding),
                      m_active.begin() + std::ptrdiff_t(nLow));
            m_active.insert(m_active.begin() + std::ptrdiff_t(nLow + nEnding),
                            entering.begin() + std::ptrdiff_t(nEnding), entering.end());
        }
        nHint = nLow + entering.size();

        // Rings that start here: a hole lies in whatever the first ring edge
        // below its lower edge bounds, and is cut to that edge's helper.
        for (; nOrder < nRings && rings.vertices[m_firstOf[m_order[nOrder]]] == u; ++nOrder) {
            const uint32_t nRing = m_order[nOrder];
            if (!rings.holes[nRing]) {
                continue;
            }
            size_t j = nLow;
            while (j < nLow + entering.size() && m_edges[m_active[j]].nRing != nRing) {
                ++j;
            }
            const uint32_t f = j > 0 ? m_active[j - 1] : kNone;
            if (f == kNone || !m_edges[f].bInsideAbove) {
                // Cannot happen for a valid arrangement; keep the hole alone.
                nesting.outlines[nRing] = nRing;
                continue;
            }
            // The ring below for now; a hole there may start at this vertex
            // as well and not be placed yet, so holes are followed to their
            // outline after the sweep.
            const uint32_t nOther = m_edges[f].nRing;
            nesting.outlines[nRing] = nOther;
            nesting.cutFrom[nRing] = m_firstOf[nRing];
            if (m_edges[f].nFrom == u) {
                // The ring below starts here too: the hole touches it.
                nesting.cutTo[nRing] = u;
                nesting.touching[nRing] = nOther;
            } else if (nEndingLow != kNone) {
                // A ring of the same face ends here: a cut to the helper could
                // run along that ring's edge, so the hole is joined here.
                nesting.cutTo[nRing] = u;
                nesting.touching[nRing] = m_edges[nEndingLow].nRing;
            } else {
                nesting.cutTo[nRing] = m_helpers[f];
            }
        }

        // This vertex is now the last one seen above the edge below it and
        // above the edges that leave it.
        if (nBelow != kNone && m_edges[nBelow].bInsideAbove) {
            m_helpers[nBelow] = u;
        }
        for (uint32_t e : entering) {
            if (m_edges[e].bInsideAbove) {
                m_helpers[e] = u;
            }
        }
    }

    // A hole whose ring below is a hole lies in that hole's outline. The
    // ring below always starts before or level with the hole, so the links
    // end at an outline (or at a hole kept alone); each chain is walked
    // once and then points straight at its end.
    for (uint32_t r = 0; r < nRings; ++r) {
        uint32_t nEnd = r;
        for (size_t nSteps = 0; rings.holes[nEnd] && nesting.outlines[nEnd] != kNone &&
                                nesting.outlines[nEnd] != nEnd && nSteps <= nRings;
             ++nSteps) {
            nEnd = nesting.outlines[nEnd];
        }
        for (uint32_t h = r; h != nEnd;) {
            const uint32_t nNext = nesting.outlines[h];
            nesting.outlines[h] = nEnd;
            h = nNext;
        }
    }
}

} // namespace tessaline
