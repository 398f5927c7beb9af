/*
 * Turns a ring into closed loops of edges: a quad per real edge, then a fan per opening corner.
 * AddRing's first pass stores the offset vectors in m_normals, which its second pass reads to find
 * the corners. Both build each outline in m_piece through Shifted, and AddPiece emits it, so
 * m_piece must be refilled before every piece.
 */
#include "polygon_offset.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "exact.h"

namespace tessaline {

// The flattener is kept by reference, so it must outlive the builder.
COffsetBuilder::COffsetBuilder(double dDistance, const CArcFlattener& flattener)
    : m_dDistance(std::fabs(dDistance)), m_dSide(dDistance > 0 ? 1.0 : -1.0), m_flattener(flattener) {}

bool COffsetBuilder::Shifted(CPoint pt, double dx, double dy) {
    const double x = std::round(pt.x + dx), y = std::round(pt.y + dy);
    // Tested before the cast, which is undefined for values out of range; the negated form also
    // rejects NaN.
    if (!(x >= double(INT32_MIN) && x <= double(INT32_MAX) && y >= double(INT32_MIN) &&
          y <= double(INT32_MAX))) {
        return false;
    }
    m_piece.push_back(CPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)});
    return true;
}

void COffsetBuilder::AddPiece(uint8_t nRegion, CArray<CInputEdge>& edges) {
    const size_t n = m_piece.size();
    Int128 nArea = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
        nArea += Cross(m_piece[0], m_piece[i], m_piece[i + 1]);
    }
    // Rounding can flatten a piece: a shift of 0.4 along an axis rounds back onto the edge,
    // leaving nothing to add.
    if (nArea == 0) {
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const CPoint a = m_piece[i], b = m_piece[(i + 1) % n];
        edges.push_back(nArea > 0 ? CInputEdge{a, b, nRegion} : CInputEdge{b, a, nRegion});
    }
}

bool COffsetBuilder::AddRing(const CPoint* pPoints, size_t nCount, uint8_t nRegion,
                             CArray<CInputEdge>& edges) {
    if (nCount < 2) {
        return true;
    }
    // The offset vector of each edge: to its right (outside) when growing,
    // to its left (inside) when shrinking. Zero-length edges get none.
    m_normals.assign(2 * nCount, 0.0);
    for (size_t i = 0; i < nCount; ++i) {
        const CPoint p = pPoints[i], q = pPoints[(i + 1) % nCount];
        const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
        const double dLength = std::hypot(dx, dy);
        if (dLength == 0) {
            continue;
        }
        const double nx = m_dSide * dy / dLength * m_dDistance, ny = -m_dSide * dx / dLength * m_dDistance;
        m_normals[2 * i] = nx;
        m_normals[2 * i + 1] = ny;
        m_piece.assign({p, q});
        // q goes before p so that the outline runs round the quad instead of crossing itself. On
        // failure, edges already appended stay in the list.
        if (!Shifted(q, nx, ny) || !Shifted(p, nx, ny)) {
            return false;
        }
        AddPiece(nRegion, edges);
    }
    // Corners that open on the moving side: left turns when growing, right
    // turns when shrinking. Walk back over zero-length edges to the last
    // real one.
    size_t nPrev = nCount - 1;
    while (nPrev > 0 && m_normals[2 * nPrev] == 0 && m_normals[2 * nPrev + 1] == 0) {
        --nPrev;
    }
    for (size_t i = 0; i < nCount; ++i) {
        const double nx = m_normals[2 * i], ny = m_normals[2 * i + 1];
        if (nx == 0 && ny == 0) {
            continue;
        }
        const double px = m_normals[2 * nPrev], py = m_normals[2 * nPrev + 1];
        nPrev = i;
        if (px == 0 && py == 0) {
            continue;
        }
        // Normals turn like the edges; m_dSide makes the moving side's turn
        // positive.
        const double dCross = (px * ny - py * nx) * m_dSide;
        const double dDot = px * nx + py * ny;
        // Skips corners where the bands already meet or overlap; an edge that doubles straight
        // back (dDot < 0) still gets a fan.
        if (dCross < 0 || (dCross == 0 && dDot > 0)) {
            continue;
        }
        const double dAngle = std::atan2(dCross, dDot);
        const int nSegments = m_flattener.SegmentCount(m_dDistance, dAngle);
        const CPoint v = pPoints[i];
        m_piece.clear();
        m_piece.push_back(v);
        bool bInRange = Shifted(v, px, py);
        for (int k = 1; k < nSegments && bInRange; ++k) {
            // m_dSide gives the turn its real sign back. Growing by 2 at (10, 0), from (0, -2) to
            // (2, 0) in two segments, k = 1 gives (11, -1).
            const double a = m_dSide * dAngle * k / nSegments;
            const double c = std::cos(a), s = std::sin(a);
            bInRange = Shifted(v, px * c - py * s, px * s + py * c);
        }
        // Uses the stored vector, not a rotated one, so the fan ends on exactly the rounded point
        // where the next band starts.
        if (!bInRange || !Shifted(v, nx, ny)) {
            return false;
        }
        AddPiece(nRegion, edges);
    }
    return true;
}

} // namespace tessaline
