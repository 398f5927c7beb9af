// Offsets a region by a distance with round corners. The region's boundary
// is swept by a disc: a band along each edge on the side that moves, and a
// fan at every corner that opens on that side. United with the region the
// pieces grow it; subtracted they shrink it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "arc_flattener.h"
#include "noded_graph.h"

namespace tessaline {

class COffsetBuilder {
  public:
    // dDistance > 0 grows, < 0 shrinks. The corner fans are chords within
    // the flattener's tolerance.
    COffsetBuilder(double dDistance, const CArcFlattener& flattener);

    // Adds the pieces of one ring as edges of one region, each piece turned
    // counter-clockwise so that overlapping pieces add up; the region's
    // interior lies on the left of the ring (outlines counter-clockwise,
    // holes clockwise). False when a piece would reach beyond the 32-bit
    // plane.
    bool AddRing(const CPoint* pPoints, size_t nCount, uint8_t nRegion, CArray<CInputEdge>& edges);

  private:
    bool Shifted(CPoint pt, double dx, double dy);
    void AddPiece(uint8_t nRegion, CArray<CInputEdge>& edges);

    double m_dDistance;
    double m_dSide;
    const CArcFlattener& m_flattener;
    std::vector<double> m_normals;
    std::vector<CPoint> m_piece;
};

} // namespace tessaline
