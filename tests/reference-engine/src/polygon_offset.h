// Offsets a region by a distance with round corners. The region's boundary
// is swept by a disc: a band along each edge on the side that moves, and a
// fan at every corner that opens on that side. United with the region the
// pieces grow it; subtracted they shrink it.
#pragma once

#include <cstddef>
#include <vector>

#include "arc_flattener.h"
#include "polygon_types.h"

namespace tessaline_reference {

class COffsetBuilder {
  public:
    // dDistance > 0 grows, < 0 shrinks. The corner fans are chords within
    // the flattener's tolerance.
    COffsetBuilder(double dDistance, const CArcFlattener& flattener);

    // Adds the pieces of one ring; the region's interior lies on the left of
    // the ring (outlines counter-clockwise, holes clockwise).
    void AddRing(const CPoint* pPoints, size_t nCount, CPolygonSet& pieces);

    // The whole offset of a region given as polygons with holes.
    static CPolygonSet Apply(const std::vector<CPolygonWithHoles>& region, double dDistance,
                             const CArcFlattener& flattener);

  private:
    void AddPiece(std::vector<CPoint>& piece, CPolygonSet& pieces);

    double m_dDistance;
    double m_dSide;
    const CArcFlattener& m_flattener;
    std::vector<double> m_normals;
    std::vector<CPoint> m_piece;
};

} // namespace tessaline_reference
