// Polygons with arcs as the host tool holds them: vertices, bounds, arc
// geometry and area.
#pragma once

#include <cstdint>
#include <vector>

// One vertex of a closed polygon. The segment that ends at this vertex is
// straight when m_nArc is 0; otherwise it is an arc about (m_nCx, m_nCy),
// counter-clockwise for 1 and clockwise for -1. The first vertex carries no
// segment (its arc fields are 0): the closing segment is always straight.
struct CVertex {
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    int32_t m_nArc = 0;
    int32_t m_nCx = 0;
    int32_t m_nCy = 0;
};

struct CPolygon {
    std::vector<CVertex> m_arrVertices;
};

struct CBounds {
    double m_dMinX = 0;
    double m_dMinY = 0;
    double m_dMaxX = 0;
    double m_dMaxY = 0;
    bool m_bEmpty = true;

    void Add(double dX, double dY);
    void Add(const CBounds& other);
};

// Geometry of one arc segment from (x0, y0) to (x1, y1) about a centre.
struct CArcGeometry {
    double m_dRadius = 0;
    double m_dStartAngle = 0;
    // Signed swept angle: > 0 counter-clockwise, < 0 clockwise; a full
    // circle when both ends coincide.
    double m_dSweep = 0;
};

CArcGeometry ArcGeometry(double dX0, double dY0, double dX1, double dY1, double dCx, double dCy,
                         int32_t nArc);

// Signed area (counter-clockwise > 0), arcs included as true circular
// segments, in coordinate units squared.
double SignedArea(const CPolygon& polygon);

// Bounding box including the parts of arcs that bulge past their ends.
CBounds PolygonBounds(const CPolygon& polygon);
