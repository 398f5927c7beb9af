#pragma once

// Boost.Polygon types the engine works with, and CPoint made usable as a
// Boost.Polygon point so rings go into polygon sets without copying.
#include <boost/polygon/polygon.hpp>

#include "engine_types.h"

namespace boost {
namespace polygon {

template <>
struct geometry_concept<tessaline::CPoint> {
    typedef point_concept type;
};

template <>
struct point_traits<tessaline::CPoint> {
    typedef int32_t coordinate_type;
    static coordinate_type get(const tessaline::CPoint& pt, orientation_2d orient) {
        return orient == HORIZONTAL ? pt.x : pt.y;
    }
};

template <>
struct point_mutable_traits<tessaline::CPoint> {
    typedef int32_t coordinate_type;
    static void set(tessaline::CPoint& pt, orientation_2d orient, coordinate_type value) {
        (orient == HORIZONTAL ? pt.x : pt.y) = value;
    }
    static tessaline::CPoint construct(coordinate_type x, coordinate_type y) { return tessaline::CPoint{x, y}; }
};

} // namespace polygon
} // namespace boost

namespace tessaline {

typedef boost::polygon::polygon_set_data<int32_t> CPolygonSet;
// Sets whose edges all run at multiples of 45 degrees: a much faster
// scanline (and a Manhattan one when there are no diagonals).
typedef boost::polygon::polygon_45_set_data<int32_t> CPolygon45Set;
typedef boost::polygon::polygon_data<int32_t> CPolygon;
typedef boost::polygon::polygon_with_holes_data<int32_t> CPolygonWithHoles;

} // namespace tessaline
