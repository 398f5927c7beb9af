// Exact integer predicates on grid points: every topological decision of the
// engine (which way a turn goes, which edge lies above) is made here, never
// in floating point.
#pragma once

#include <cstdint>

#include "engine_types.h"

namespace tessaline {

// Coordinate differences of 32-bit points need 33 bits, their products 66:
// 128-bit integers hold every product and every sum of two.
typedef __int128 Int128;

inline int SignOf(Int128 n) {
    return (n > 0) - (n < 0);
}

// Cross product of (b - a) and (c - a): positive when a, b, c turn
// counter-clockwise, zero when they are on one line.
inline Int128 Cross(CPoint a, CPoint b, CPoint c) {
    const int64_t abx = int64_t(b.x) - a.x, aby = int64_t(b.y) - a.y;
    const int64_t acx = int64_t(c.x) - a.x, acy = int64_t(c.y) - a.y;
    return Int128(abx) * acy - Int128(aby) * acx;
}

inline int Orient(CPoint a, CPoint b, CPoint c) {
    return SignOf(Cross(a, b, c));
}

// The sweep order of points: by x, then by y.
inline bool SweepLess(CPoint a, CPoint b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Whether non-vertical segment ab (a before b in sweep order) lies below
// segment cd (likewise) where both cross one vertical line and they meet
// at most at their ends: compared where the later-starting one starts, or,
// from a common start, by its other end. The order of the edges a sweep
// line crosses.
inline bool SegmentBelow(CPoint a, CPoint b, CPoint c, CPoint d) {
    if (SweepLess(a, c) || a == c) {
        const int o = Orient(a, b, c);
        return (o != 0 ? o : Orient(a, b, d)) > 0;
    }
    const int o = Orient(c, d, a);
    return (o != 0 ? o : Orient(c, d, b)) < 0;
}

// Which half of the turn a direction lies in, counting counter-clockwise
// from straight down: 0 from straight down up to (not including) straight
// up, 1 from straight up round to straight down.
inline int HalfTurn(int64_t dx, int64_t dy) {
    return (dx > 0 || (dx == 0 && dy < 0)) ? 0 : 1;
}

// True when the direction from o to a comes before the direction from o to
// b, counter-clockwise from straight down: the order of edges round a vertex.
inline bool AngleLess(CPoint o, CPoint a, CPoint b) {
    const int nHalfA = HalfTurn(int64_t(a.x) - o.x, int64_t(a.y) - o.y);
    const int nHalfB = HalfTurn(int64_t(b.x) - o.x, int64_t(b.y) - o.y);
    if (nHalfA != nHalfB) {
        return nHalfA < nHalfB;
    }
    return Cross(o, a, b) > 0;
}

// Twice the signed area of a ring given by indices into a point list
// (positive counter-clockwise). Terms are taken relative to the first
// point: each is below 2^65, so any ring of fewer than 2^60 points sums
// exactly.
template <typename Index>
Int128 TwiceRingArea(const CPoint* pPoints, const Index* pFirst, const Index* pLast) {
    Int128 nSum = 0;
    if (pFirst == pLast) {
        return nSum;
    }
    const CPoint o = pPoints[*pFirst];
    for (const Index* p = pFirst + 1; p + 1 < pLast; ++p) {
        nSum += Cross(o, pPoints[p[0]], pPoints[p[1]]);
    }
    return nSum;
}

// True when, turning clockwise from the direction o -> ref, the direction
// o -> a is met before o -> b; the direction of ref itself is met last.
inline bool ClockwiseLess(CPoint o, CPoint ref, CPoint a, CPoint b) {
    const auto half = [&](CPoint p) {
        const int nSide = Orient(o, ref, p);
        if (nSide != 0) {
            return nSide < 0 ? 0 : 1;
        }
        const Int128 nDot = Int128(int64_t(ref.x) - o.x) * (int64_t(p.x) - o.x) +
                            Int128(int64_t(ref.y) - o.y) * (int64_t(p.y) - o.y);
        return nDot < 0 ? 0 : 2;
    };
    const int nHalfA = half(a), nHalfB = half(b);
    if (nHalfA != nHalfB) {
        return nHalfA < nHalfB;
    }
    return nHalfA != 2 && Orient(o, a, b) < 0;
}

} // namespace tessaline
