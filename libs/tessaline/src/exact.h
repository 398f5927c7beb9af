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

inline int SignOf(Int128 n) { return (n > 0) - (n < 0); }

// Cross product of (b - a) and (c - a): positive when a, b, c turn
// counter-clockwise, zero when they are on one line.
inline Int128 Cross(CPoint a, CPoint b, CPoint c) {
    const int64_t abx = int64_t(b.x) - a.x, aby = int64_t(b.y) - a.y;
    const int64_t acx = int64_t(c.x) - a.x, acy = int64_t(c.y) - a.y;
    return Int128(abx) * acy - Int128(aby) * acx;
}

inline int Orient(CPoint a, CPoint b, CPoint c) { return SignOf(Cross(a, b, c)); }

// The sweep order of points: by x, then by y.
inline bool SweepLess(CPoint a, CPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

} // namespace tessaline
