#include "snap_exact.h"

#include <cmath>

namespace tessaline {

namespace {

// n / d rounded to the nearest integer, halves upwards, for d > 0 and a
// quotient within 32 bits: floor((2n + d) / 2d). A floating estimate is
// corrected by exact comparisons, which is much cheaper than dividing
// 128-bit numbers.
int64_t RoundDiv(Int128 n, Int128 d) {
    const Int128 num = 2 * n + d, den = 2 * d;
    int64_t q = static_cast<int64_t>(std::floor(static_cast<double>(num) / static_cast<double>(den)));
    while (Int128(q) * den > num)
        --q;
    while (Int128(q + 1) * den <= num)
        ++q;
    return q;
}

// The same for 0 < d < 2^62, in 64 bits, with bExact cleared unless d
// divides n.
int64_t RoundDiv(int64_t n, int64_t d, bool& bExact) {
    int64_t q = n / d, r = n % d; // truncated towards zero
    if (r < 0) {
        --q;
        r += d;
    }
    bExact = bExact && r == 0;
    return 2 * r >= d ? q + 1 : q;
}

bool Within20Bits(int64_t v) {
    return uint64_t(v + (int64_t(1) << 20)) < (uint64_t(1) << 21);
}

} // namespace

CPoint RoundedCrossing(CPoint a, CPoint b, CPoint c, CPoint d, bool& bOnGrid) {
    const int64_t rx = int64_t(b.x) - a.x, ry = int64_t(b.y) - a.y;
    const int64_t sx = int64_t(d.x) - c.x, sy = int64_t(d.y) - c.y;
    const int64_t qx = int64_t(c.x) - a.x, qy = int64_t(c.y) - a.y;
    if (Within20Bits(rx) && Within20Bits(ry) && Within20Bits(sx) && Within20Bits(sy) && Within20Bits(qx) &&
        Within20Bits(qy)) {
        // The segments of a board: den and num stay below 2^41, their
        // products with rx and ry below 2^61.
        int64_t den = rx * sy - ry * sx, num = qx * sy - qy * sx;
        if (den < 0) {
            den = -den;
            num = -num;
        }
        bOnGrid = true;
        return CPoint{static_cast<int32_t>(a.x + RoundDiv(num * rx, den, bOnGrid)),
                      static_cast<int32_t>(a.y + RoundDiv(num * ry, den, bOnGrid))};
    }
    Int128 den = Int128(rx) * sy - Int128(ry) * sx;
    Int128 num = Int128(qx) * sy - Int128(qy) * sx;
    if (den < 0) {
        den = -den;
        num = -num;
    }
    // The crossing lies inside both segments, so the rounded point stays
    // within their boxes and in 32 bits.
    const CPoint p{static_cast<int32_t>(a.x + RoundDiv(num * rx, den)),
                   static_cast<int32_t>(a.y + RoundDiv(num * ry, den))};
    bOnGrid = Int128(int64_t(p.x) - a.x) * den == num * rx && Int128(int64_t(p.y) - a.y) * den == num * ry;
    return p;
}

} // namespace tessaline
