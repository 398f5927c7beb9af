// Exact predicates of snap rounding: where two segments cross, which grid
// point a crossing rounds to, and which pixels a segment passes through.
#pragma once

#include <cstdlib>

#include "always_inline.h"
#include "exact.h"

namespace tessaline {

inline bool Fits64(Int128 n) {
    return n == Int128(int64_t(n));
}

// floor(n / d) for d > 0, with the remainder n - d floor(n / d) in r (C++
// division truncates towards zero): a single instruction.
inline int64_t FloorDiv64(int64_t n, int64_t d, int64_t& r) {
    int64_t q = n / d;
    r = n % d;
    if (r < 0) {
        --q;
        r += d;
    }
    return q;
}

// floor(n / d) for d > 0.
inline Int128 FloorDiv(Int128 n, Int128 d) {
    // Most quotients the grid asks for are of 64-bit numbers; 128-bit
    // division is a library call.
    if (Fits64(n) && Fits64(d)) {
        int64_t r;
        return FloorDiv64(int64_t(n), int64_t(d), r);
    }
    Int128 q = n / d;
    if (q * d > n)
        --q;
    return q;
}

// Whether segments ab and cd cross at a single point inside both: neither
// touches the other's line at an end, and they are not collinear.
inline bool CrossProperly(CPoint a, CPoint b, CPoint c, CPoint d) {
    const int o1 = Orient(a, b, c), o2 = Orient(a, b, d);
    if (o1 * o2 >= 0)
        return false;
    const int o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    return o3 * o4 < 0;
}

// The grid point nearest to the crossing point of segments ab and cd, which
// must cross properly; halves round upwards, so the point lies in the
// returned point's hot pixel (see PassesThroughPixel). The crossing is
// a + t (b - a) with t = Cross(c - a, d - c) / Cross(b - a, d - c); the
// numerators reach 2^97, within Int128. bOnGrid: whether the crossing is
// that point itself.
CPoint RoundedCrossing(CPoint a, CPoint b, CPoint c, CPoint d, bool& bOnGrid);

// How segment ab (a != b) meets the hot pixel of grid point p: the
// half-open unit square [p.x - 1/2, p.x + 1/2) x [p.y - 1/2, p.y + 1/2),
// which holds exactly the points that round to p. The pixels partition the
// plane, so every segment meets a well defined run of them. kTouchesCorner:
// the segment misses the pixel but runs through one of its corners that
// belong to neighbouring pixels.
enum EPixelContact { kMissesPixel, kMeetsPixel, kTouchesCorner };

TESSALINE_ALWAYS_INLINE inline EPixelContact PixelContact(CPoint a, CPoint b, CPoint p) {
    // The ends are grid points and the pixel's sides are not, so the
    // segment's box meets the pixel exactly when it holds p.
    if ((p.x < a.x && p.x < b.x) || (p.x > a.x && p.x > b.x) || (p.y < a.y && p.y < b.y) ||
        (p.y > a.y && p.y > b.y))
        return kMissesPixel;
    // Twice the cross product of (b - a) with each corner (p +- 1/2) - a is
    // f +- dx +- dy, f twice the one with p: the line meets the open square
    // exactly when |f| < |dx| + |dy|, and misses the closed one when |f| is
    // more. A board's segments are far shorter than 2^30, and then f fits
    // 64 bits (p lies in the box); else, and on a corner, the corners decide.
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t nWidth = std::abs(dx) + std::abs(dy);
    if (nWidth < (int64_t(1) << 30)) {
        const int64_t f = 2 * (dx * (int64_t(p.y) - a.y) - dy * (int64_t(p.x) - a.x));
        if (f < nWidth && f > -nWidth)
            return kMeetsPixel;
        if (f > nWidth || f < -nWidth)
            return kMissesPixel;
    }
    const Int128 f = 2 * Cross(a, b, p);
    const Int128 lowerLeft = f - dx + dy, lowerRight = f - dx - dy;
    const Int128 upperLeft = f + dx + dy, upperRight = f + dx - dy;
    const bool bAbove = lowerLeft > 0 || lowerRight > 0 || upperLeft > 0 || upperRight > 0;
    const bool bBelow = lowerLeft < 0 || lowerRight < 0 || upperLeft < 0 || upperRight < 0;
    if (bAbove && bBelow)
        return kMeetsPixel; // the line runs through the inside
    // The line misses the closed square or touches it at one corner (it
    // cannot run along a side, which lies half-way between grid lines); of
    // the corners only the lower left one belongs to the pixel.
    if (lowerLeft == 0)
        return kMeetsPixel;
    return lowerRight == 0 || upperLeft == 0 || upperRight == 0 ? kTouchesCorner : kMissesPixel;
}

inline bool PassesThroughPixel(CPoint a, CPoint b, CPoint p) {
    return PixelContact(a, b, p) == kMeetsPixel;
}

} // namespace tessaline
