/*
 * Computes arc geometry, signed area and bounds for polygons whose segments may be arcs.
 * ArcGeometry turns the end points, centre and direction of a segment into a radius, a start angle
 * and a signed sweep, and both SignedArea and PolygonBounds build on it. AngleAlong does the angle
 * wrapping for the sweep and for the test of which axis directions an arc passes.
 */
#include "polygon.h"

#include <algorithm>
#include <cmath>

namespace {
const double kPi = 3.14159265358979323846;
const double kTwoPi = 2 * kPi;

// Angle a measured from dStart in the arc's direction, in [0, 2pi).
double AngleAlong(double dStart, double dAngle, bool bCcw) {
    double d = bCcw ? dAngle - dStart : dStart - dAngle;
    // fmod keeps the sign of its first argument, hence the correction below. From 3pi/2
    // counter-clockwise to pi/2, -pi becomes pi.
    d = std::fmod(d, kTwoPi);
    if (d < 0)
        d += kTwoPi;
    return d;
}
} // namespace

void CBounds::Add(double dX, double dY) {
    if (m_bEmpty) {
        m_dMinX = m_dMaxX = dX;
        m_dMinY = m_dMaxY = dY;
        m_bEmpty = false;
        return;
    }
    m_dMinX = std::min(m_dMinX, dX);
    m_dMaxX = std::max(m_dMaxX, dX);
    m_dMinY = std::min(m_dMinY, dY);
    m_dMaxY = std::max(m_dMaxY, dY);
}

void CBounds::Add(const CBounds& other) {
    // An empty box holds zeros, and adding those would stretch this one to the origin.
    if (other.m_bEmpty)
        return;
    Add(other.m_dMinX, other.m_dMinY);
    Add(other.m_dMaxX, other.m_dMaxY);
}

CArcGeometry ArcGeometry(double dX0, double dY0, double dX1, double dY1, double dCx, double dCy,
                         int32_t nArc) {
    CArcGeometry arc;
    // Integer end points rarely lie exactly on one circle: use the mean radius.
    const double dR0 = std::hypot(dX0 - dCx, dY0 - dCy);
    const double dR1 = std::hypot(dX1 - dCx, dY1 - dCy);
    arc.m_dRadius = (dR0 + dR1) / 2;
    arc.m_dStartAngle = std::atan2(dY0 - dCy, dX0 - dCx);
    const bool bCcw = nArc > 0;
    double dSweep = kTwoPi;
    if (dX0 != dX1 || dY0 != dY1) {
        dSweep = AngleAlong(arc.m_dStartAngle, std::atan2(dY1 - dCy, dX1 - dCx), bCcw);
        // Different end points can lie in the same direction from the centre at different
        // distances; that also counts as a full turn, not as no arc.
        if (dSweep == 0)
            dSweep = kTwoPi;
    }
    arc.m_dSweep = bCcw ? dSweep : -dSweep;
    return arc;
}

double SignedArea(const CPolygon& polygon) {
    const auto& v = polygon.m_arrVertices;
    const size_t n = v.size();
    if (n == 0)
        return 0;
    // The shoelace sum gives twice the area of the straight-sided polygon, so it is halved at the
    // end, while the arc segments are added at full size. A counter-clockwise half circle of
    // radius 10 adds 100 / 2 * (pi - 0), about 157.08; a clockwise one subtracts it.
    double dTwice = 0;
    double dSegments = 0;
    for (size_t i = 0; i < n; ++i) {
        const CVertex& a = v[i];
        const CVertex& b = v[(i + 1) % n];
        // Exact in 64 bits: each product of 32-bit values stays below 2^62.
        dTwice += static_cast<double>(static_cast<int64_t>(a.m_nX) * b.m_nY -
                                      static_cast<int64_t>(a.m_nY) * b.m_nX);
        if (i + 1 < n && b.m_nArc != 0) {
            const CArcGeometry arc = ArcGeometry(a.m_nX, a.m_nY, b.m_nX, b.m_nY, b.m_nCx, b.m_nCy, b.m_nArc);
            // Circular segment between chord and arc, signed by direction.
            dSegments += arc.m_dRadius * arc.m_dRadius / 2 * (arc.m_dSweep - std::sin(arc.m_dSweep));
        }
    }
    return dTwice / 2 + dSegments;
}

CBounds PolygonBounds(const CPolygon& polygon) {
    CBounds bounds;
    const auto& v = polygon.m_arrVertices;
    for (size_t i = 0; i < v.size(); ++i) {
        bounds.Add(v[i].m_nX, v[i].m_nY);
        if (i == 0 || v[i].m_nArc == 0)
            continue;
        const CVertex& a = v[i - 1];
        const CVertex& b = v[i];
        const CArcGeometry arc = ArcGeometry(a.m_nX, a.m_nY, b.m_nX, b.m_nY, b.m_nCx, b.m_nCy, b.m_nArc);
        const bool bCcw = arc.m_dSweep > 0;
        const double dSweep = std::fabs(arc.m_dSweep);
        // The arc reaches an axis extreme when its sweep passes that angle.
        for (int k = 0; k < 4; ++k) {
            const double dAngle = k * kPi / 2;
            // For an arc from (10, 0) counter-clockwise to (-10, 0) about the origin, the sweep is
            // pi. The top at pi/2 is within it and adds (0, 10), which neither end reaches; the
            // bottom at 3pi/2 is not.
            if (AngleAlong(arc.m_dStartAngle, dAngle, bCcw) <= dSweep)
                bounds.Add(b.m_nCx + arc.m_dRadius * std::cos(dAngle),
                           b.m_nCy + arc.m_dRadius * std::sin(dAngle));
        }
    }
    return bounds;
}
