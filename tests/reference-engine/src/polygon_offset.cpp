/*
 * Builds the offset of a region from many small polygons and one boolean operation. Apply turns
 * each ring so that the interior lies on its left and passes it to AddRing, which collects bands
 * and corner fans in one shared set. That set is then united with the region or subtracted from
 * it, depending on the sign of the distance. AddRing makes two passes over a ring: the first fills
 * m_normals, and the second needs the normals of both edges at a corner.
 */
#include "polygon_offset.h"

#include <algorithm>
#include <cmath>

#include "ring_area.h"

namespace tessaline_reference {

namespace {

CPoint Shifted(CPoint pt, double dx, double dy) {
    return CPoint{static_cast<int32_t>(std::llround(pt.x + dx)),
                  static_cast<int32_t>(std::llround(pt.y + dy))};
}

} // namespace

COffsetBuilder::COffsetBuilder(double dDistance, const CArcFlattener& flattener)
    : m_dDistance(std::fabs(dDistance)), m_dSide(dDistance > 0 ? 1.0 : -1.0), m_flattener(flattener) {}

void COffsetBuilder::AddPiece(std::vector<CPoint>& piece, CPolygonSet& pieces) {
    // Bands and fans can turn either way, so the winding is measured and passed on with the piece.
    // Pieces that rounding has flattened to zero area are left out.
    const int nSign = CTwiceArea::OfRing(piece.begin(), piece.end()).Sign();
    if (nSign != 0) {
        pieces.insert_vertex_sequence(
            piece.begin(), piece.end(),
            nSign > 0 ? boost::polygon::COUNTERCLOCKWISE : boost::polygon::CLOCKWISE, false);
    }
}

void COffsetBuilder::AddRing(const CPoint* pPoints, size_t nCount, CPolygonSet& pieces) {
    if (nCount < 2) {
        return;
    }
    // The offset vector of each edge: to its right (outside) when growing,
    // to its left (inside) when shrinking. Zero-length edges get none.
    m_normals.assign(2 * nCount, 0.0);
    // Edge i runs from point i to the next one, and the modulo makes the last edge close the ring.
    // An edge of zero length keeps the pair (0, 0), which the second pass takes as "no edge here".
    for (size_t i = 0; i < nCount; ++i) {
        const CPoint p = pPoints[i], q = pPoints[(i + 1) % nCount];
        const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
        const double dLength = std::hypot(dx, dy);
        if (dLength == 0) {
            continue;
        }
        // For the edge (0,0) to (10,0) and a distance of 5, growing gives (0,-5), away from an
        // interior that lies above the edge. Shrinking flips m_dSide and gives (0,5).
        const double nx = m_dSide * dy / dLength * m_dDistance, ny = -m_dSide * dx / dLength * m_dDistance;
        m_normals[2 * i] = nx;
        m_normals[2 * i + 1] = ny;
        m_piece.assign({p, q, Shifted(q, nx, ny), Shifted(p, nx, ny)});
        AddPiece(m_piece, pieces);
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
        // Moved on before the exits below, so that the next corner is compared with this edge even
        // if no fan is made here.
        nPrev = i;
        if (px == 0 && py == 0) {
            continue;
        }
        // Normals turn like the edges; m_dSide makes the moving side's turn
        // positive.
        const double dCross = (px * ny - py * nx) * m_dSide;
        const double dDot = px * nx + py * ny;
        // Skips corners that close on the moving side and edges that run straight on. An exact
        // turn back also has a cross product of 0, but its dot product is negative, so it goes on
        // to get a fan.
        if (dCross < 0 || (dCross == 0 && dDot > 0)) {
            continue;
        }
        // Growing a counter-clockwise square by 5, the bottom edge has the normal (0,-5) and the
        // right edge (5,0). That gives dCross = 25 and dDot = 0, a quarter turn.
        const double dAngle = std::atan2(dCross, dDot);
        const int nSegments = m_flattener.SegmentCount(m_dDistance, dAngle);
        const CPoint v = pPoints[i];
        m_piece.clear();
        m_piece.push_back(v);
        m_piece.push_back(Shifted(v, px, py));
        // Turns the previous normal towards the current one in equal steps. The first and last
        // points use the edge normals themselves, so they round to the same corners as the
        // neighbouring bands and leave no gap.
        for (int k = 1; k < nSegments; ++k) {
            const double a = m_dSide * dAngle * k / nSegments;
            const double c = std::cos(a), s = std::sin(a);
            m_piece.push_back(Shifted(v, px * c - py * s, px * s + py * c));
        }
        m_piece.push_back(Shifted(v, nx, ny));
        AddPiece(m_piece, pieces);
    }
}

CPolygonSet COffsetBuilder::Apply(const std::vector<CPolygonWithHoles>& region, double dDistance,
                                  const CArcFlattener& flattener) {
    COffsetBuilder builder(dDistance, flattener);
    CPolygonSet pieces;
    std::vector<CPoint> ring;
    auto addRing = [&](const CPolygon& polygon, bool bHole) {
        ring.clear();
        for (const auto& pt : polygon) {
            ring.push_back(CPoint{pt.x(), pt.y()});
        }
        // AddRing closes the ring by itself, so a closing copy of the first vertex is not needed.
        if (ring.size() > 1 && ring.front() == ring.back()) {
            ring.pop_back();
        }
        // Interior on the left: outlines counter-clockwise, holes clockwise.
        const int nSign = CTwiceArea::OfRing(ring.begin(), ring.end()).Sign();
        if ((nSign < 0) != bHole) {
            std::reverse(ring.begin(), ring.end());
        }
        builder.AddRing(ring.data(), ring.size(), pieces);
    };
    CPolygonSet whole;
    for (const CPolygonWithHoles& polygon : region) {
        addRing(polygon.self_, false);
        for (const CPolygon& hole : polygon.holes_) {
            addRing(hole, true);
        }
        whole.insert(polygon);
    }
    using namespace boost::polygon::operators;
    if (dDistance > 0) {
        whole.insert(pieces);
        // Resolves the overlaps between the region and the pieces into one union.
        whole.clean();
        return whole;
    }
    CPolygonSet result;
    result = whole - pieces;
    return result;
}

} // namespace tessaline_reference
