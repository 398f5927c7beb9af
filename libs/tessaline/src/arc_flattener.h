// Turns arcs into chords whose distance from the arc stays within a
// tolerance. The arc runs from one point to another about a centre,
// counter-clockwise for a direction of 1 and clockwise for -1; equal end
// points make a whole circle. When the two radii differ (the end points are
// on the integer grid) the radius changes evenly along the arc, so both end
// points are met exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "engine_types.h"

namespace tessaline {

class CArcFlattener {
  public:
    // dTolerance: largest distance of a chord from its arc, in coordinate
    // units; must be positive.
    explicit CArcFlattener(double dTolerance);

    // Appends the points after ptFrom, up to and including ptTo.
    void Flatten(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection,
                 std::vector<CPoint>& points) const;

    // Points Flatten appends for the arc, at most (it leaves out repeats).
    int PointCount(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection) const;

    // The tolerance it was made with.
    double Tolerance() const { return m_dTolerance; }

    // Chords needed for a turn of dSweep radians (absolute) at radius dRadius.
    int SegmentCount(double dRadius, double dSweep) const;

    // Signed sweep in radians of the arc, 0 for a degenerate arc that is
    // drawn straight (zero radius, or distinct end points on one ray).
    static double Sweep(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection);

    // Box around every point the arc can produce (before rounding).
    static void Extents(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection, double* pMinX,
                        double* pMinY, double* pMaxX, double* pMaxY);

    // Upper bound on the chords of one arc, so a single block cannot ask
    // for unbounded memory; radii within the 32-bit plane (below 2^32.5)
    // need fewer for a tolerance of 1 or more.
    static const int kMaxSegments = 1 << 18;

  private:
    double m_dTolerance;
    double m_dSagitta;
};

} // namespace tessaline
