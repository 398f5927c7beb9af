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

// An arc as the steps from its centre to its end points (33 bits each) and
// its direction: all its chords depend on, wherever the centre lies.
struct CArcShape {
    int64_t dx0, dy0, dx1, dy1;
    int nDirection;

    static CArcShape Of(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection) {
        return CArcShape{int64_t(ptFrom.x) - ptCentre.x, int64_t(ptFrom.y) - ptCentre.y,
                         int64_t(ptTo.x) - ptCentre.x, int64_t(ptTo.y) - ptCentre.y, nDirection};
    }
    bool operator==(const CArcShape& o) const {
        return dx0 == o.dx0 && dy0 == o.dy0 && dx1 == o.dx1 && dy1 == o.dy1 && nDirection == o.nDirection;
    }
};

// The grid point nearest to d as std::round gives it (halves away from
// zero), clamped to the 32-bit range; NaN gives INT32_MIN.
int32_t RoundToGrid(double d);

class CArcFlattener {
  public:
    // dTolerance: largest distance of a chord from its arc, in coordinate
    // units; must be positive.
    explicit CArcFlattener(double dTolerance);

    // The chord ends between the arc's end points, as steps from the centre
    // before rounding: x, y, x, y, ... (none for an arc drawn straight).
    void ChordSteps(const CArcShape& arc, std::vector<double>& steps) const;
    // The chords of the arc: one more than its chord ends.
    int ChordCount(const CArcShape& arc) const;

    // Appends the chord ends of steps about ptCentre, rounded to the grid,
    // then ptTo, leaving out repeats.
    static void AppendChords(const std::vector<double>& steps, CPoint ptCentre, CPoint ptTo,
                             std::vector<CPoint>& points);

    // The tolerance it was made with.
    double Tolerance() const { return m_dTolerance; }

    // Chords needed for a turn of dSweep radians (absolute) at radius dRadius.
    int SegmentCount(double dRadius, double dSweep) const;

    // Signed sweep in radians of the arc, 0 for a degenerate arc that is
    // drawn straight (zero radius, or distinct end points on one ray).
    static double Sweep(const CArcShape& arc);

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
