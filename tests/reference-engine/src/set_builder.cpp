/*
 * Feeds single rings to polygon sets and computes the key by which Unite sorts rings into
 * neighbourhoods. Both Insert overloads derive the turning from the ring's exact area, so callers
 * need not orient rings first. The CPolygon45Set overload also converts the vertices to Boost
 * points in m_buffer, which every such call overwrites.
 */
#include "set_builder.h"

namespace tessaline_reference {

namespace {

boost::polygon::direction_1d Turning(const CPoint* pFirst, const CPoint* pLast) {
    // A ring of zero area counts as counter-clockwise.
    return CTwiceArea::OfRing(pFirst, pLast).Sign() >= 0 ? boost::polygon::COUNTERCLOCKWISE
                                                         : boost::polygon::CLOCKWISE;
}

// Spreads the 32 bits of v over the even bits of the result.
uint64_t SpreadBits(uint32_t v) {
    uint64_t x = v;
    // Each step halves the blocks and opens gaps between them: 0b11 ends as 0b101.
    x = (x | (x << 16)) & 0x0000ffff0000ffffull;
    x = (x | (x << 8)) & 0x00ff00ff00ff00ffull;
    x = (x | (x << 4)) & 0x0f0f0f0f0f0f0f0full;
    x = (x | (x << 2)) & 0x3333333333333333ull;
    x = (x | (x << 1)) & 0x5555555555555555ull;
    return x;
}

} // namespace

void CSetBuilder::Insert(CPolygonSet& set, const CPoint* pFirst, const CPoint* pLast, bool bHole) {
    set.insert_vertex_sequence(pFirst, pLast, Turning(pFirst, pLast), bHole);
}

void CSetBuilder::Insert(CPolygon45Set& set, const CPoint* pFirst, const CPoint* pLast, bool bHole) {
    m_buffer.clear();
    for (const CPoint* p = pFirst; p != pLast; ++p) {
        m_buffer.emplace_back(p->x, p->y);
    }
    set.insert_vertex_sequence(m_buffer.begin(), m_buffer.end(), Turning(pFirst, pLast), bHole);
}

// The ring needs at least one vertex, as pFirst is read before the loop.
uint64_t CSetBuilder::CurveKey(const CPoint* pFirst, const CPoint* pLast) {
    // Z-order of the centre of the ring's box.
    int64_t nMinX = pFirst->x, nMaxX = pFirst->x, nMinY = pFirst->y, nMaxY = pFirst->y;
    for (const CPoint* p = pFirst; p != pLast; ++p) {
        nMinX = std::min<int64_t>(nMinX, p->x);
        nMaxX = std::max<int64_t>(nMaxX, p->x);
        nMinY = std::min<int64_t>(nMinY, p->y);
        nMaxY = std::max<int64_t>(nMaxY, p->y);
    }
    // Adding 2^31 makes the centre unsigned and keeps its order: -2^31 becomes 0, and 0 becomes
    // 2^31.
    const uint32_t x = static_cast<uint32_t>((nMinX + nMaxX) / 2 + 0x80000000ll);
    const uint32_t y = static_cast<uint32_t>((nMinY + nMaxY) / 2 + 0x80000000ll);
    // x takes the even bits and y the odd ones: x = 3, y = 1 give 0b101 | 0b010 = 7.
    return SpreadBits(x) | (SpreadBits(y) << 1);
}

} // namespace tessaline_reference
