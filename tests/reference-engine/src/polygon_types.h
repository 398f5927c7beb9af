// Boost.Polygon types the engine works with, and CPoint made usable as a
// Boost.Polygon point so rings go into polygon sets without copying.
#pragma once

#include <boost/polygon/polygon.hpp>

#include "tessaline_reference/engine_types.h"

namespace boost {
namespace polygon {

template <> struct geometry_concept<tessaline_reference::CPoint> { typedef point_concept type; };

template <> struct point_traits<tessaline_reference::CPoint> {
    typedef int32_t coordinate_type;
    static coordinate_type get(const tessaline_reference::CPoint& pt, orientation_2d orient) {
        return orient == HORIZONTAL ? pt.x : pt.y;
    }
};

template <> struct point_mutable_traits<tessaline_reference::CPoint> {
    typedef int32_t coordinate_type;
    static void set(tessaline_reference::CPoint& pt, orientation_2d orient, coordinate_type value) {
        (orient == HORIZONTAL ? pt.x : pt.y) = value;
    }
    static tessaline_reference::CPoint construct(coordinate_type x, coordinate_type y) {
        return tessaline_reference::CPoint{x, y};
    }
};

} // namespace polygon
} // namespace boost

namespace tessaline_reference {

typedef boost::polygon::polygon_set_data<int32_t> CPolygonSet;
// Sets whose edges all run at multiples of 45 degrees: a much faster
// scanline (and a Manhattan one when there are no diagonals).
typedef boost::polygon::polygon_45_set_data<int32_t> CPolygon45Set;
typedef boost::polygon::polygon_data<int32_t> CPolygon;
typedef boost::polygon::polygon_with_holes_data<int32_t> CPolygonWithHoles;

} // namespace tessaline_reference
