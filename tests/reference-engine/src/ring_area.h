// Exact ring areas in 128 bits, and the coordinates of either kind of point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessaline_reference/engine_types.h"

namespace tessaline_reference {

// Twice the signed area of a closed ring (positive counter-clockwise), kept
// exactly in 128 bits: coordinate differences reach 2^32, so neither their
// products nor the sum of those fit 64 bits.
class CTwiceArea {
  public:
    CTwiceArea() : m_nLow(0), m_nHigh(0) {}

    template <typename Iter> static CTwiceArea OfRing(Iter first, Iter last);

    // Adds a * b - c * d.
    void AddCross(int64_t a, int64_t b, int64_t c, int64_t d);
    int Sign() const;
    // Compares the absolute value with a non-negative 64-bit value.
    bool AbsLess(uint64_t nValue) const;
    double ToDouble() const;

  private:
    void AddProduct(int64_t a, int64_t b, bool bNegate);

    uint64_t m_nLow;
    int64_t m_nHigh;
};

// Coordinates of our own points and of points with x() and y() accessors.
inline int64_t CoordX(const CPoint& pt) {
    return pt.x;
}
inline int64_t CoordY(const CPoint& pt) {
    return pt.y;
}
template <typename Point> int64_t CoordX(const Point& pt) {
    return pt.x();
}
template <typename Point> int64_t CoordY(const Point& pt) {
    return pt.y();
}

template <typename Iter> CTwiceArea CTwiceArea::OfRing(Iter first, Iter last) {
    CTwiceArea area;
    if (first == last) {
        return area;
    }
    // Relative to the first vertex: smaller terms, same sum.
    const int64_t x0 = CoordX(*first), y0 = CoordY(*first);
    Iter it = first;
    int64_t px = 0, py = 0;
    for (++it; it != last; ++it) {
        const int64_t x = CoordX(*it) - x0, y = CoordY(*it) - y0;
        area.AddCross(px, y, x, py);
        px = x;
        py = y;
    }
    return area;
}

} // namespace tessaline_reference
