/*
 * Measures polygon rings kept as one flat point array that is cut into rings by begin and end
 * indices, and prints 128-bit results as decimal text. Areas stay exact integers, doubled so that
 * no half is lost, and their sign carries the direction of the ring. Summing over the rings
 * therefore subtracts clockwise holes from counterclockwise outlines.
 */
#include "polygon_check/rings.h"

#include <algorithm>
#include <cmath>

namespace polygon_check {

Int128 TwiceRingArea(const CRings& rings, size_t i) {
    const size_t nBegin = rings.Begin(i), nEnd = rings.End(i);
    if (nEnd - nBegin < 3) {
        return 0;
    }
    // Relative to the first vertex: every product fits 66 bits.
    const int64_t x0 = rings.points[nBegin].x, y0 = rings.points[nBegin].y;
    Int128 nSum = 0;
    // Fans triangles out from the first vertex. The square (0,0), (2,0), (2,2), (0,2) adds 4 and
    // 4, giving 8, twice its area of 4.
    for (size_t k = nBegin + 1; k + 1 < nEnd; ++k) {
        const int64_t ax = rings.points[k].x - x0, ay = rings.points[k].y - y0;
        const int64_t bx = rings.points[k + 1].x - x0, by = rings.points[k + 1].y - y0;
        nSum += Int128(ax) * by - Int128(ay) * bx;
    }
    return nSum;
}

Int128 TwiceTotalArea(const CRings& rings) {
    Int128 nSum = 0;
    for (size_t i = 0; i < rings.Count(); ++i) {
        nSum += TwiceRingArea(rings, i);
    }
    return nSum;
}

double Perimeter(const CRings& rings) {
    double dSum = 0;
    for (size_t i = 0; i < rings.Count(); ++i) {
        const size_t nBegin = rings.Begin(i), nEnd = rings.End(i);
        for (size_t k = nBegin; k < nEnd; ++k) {
            const CPt a = rings.points[k], b = rings.points[k + 1 == nEnd ? nBegin : k + 1];
            dSum += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        }
    }
    return dSum;
}

size_t VertexCount(const CRings& rings) {
    return rings.points.size();
}

std::string ToString(Int128 n) {
    if (n == 0) {
        return "0";
    }
    const bool bNegative = n < 0;
    // Negating as unsigned stays defined even for the most negative value, whose magnitude no
    // signed 128-bit integer can hold.
    unsigned __int128 u =
        bNegative ? 0 - static_cast<unsigned __int128>(n) : static_cast<unsigned __int128>(n);
    std::string str;
    while (u != 0) {
        str.push_back(static_cast<char>('0' + static_cast<int>(u % 10)));
        u /= 10;
    }
    if (bNegative) {
        str.push_back('-');
    }
    std::reverse(str.begin(), str.end());
    return str;
}

} // namespace polygon_check
