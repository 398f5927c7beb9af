#include "keyholes.h"

#include <algorithm>

#include "exact.h"

namespace tessaline {

namespace {

// Stands for no ring, no position or no slot, so real indices must stay below it.
const uint32_t kNone = 0xffffffffu;

} // namespace

CPoint CKeyholeWriter::Previous(const CArray<CPoint>& vertices, const CResultRings& rings,
                                uint32_t nPos) const {
    const uint32_t r = m_ringOf[nPos];
    const size_t nBegin = rings.RingBegin(r);
    return vertices[rings.vertices[nPos == nBegin ? rings.RingEnd(r) - 1 : nPos - 1]];
}

uint32_t CKeyholeWriter::Following(const CResultRings& rings, uint32_t nPos) const {
    const uint32_t r = m_ringOf[nPos];
    return nPos + 1 == rings.RingEnd(r) ? static_cast<uint32_t>(rings.RingBegin(r)) : nPos + 1;
}

// The place of the cut's far vertex, among the rings of the hole's outline,
// whose inside corner holds the direction towards the hole (rings may touch
// at a vertex), or the place of the touching ring.
uint32_t CKeyholeWriter::FindTarget(const CArray<CPoint>& vertices, const CResultRings& rings,
                                    const CRingNesting& nesting, uint32_t nHole) const {
    const uint32_t nOutline = rings.outlines[nHole];
    const uint32_t nVertex = nesting.cutTo[nHole];
    const CPoint ptToward = vertices[rings.vertices[nesting.cutFrom[nHole]]];
    uint32_t nFallback = kNone;
    const CPoint o = vertices[nVertex];
    for (uint32_t k = m_placeStart[nVertex]; k < m_placeStart[nVertex + 1]; ++k) {
        const uint32_t nPos = m_places[k];
        if (nesting.touching[nHole] != kNone) {
            if (m_ringOf[nPos] == nesting.touching[nHole]) {
                return nPos;
            }
            continue;
        }
        if (rings.outlines[m_ringOf[nPos]] != nOutline) {
            continue;
        }
        if (nFallback == kNone) {
            nFallback = nPos;
        }
        const CPoint ptNext = vertices[rings.vertices[Following(rings, nPos)]];
        if (ClockwiseLess(o, Previous(vertices, rings, nPos), ptToward, ptNext)) {
            return nPos;
        }
    }
    return nFallback;
}

void CKeyholeWriter::Write(const CArray<CPoint>& vertices, const CResultRings& rings,
                           const CRingNesting& nesting, const CArray<uint8_t>& keep, CRingList& result) {
    const size_t nRings = rings.RingCount();
    const size_t nPlaces = rings.vertices.size();
    m_ringOf.resize(nPlaces);
    for (size_t r = 0; r < nRings; ++r) {
        std::fill(m_ringOf.begin() + static_cast<std::ptrdiff_t>(rings.RingBegin(r)),
                  m_ringOf.begin() + static_cast<std::ptrdiff_t>(rings.RingEnd(r)), static_cast<uint32_t>(r));
    }
    m_placeStart.assign(vertices.size() + 1, 0);
    for (uint32_t v : rings.vertices) {
        ++m_placeStart[v + 1];
    }
    for (size_t v = 0; v < vertices.size(); ++v) {
        m_placeStart[v + 1] += m_placeStart[v];
    }
    m_places.resize(nPlaces);
    {
        CArray<uint32_t> fill(m_placeStart.begin(), m_placeStart.end() - 1);
        for (size_t k = 0; k < nPlaces; ++k) {
            m_places[fill[rings.vertices[k]]++] = static_cast<uint32_t>(k);
        }
    }

    // Both halves of each cut: 2c leaves the hole, 2c+1 comes back to it.
    m_halfAt.clear();
    for (size_t r = 0; r < nRings; ++r) {
        const uint32_t nOutline = rings.outlines[r];
        if (!rings.holes[r] || nOutline == kNone || nOutline == r || !keep[nOutline] ||
            nesting.cutTo[r] == kNone) {
            continue;
        }
        const uint32_t nFrom = static_cast<uint32_t>(nesting.cutFrom[r]);
        const uint32_t nTo = FindTarget(vertices, rings, nesting, static_cast<uint32_t>(r));
        if (nTo == kNone) {
            continue;
        }
        m_halfAt.push_back(nFrom);
        m_halfAt.push_back(nTo);
    }
    // Where a cut leads, seen from its place; a join without a cut (both
    // places on one vertex) is sorted by the far ring's next vertex.
    const auto far = [&](uint32_t h) {
        const uint32_t nFar = m_halfAt[h ^ 1];
        if (rings.vertices[nFar] != rings.vertices[m_halfAt[h]]) {
            return vertices[rings.vertices[nFar]];
        }
        return vertices[rings.vertices[Following(rings, nFar)]];
    };
    m_order.resize(m_halfAt.size());
    for (size_t h = 0; h < m_order.size(); ++h) {
        m_order[h] = static_cast<uint32_t>(h);
    }
    // Round a place, cuts are taken clockwise from the edge that arrives.
    std::sort(m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) {
        if (m_halfAt[a] != m_halfAt[b]) {
            return m_halfAt[a] < m_halfAt[b];
        }
        const uint32_t nPos = m_halfAt[a];
        return ClockwiseLess(vertices[rings.vertices[nPos]], Previous(vertices, rings, nPos), far(a), far(b));
    });
    m_slotOf.resize(m_order.size());
    m_firstHalf.assign(nPlaces, kNone);
    for (size_t i = m_order.size(); i-- > 0;) {
        m_slotOf[m_order[i]] = static_cast<uint32_t>(i);
        m_firstHalf[m_halfAt[m_order[i]]] = static_cast<uint32_t>(i);
    }

    // Room for the result at once, as grown step by step the lists would be
    // copied and fresh pages touched for twice their size: the kept rings
    // and the two ends of every cut, at most.
    size_t nPoints = m_halfAt.size(), nOutlines = 0;
    for (size_t r = 0; r < nRings; ++r) {
        const uint32_t nOutline = rings.outlines[r];
        if (nOutline < nRings && keep[nOutline]) {
            nPoints += rings.RingEnd(r) - rings.RingBegin(r);
            nOutlines += rings.holes[r] ? 0 : 1;
        }
    }
    result.points.reserve(result.points.size() + nPoints);
    result.ends.reserve(result.ends.size() + nOutlines);
    for (size_t r = 0; r < nRings; ++r) {
        if (rings.holes[r] || !keep[r]) {
            continue;
        }
        const uint32_t nStart = static_cast<uint32_t>(rings.RingBegin(r));
        uint32_t nPos = nStart;
        uint32_t nSlot = kNone; // kNone: arrived along the ring, else through m_order[nSlot]
        bool bEmit = true;
        do {
            if (bEmit) {
                result.points.push_back(vertices[rings.vertices[nPos]]);
            }
            bEmit = true;
            const uint32_t nFirst = m_firstHalf[nPos];
            const uint32_t nTry = nSlot == kNone ? nFirst : nSlot + 1;
            if (nFirst != kNone && nTry < m_order.size() && m_halfAt[m_order[nTry]] == nPos) {
                const uint32_t nBack = m_order[nTry] ^ 1;
                bEmit = rings.vertices[m_halfAt[nBack]] != rings.vertices[nPos];
                nPos = m_halfAt[nBack];
                nSlot = m_slotOf[nBack];
            } else {
                nPos = Following(rings, nPos);
                nSlot = kNone;
            }
        } while (nPos != nStart || nSlot != kNone);
        result.ends.push_back(result.points.size());
    }
}

} // namespace tessaline
