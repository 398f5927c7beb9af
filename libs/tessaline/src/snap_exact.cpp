#include "snap_exact.h"

#include <cmath>

namespace tessaline {

namespace {

// n / d rounded to the nearest integer, halves upwards, for d > 0 and a
// quotient within 32 bits: floor((2n + d) / 2d); bExact is cleared unless d
// divides n.
int64_t RoundDiv(Int128 n, Int128 d, bool& bExact) {
    if (Fits64(n) && Fits64(d)) {
        // A board's crossings: one 64-bit division, whose remainder tells
        // the rounding and the rest.
        int64_t r;
        const int64_t q = FloorDiv64(int64_t(n), int64_t(d), r);
        bExact = bExact && r == 0;
        return r >= int64_t(d) - r ? q + 1 : q;
    }
    // A floating estimate corrected by exact comparisons, which is much
    // cheaper than dividing 128-bit numbers.
    const Int128 num = 2 * n + d, den = 2 * d;
    int64_t q = static_cast<int64_t>(std::floor(static_cast<double>(num) / static_cast<double>(den)));
    while (Int128(q) * den > num)
        --q;
    while (Int128(q + 1) * den <= num)
        ++q;
    bExact = bExact && Int128(q) * d == n;
    return q;
}

} // namespace

CPoint RoundedCrossing(CPoint a, CPoint b, CPoint c, CPoint d, bool& bOnGrid) {
    const int64_t rx = int64_t(b.x) - a.x, ry = int64_t(b.y) - a.y;
    const int64_t sx = int64_t(d.x) - c.x, sy = int64_t(d.y) - c.y;
    const int64_t qx = int64_t(c.x) - a.x, qy = int64_t(c.y) - a.y;
    Int128 den = Int128(rx) * sy - Int128(ry) * sx;
    Int128 num = Int128(qx) * sy - Int128(qy) * sx;
    if (den < 0) {
        den = -den;
        num = -num;
    }
    // The crossing lies inside both segments, so the rounded point stays
    // within their boxes and in 32 bits.
    bOnGrid = true;
    return CPoint{static_cast<int32_t>(a.x + RoundDiv(num * rx, den, bOnGrid)),
                  static_cast<int32_t>(a.y + RoundDiv(num * ry, den, bOnGrid))};
}

} // namespace tessaline
