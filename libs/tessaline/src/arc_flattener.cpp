#include "arc_flattener.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tessaline {

namespace {

const double kPi = 3.14159265358979323846;

// Rounding a vertex to the grid moves a chord by up to this much.
const double kGridError = 0.7072;

} // namespace

// Written out: std::round is a call into the C library without SSE4.1, two
// for every chord end. Within the plane, less its integer part a value's
// fraction is exact, and halves go away from zero as std::round takes
// them. Arcs are only accepted when every point they reach is within 32
// bits, so only the last bit of floating point error can push a chord end
// out, and it is then clamped.
int32_t RoundToGrid(double d) {
    if (!(d > double(INT32_MIN) + 0.5)) {
        return INT32_MIN;
    }
    if (!(d < double(INT32_MAX) - 0.5)) {
        return INT32_MAX;
    }
    const int64_t nWhole = static_cast<int64_t>(d); // towards zero
    const double dFraction = d - double(nWhole);
    return static_cast<int32_t>(nWhole + (dFraction >= 0.5) - (dFraction <= -0.5));
}

CArcFlattener::CArcFlattener(double dTolerance) : m_dTolerance(dTolerance) {
    // Leave room for the grid rounding of the vertices where the tolerance
    // allows it; below 2 units the grid itself is the limit.
    m_dSagitta = std::max(dTolerance - kGridError, dTolerance / 2);
}

int CArcFlattener::SegmentCount(double dRadius, double dSweep) const {
    if (!(dRadius > 0) || !(dSweep > 0)) {
        return 1;
    }
    // At least one chord per quarter turn keeps the shape even when the
    // tolerance exceeds the radius.
    double dStep = kPi / 2;
    if (m_dSagitta < dRadius) {
        // 2 acos(1 - s/r), written so that it keeps its precision when the
        // radius is many orders above the tolerance.
        dStep = std::min(dStep, 4 * std::asin(std::sqrt(m_dSagitta / (2 * dRadius))));
    }
    const double dCount = std::ceil(dSweep / dStep - 1e-9);
    if (!(dCount < kMaxSegments)) {
        return kMaxSegments;
    }
    return std::max(1, static_cast<int>(dCount));
}

int CArcFlattener::ChordCount(const CArcShape& arc) const {
    const double dSweep = Sweep(arc);
    if (dSweep == 0) {
        return 1;
    }
    const double dRadius0 = std::hypot(double(arc.dx0), double(arc.dy0));
    const double dRadius1 = std::hypot(double(arc.dx1), double(arc.dy1));
    return SegmentCount(std::max(dRadius0, dRadius1), std::fabs(dSweep));
}

double CArcFlattener::Sweep(const CArcShape& arc) {
    const double dx0 = double(arc.dx0), dy0 = double(arc.dy0);
    const double dx1 = double(arc.dx1), dy1 = double(arc.dy1);
    if ((dx0 == 0 && dy0 == 0) || (dx1 == 0 && dy1 == 0)) {
        return 0;
    }
    if (dx0 == dx1 && dy0 == dy1) {
        return arc.nDirection > 0 ? 2 * kPi : -2 * kPi;
    }
    // Counter-clockwise turn from the start direction to the end direction.
    double dTurn = std::atan2(dx0 * dy1 - dy0 * dx1, dx0 * dx1 + dy0 * dy1);
    if (dTurn < 0) {
        dTurn += 2 * kPi;
    }
    if (dTurn == 0) {
        return 0;
    }
    return arc.nDirection > 0 ? dTurn : -(2 * kPi - dTurn);
}

void CArcFlattener::Extents(CPoint ptFrom, CPoint ptTo, CPoint ptCentre, int nDirection, double* pMinX,
                            double* pMinY, double* pMaxX, double* pMaxY) {
    double dMinX = std::min<double>(ptFrom.x, ptTo.x), dMaxX = std::max<double>(ptFrom.x, ptTo.x);
    double dMinY = std::min<double>(ptFrom.y, ptTo.y), dMaxY = std::max<double>(ptFrom.y, ptTo.y);
    const CArcShape arc = CArcShape::Of(ptFrom, ptTo, ptCentre, nDirection);
    const double dSweep = Sweep(arc);
    if (dSweep != 0) {
        const double dx0 = double(arc.dx0), dy0 = double(arc.dy0);
        const double dx1 = double(arc.dx1), dy1 = double(arc.dy1);
        const double dRadius = std::max(std::hypot(dx0, dy0), std::hypot(dx1, dy1));
        const double dStart = std::atan2(dy0, dx0);
        // Directions the arc passes: both ends and every axis direction
        // inside the sweep, all at the larger radius.
        auto include = [&](double dAngle) {
            const double x = ptCentre.x + dRadius * std::cos(dAngle);
            const double y = ptCentre.y + dRadius * std::sin(dAngle);
            dMinX = std::min(dMinX, x);
            dMaxX = std::max(dMaxX, x);
            dMinY = std::min(dMinY, y);
            dMaxY = std::max(dMaxY, y);
        };
        include(dStart);
        include(dStart + dSweep);
        const double dLow = std::min(dStart, dStart + dSweep), dHigh = std::max(dStart, dStart + dSweep);
        for (double dAxis = std::ceil(dLow / (kPi / 2)) * (kPi / 2); dAxis <= dHigh; dAxis += kPi / 2) {
            include(dAxis);
        }
    }
    *pMinX = dMinX;
    *pMinY = dMinY;
    *pMaxX = dMaxX;
    *pMaxY = dMaxY;
}

void CArcFlattener::ChordSteps(const CArcShape& arc, std::vector<double>& steps) const {
    steps.clear();
    const double dSweep = Sweep(arc);
    if (dSweep == 0) {
        return;
    }
    const double dx0 = double(arc.dx0), dy0 = double(arc.dy0);
    const double dx1 = double(arc.dx1), dy1 = double(arc.dy1);
    const double dRadius0 = std::hypot(dx0, dy0), dRadius1 = std::hypot(dx1, dy1);
    const int nSegments = SegmentCount(std::max(dRadius0, dRadius1), std::fabs(dSweep));
    const double dStart = std::atan2(dy0, dx0);
    steps.reserve(2 * size_t(nSegments - 1));
    for (int i = 1; i < nSegments; ++i) {
        const double t = double(i) / nSegments;
        const double dAngle = dStart + t * dSweep;
        const double dRadius = dRadius0 + t * (dRadius1 - dRadius0);
        steps.push_back(dRadius * std::cos(dAngle));
        steps.push_back(dRadius * std::sin(dAngle));
    }
}

void CArcFlattener::AppendChords(const std::vector<double>& steps, CPoint ptCentre, CPoint ptTo,
                                 std::vector<CPoint>& points) {
    for (size_t i = 0; i + 1 < steps.size(); i += 2) {
        const int32_t x = RoundToGrid(ptCentre.x + steps[i]), y = RoundToGrid(ptCentre.y + steps[i + 1]);
        if (points.empty() || points.back().x != x || points.back().y != y) {
            // Coordinates stored one by one where they stay: a point put
            // together on the stack and copied whole was read back at once
            // from two stores, which the processor cannot forward.
            points.emplace_back();
            points.back().x = x;
            points.back().y = y;
        }
    }
    points.push_back(ptTo);
}

} // namespace tessaline
