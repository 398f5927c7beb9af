// The noding step checked against brute force: planarity, vertices kept or
// near a crossing, and the winding number of every region unchanged away
// from the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "noder.h"
#include "radix_sort.h"
#include "segment_grid.h"
#include "snap_exact.h"

using namespace tessaline;

namespace {

typedef __int128 Wide;

const int32_t kMax = std::numeric_limits<int32_t>::max();
const int32_t kMin = std::numeric_limits<int32_t>::min();

// The checker's own predicates, written apart from the engine's.
Wide Turn(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
    return Wide(bx - ax) * (cy - ay) - Wide(by - ay) * (cx - ax);
}
int Sign(Wide n) {
    return n > 0 ? 1 : n < 0 ? -1 : 0;
}
bool Before(CPoint p, CPoint q) {
    return p.x != q.x ? p.x < q.x : p.y < q.y;
}

bool StrictlyInside(CPoint a, CPoint b, CPoint p) {
    if (p == a || p == b || Turn(a.x, a.y, b.x, b.y, p.x, p.y) != 0)
        return false;
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool ProperCrossing(CPoint a, CPoint b, CPoint c, CPoint d) {
    return Sign(Turn(a.x, a.y, b.x, b.y, c.x, c.y)) * Sign(Turn(a.x, a.y, b.x, b.y, d.x, d.y)) < 0 &&
           Sign(Turn(c.x, c.y, d.x, d.y, a.x, a.y)) * Sign(Turn(c.x, c.y, d.x, d.y, b.x, b.y)) < 0;
}

// The exact crossing point of two properly crossing segments as
// (x0 + nx / den, y0 + ny / den), den > 0.
struct CCrossing {
    CPoint origin;
    Wide nx, ny, den;
};

CCrossing CrossingOf(CPoint a, CPoint b, CPoint c, CPoint d) {
    const int64_t rx = int64_t(b.x) - a.x, ry = int64_t(b.y) - a.y;
    const int64_t sx = int64_t(d.x) - c.x, sy = int64_t(d.y) - c.y;
    Wide den = Wide(rx) * sy - Wide(ry) * sx;
    Wide t = Wide(int64_t(c.x) - a.x) * sy - Wide(int64_t(c.y) - a.y) * sx;
    if (den < 0) {
        den = -den;
        t = -t;
    }
    return {a, t * rx, t * ry, den};
}

// Whether |crossing - v| <= 1/2 on both axes: v is the crossing's hot pixel
// or touches it.
bool NearCrossing(const CCrossing& c, CPoint v) {
    const Wide ex = 2 * (c.nx - Wide(int64_t(v.x) - c.origin.x) * c.den);
    const Wide ey = 2 * (c.ny - Wide(int64_t(v.y) - c.origin.y) * c.den);
    return -c.den <= ex && ex <= c.den && -c.den <= ey && ey <= c.den;
}

struct CScaledEdge {
    Wide ax, ay, bx, by;
    int32_t winding[kRegionCount];
};

// Edges with coordinates times kScale, so that sample points can sit
// between grid points.
const int kScale = 8;

CScaledEdge Scaled(CPoint a, CPoint b) {
    return {Wide(a.x) * kScale, Wide(a.y) * kScale, Wide(b.x) * kScale, Wide(b.y) * kScale, {0, 0, 0, 0}};
}

Wide TurnWide(Wide ax, Wide ay, Wide bx, Wide by, Wide cx, Wide cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Whether the edge meets the closed square of half side nHalf around p
// (scaled units): separating axes x, y and the edge's normal.
bool NearEdge(const CScaledEdge& e, Wide px, Wide py, int nHalf = kScale) {
    if (std::max(e.ax, e.bx) < px - nHalf || std::min(e.ax, e.bx) > px + nHalf ||
        std::max(e.ay, e.by) < py - nHalf || std::min(e.ay, e.by) > py + nHalf)
        return false;
    int nPositive = 0, nNegative = 0;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2) {
            const int s = Sign(TurnWide(e.ax, e.ay, e.bx, e.by, px + sx * nHalf, py + sy * nHalf));
            nPositive += s > 0;
            nNegative += s < 0;
        }
    return nPositive < 4 && nNegative < 4;
}

// Winding numbers of a point on no edge, by the crossings of a ray to the
// right.
void AddWinding(const CScaledEdge& e, Wide px, Wide py, int64_t* pWinding) {
    int nDirection = 0;
    if (e.ay <= py && py < e.by && TurnWide(e.ax, e.ay, e.bx, e.by, px, py) > 0)
        nDirection = 1;
    else if (e.by <= py && py < e.ay && TurnWide(e.ax, e.ay, e.bx, e.by, px, py) < 0)
        nDirection = -1;
    for (int r = 0; r < kRegionCount; ++r)
        pWinding[r] += nDirection * e.winding[r];
}

// Everything the arrangement of the input must be; returns the number of
// sample points whose windings were compared.
int CheckArrangement(const std::vector<CInputEdge>& input, const CNodedGraph& graph, uint32_t nSeed,
                     int nSamples) {
    const CArray<CPoint>& v = graph.vertices;
    const CArray<CNodedEdge>& e = graph.edges;
    for (size_t i = 1; i < v.size(); ++i)
        EXPECT_TRUE(Before(v[i - 1], v[i])) << "vertices " << i - 1 << ", " << i << " out of order";
    std::set<std::pair<uint32_t, uint32_t>> setEnds;
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_LT(e[i].nFrom, e[i].nTo);
        EXPECT_LT(e[i].nTo, v.size());
        if (e[i].nTo >= v.size())
            return 0;
        EXPECT_TRUE(setEnds.insert({e[i].nFrom, e[i].nTo}).second) << "edge " << i << " repeated";
        bool bZero = true;
        for (int r = 0; r < kRegionCount; ++r)
            bZero = bZero && graph.Winding(e[i], r) == 0;
        EXPECT_FALSE(bZero) << "edge " << i << " carries nothing";
        if (i > 0) {
            EXPECT_LE(e[i - 1].nFrom, e[i].nFrom) << "edge " << i;
            if (e[i - 1].nFrom == e[i].nFrom) {
                const CPoint o = v[e[i].nFrom], p = v[e[i - 1].nTo], q = v[e[i].nTo];
                EXPECT_GT(Turn(o.x, o.y, p.x, p.y, q.x, q.y), 0)
                    << "edges " << i - 1 << ", " << i << " not ccw";
            }
        }
    }
    // Planarity by brute force.
    for (size_t i = 0; i < e.size(); ++i) {
        const CPoint a = v[e[i].nFrom], b = v[e[i].nTo];
        for (size_t j = i + 1; j < e.size(); ++j)
            EXPECT_FALSE(ProperCrossing(a, b, v[e[j].nFrom], v[e[j].nTo]))
                << "edges " << i << ", " << j << " cross";
        for (size_t k = 0; k < v.size(); ++k)
            EXPECT_FALSE(StrictlyInside(a, b, v[k])) << "vertex " << k << " inside edge " << i;
    }
    // Input vertices stay; other vertices are hot pixels of crossings.
    std::set<std::pair<int32_t, int32_t>> setInput;
    for (const CInputEdge& ie : input)
        if (ie.a != ie.b) {
            setInput.insert({ie.a.x, ie.a.y});
            setInput.insert({ie.b.x, ie.b.y});
        }
    std::set<std::pair<int32_t, int32_t>> setOutput;
    for (CPoint p : v)
        setOutput.insert({p.x, p.y});
    // An input vertex may go only when its edges cancel: run there and
    // back exactly, or bent together through the pixel of another vertex
    // (snap rounding may collapse a feature within a unit of hot pixels).
    for (const auto& p : setInput) {
        if (setOutput.count(p))
            continue;
        const CPoint v0 = {p.first, p.second};
        bool bCancels = true, bBent = false;
        for (const CInputEdge& ie : input) {
            if (ie.a == ie.b || (ie.a != v0 && ie.b != v0))
                continue;
            const CPoint far = ie.a == v0 ? ie.b : ie.a;
            // The windings leaving v towards far, from every edge through v.
            int64_t sum[kRegionCount] = {};
            for (const CInputEdge& je : input) {
                if (je.a == je.b || (je.a != v0 && je.b != v0 && !StrictlyInside(je.a, je.b, v0)))
                    continue;
                for (const CPoint end : {je.a, je.b})
                    if (end != v0 && Turn(v0.x, v0.y, far.x, far.y, end.x, end.y) == 0 &&
                        Wide(far.x - int64_t(v0.x)) * (end.x - int64_t(v0.x)) +
                                Wide(far.y - int64_t(v0.y)) * (end.y - int64_t(v0.y)) >
                            0)
                        sum[je.nRegion] += end == je.b ? 1 : -1;
            }
            for (int r = 0; r < kRegionCount; ++r)
                bCancels = bCancels && sum[r] == 0;
            std::vector<CPoint> arrNear(v.begin(), v.end());
            for (const auto& q : setInput)
                arrNear.push_back({q.first, q.second});
            for (CPoint q : arrNear)
                if (q != ie.a && q != ie.b && Turn(ie.a.x, ie.a.y, ie.b.x, ie.b.y, q.x, q.y) != 0 &&
                    NearEdge(Scaled(ie.a, ie.b), Wide(q.x) * kScale, Wide(q.y) * kScale, kScale / 2))
                    bBent = true;
        }
        for (const CInputEdge& ie : input)
            if (ie.a != ie.b && Turn(ie.a.x, ie.a.y, ie.b.x, ie.b.y, v0.x, v0.y) != 0 &&
                NearEdge(Scaled(ie.a, ie.b), Wide(v0.x) * kScale, Wide(v0.y) * kScale, kScale / 2))
                bBent = true; // an edge bent onto this vertex
        EXPECT_TRUE(bCancels || bBent) << "input vertex " << p.first << ", " << p.second << " lost";
    }
    std::vector<CCrossing> arrCrossings;
    for (size_t i = 0; i < input.size(); ++i)
        for (size_t j = i + 1; j < input.size(); ++j)
            if (ProperCrossing(input[i].a, input[i].b, input[j].a, input[j].b))
                arrCrossings.push_back(CrossingOf(input[i].a, input[i].b, input[j].a, input[j].b));
    for (CPoint p : v) {
        if (setInput.count({p.x, p.y}))
            continue;
        bool bNear = false;
        for (size_t k = 0; k < arrCrossings.size() && !bNear; ++k)
            bNear = NearCrossing(arrCrossings[k], p);
        EXPECT_TRUE(bNear) << "vertex " << p.x << ", " << p.y << " is neither input nor a crossing's pixel";
    }
    // Winding numbers at sample points more than a unit from every input
    // edge (snapping moves an edge by at most half a unit).
    std::vector<CScaledEdge> arrIn, arrOut;
    Wide minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool bFirst = true;
    for (const CInputEdge& ie : input) {
        if (ie.a == ie.b)
            continue;
        CScaledEdge s = Scaled(ie.a, ie.b);
        s.winding[ie.nRegion] = 1;
        arrIn.push_back(s);
        for (CPoint p : {ie.a, ie.b}) {
            if (bFirst || p.x < minX)
                minX = p.x;
            if (bFirst || p.x > maxX)
                maxX = p.x;
            if (bFirst || p.y < minY)
                minY = p.y;
            if (bFirst || p.y > maxY)
                maxY = p.y;
            bFirst = false;
        }
    }
    for (const CNodedEdge& ne : e) {
        CScaledEdge s = Scaled(v[ne.nFrom], v[ne.nTo]);
        for (int r = 0; r < kRegionCount; ++r)
            s.winding[r] = graph.Winding(ne, r);
        arrOut.push_back(s);
    }
    std::mt19937_64 random(nSeed);
    int nCompared = 0;
    for (int k = 0; k < nSamples; ++k) {
        // Anywhere in the box grown by two units, between grid points.
        const uint64_t nSpanX = uint64_t((maxX - minX + 4) * kScale),
                       nSpanY = uint64_t((maxY - minY + 4) * kScale);
        const Wide px = (minX - 2) * kScale + Wide(random() % nSpanX);
        const Wide py = (minY - 2) * kScale + Wide(random() % nSpanY);
        bool bNear = false;
        for (size_t i = 0; i < arrIn.size() && !bNear; ++i)
            bNear = NearEdge(arrIn[i], px, py);
        if (bNear)
            continue;
        int64_t inWinding[kRegionCount] = {}, outWinding[kRegionCount] = {};
        for (const CScaledEdge& s : arrIn)
            AddWinding(s, px, py, inWinding);
        for (const CScaledEdge& s : arrOut)
            AddWinding(s, px, py, outWinding);
        for (int r = 0; r < kRegionCount; ++r)
            EXPECT_EQ(inWinding[r], outWinding[r])
                << "region " << r << " at (" << double(px) / kScale << ", " << double(py) / kScale << ")";
        ++nCompared;
    }
    return nCompared;
}

void AddRing(std::vector<CInputEdge>& edges, const std::vector<CPoint>& ring, uint8_t nRegion = 0) {
    for (size_t i = 0; i < ring.size(); ++i)
        edges.push_back({ring[i], ring[(i + 1) % ring.size()], nRegion});
}

// The edges as sorted lines "x0,y0 x1,y1 w0 w1 w2 w3".
std::vector<std::string> Describe(const CNodedGraph& graph) {
    std::vector<std::string> arrLines;
    for (const CNodedEdge& e : graph.edges) {
        const CPoint a = graph.vertices[e.nFrom], b = graph.vertices[e.nTo];
        std::string s = std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(b.x) + "," +
                        std::to_string(b.y);
        for (int r = 0; r < kRegionCount; ++r)
            s += " " + std::to_string(graph.Winding(e, r));
        arrLines.push_back(s);
    }
    std::sort(arrLines.begin(), arrLines.end());
    return arrLines;
}

struct CPixelCase {
    CPoint a, b, p;
    bool bMeets;
};

// The pixel of p is [p - 1/2, p + 1/2) on both axes: of the four corners
// only the lower left one is in it.
TEST(Noder, PixelsAreHalfOpen) {
    const CPixelCase kCases[] = {
        {{0, 0}, {10, 10}, {1, 1}, true},
        {{0, 0}, {10, 10}, {1, 0}, false}, // touches its upper left corner
        {{0, 0}, {10, 10}, {0, 1}, false}, // touches its lower right corner
        {{0, 0}, {10, 10}, {6, 5}, false},
        {{0, 1}, {1, 0}, {1, 1}, true},  // touches its lower left corner only
        {{0, 1}, {1, 0}, {0, 0}, false}, // touches its upper right corner only
        {{0, 1}, {1, 0}, {0, 1}, true},  // its own end
        {{0, 0}, {10, 1}, {5, 1}, true}, // crosses its lower side at (5, 0.5)
        {{0, 0}, {10, 1}, {5, 0}, true},
        {{0, 0}, {10, 1}, {4, 1}, false},
        {{0, 0}, {10, -1}, {5, -1}, true}, // crosses its upper side at (5, -0.5)
        {{0, 0}, {10, -1}, {5, 0}, true},
        {{kMin, kMin}, {kMax, kMax}, {0, 0}, true},
        {{kMin, kMin}, {kMax, kMax}, {1, 0}, false},
        {{kMin, kMax}, {kMax, kMin}, {0, 0}, true}, // x + y = -1 crosses (-1/2, -1/2)
        {{kMin, kMax}, {kMax, kMin}, {-1, 0}, true},
        {{kMin, kMax}, {kMax, kMin}, {0, -1}, true},
        {{kMin, kMax}, {kMax, kMin}, {-1, -1}, false},
    };
    for (const CPixelCase& c : kCases) {
        EXPECT_EQ(PassesThroughPixel(c.a, c.b, c.p), c.bMeets)
            << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y << " at " << c.p.x << "," << c.p.y;
        EXPECT_EQ(PassesThroughPixel(c.b, c.a, c.p), c.bMeets) << "reversed";
    }
}

// How a segment meets a pixel, against the signs of the cross products
// at the pixel's four corners: short and long segments (on both sides of
// the 64-bit shortcut's 2^30), points in the box on, beside and near the
// line and anywhere in the box, so that every kind of contact comes up.
TEST(Noder, PixelContactAsTheCornersSay) {
    std::mt19937 random(41);
    const auto reference = [](CPoint a, CPoint b, CPoint p) {
        if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x) || p.y < std::min(a.y, b.y) ||
            p.y > std::max(a.y, b.y))
            return kMissesPixel;
        // Twice the cross product at corner p + (sx, sy) / 2.
        const auto at = [&](int sx, int sy) {
            const Int128 dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
            return dx * (2 * (Int128(p.y) - a.y) + sy) - dy * (2 * (Int128(p.x) - a.x) + sx);
        };
        const Int128 corners[4] = {at(-1, -1), at(1, -1), at(-1, 1), at(1, 1)};
        bool bAbove = false, bBelow = false;
        for (const Int128 c : corners) {
            bAbove = bAbove || c > 0;
            bBelow = bBelow || c < 0;
        }
        if (bAbove && bBelow)
            return kMeetsPixel;
        if (corners[0] == 0) // the lower left corner is the pixel's own
            return kMeetsPixel;
        return corners[1] == 0 || corners[2] == 0 || corners[3] == 0 ? kTouchesCorner : kMissesPixel;
    };
    int nCounts[3] = {0, 0, 0};
    for (int nTrial = 0; nTrial < 200000; ++nTrial) {
        const int64_t nReach = nTrial % 4 == 0   ? 6
                               : nTrial % 4 == 1 ? 1000
                               : nTrial % 4 == 2 ? (int64_t(1) << 30) - 3
                                                 : int64_t(1) << 31;
        const auto coordinate = [&](int64_t nFrom) {
            const int64_t v = nFrom + int64_t(random() % uint64_t(2 * nReach + 1)) - nReach;
            return int32_t(std::max<int64_t>(kMin, std::min<int64_t>(kMax, v)));
        };
        const CPoint a{coordinate(0), coordinate(0)};
        const CPoint b{coordinate(a.x), coordinate(a.y)};
        if (a == b)
            continue;
        // A point on the line through a grid point near it, then moved by up
        // to a unit.
        const double t = double(random() % 1001) / 1000;
        CPoint p{int32_t(std::llround(a.x + t * (double(b.x) - a.x))),
                 int32_t(std::llround(a.y + t * (double(b.y) - a.y)))};
        p.x = int32_t(
            std::max<int64_t>(kMin, std::min<int64_t>(kMax, int64_t(p.x) + int64_t(random() % 3) - 1)));
        p.y = int32_t(
            std::max<int64_t>(kMin, std::min<int64_t>(kMax, int64_t(p.y) + int64_t(random() % 3) - 1)));
        if (nTrial % 5 == 0) { // anywhere in the box, far from the line
            const auto within = [&](int32_t u, int32_t v) {
                const int64_t nLow = std::min(u, v), nSpan = std::abs(int64_t(u) - v);
                return int32_t(nLow + int64_t(random() % (uint64_t(nSpan) + 1)));
            };
            p = CPoint{within(a.x, b.x), within(a.y, b.y)};
        }
        const EPixelContact eExpected = reference(a, b, p);
        ++nCounts[eExpected];
        ASSERT_EQ(PixelContact(a, b, p), eExpected)
            << a.x << "," << a.y << " - " << b.x << "," << b.y << " at " << p.x << "," << p.y;
    }
    EXPECT_GT(nCounts[kMeetsPixel], 1000);
    EXPECT_GT(nCounts[kMissesPixel], 1000);
    EXPECT_GT(nCounts[kTouchesCorner], 100);
}

// A crossing rounds to the grid point whose pixel holds it, on boards
// (worked out in 64 bits) and beyond them up to the whole range, and is
// said to be on the grid exactly when it is that point. Spans of 2^20 and
// 2^21 give pairs on both sides of the 64-bit limit; some pairs are made to
// cross at a grid point.
TEST(Noder, CrossingsRoundIntoTheirPixel) {
    std::mt19937 random(7);
    for (const int64_t nSpan : {int64_t(64), int64_t(1) << 20, int64_t(1) << 21, int64_t(1) << 32}) {
        const auto coordinate = [&] {
            return int32_t(std::max<int64_t>(kMin, int64_t(random() % uint64_t(nSpan)) - nSpan / 2));
        };
        int nOnGrid = 0;
        for (int nFound = 0; nFound < 20000;) {
            CPoint a{coordinate(), coordinate()}, b{coordinate(), coordinate()};
            CPoint c{coordinate(), coordinate()}, d{coordinate(), coordinate()};
            if (nFound % 4 == 0) {
                // Through the middle of ab and of cd, both on the grid.
                const CPoint m{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
                const auto mirrored = [&](CPoint p, CPoint& q) {
                    const int64_t x = 2 * int64_t(m.x) - p.x, y = 2 * int64_t(m.y) - p.y;
                    q = CPoint{int32_t(std::clamp<int64_t>(x, kMin, kMax)),
                               int32_t(std::clamp<int64_t>(y, kMin, kMax))};
                    return q.x == x && q.y == y;
                };
                if (!mirrored(a, b) || !mirrored(c, d))
                    continue;
            }
            if (!CrossProperly(a, b, c, d))
                continue;
            ++nFound;
            // The crossing is a + (b - a) num / den.
            Int128 den = Int128(int64_t(b.x) - a.x) * (int64_t(d.y) - c.y) -
                         Int128(int64_t(b.y) - a.y) * (int64_t(d.x) - c.x);
            Int128 num = Int128(int64_t(c.x) - a.x) * (int64_t(d.y) - c.y) -
                         Int128(int64_t(c.y) - a.y) * (int64_t(d.x) - c.x);
            if (den < 0) {
                den = -den;
                num = -num;
            }
            bool bOnGrid = false;
            const CPoint p = RoundedCrossing(a, b, c, d, bOnGrid);
            // Twice the crossing less twice p, in units of 1 / den, lies in
            // [-1, 1): the pixel is half-open.
            const auto offset = [&](int32_t nFrom, int32_t nTo, int32_t nRounded) {
                return 2 * num * (int64_t(nTo) - nFrom) - 2 * den * (int64_t(nRounded) - nFrom);
            };
            const Int128 nOffX = offset(a.x, b.x, p.x), nOffY = offset(a.y, b.y, p.y);
            const auto where = [&] {
                return "span " + std::to_string(nSpan) + ": " + std::to_string(a.x) + "," +
                       std::to_string(a.y) + " - " + std::to_string(b.x) + "," + std::to_string(b.y) + " x " +
                       std::to_string(c.x) + "," + std::to_string(c.y) + " - " + std::to_string(d.x) + "," +
                       std::to_string(d.y) + " gave " + std::to_string(p.x) + "," + std::to_string(p.y);
            };
            ASSERT_TRUE(-den <= nOffX && nOffX < den && -den <= nOffY && nOffY < den) << where();
            ASSERT_EQ(bOnGrid, nOffX == 0 && nOffY == 0) << where();
            nOnGrid += bOnGrid;
        }
        EXPECT_GE(nOnGrid, 5000) << "span " << nSpan;
    }
}

struct CExactCase {
    const char* pName;
    std::vector<CInputEdge> input;
    std::vector<std::string> expected; // Describe() of the arrangement
};

std::ostream& operator<<(std::ostream& os, const CExactCase& c) {
    return os << c.pName;
}

class NoderExact : public ::testing::TestWithParam<CExactCase> {};

TEST_P(NoderExact, GivesTheArrangement) {
    const CExactCase& c = GetParam();
    CNodedGraph graph;
    NodeEdges(c.input, graph);
    EXPECT_EQ(Describe(graph), c.expected);
    CheckArrangement(c.input, graph, 1, 200);
}

const CExactCase kExactCases[] = {
    {"crossing on the grid",
     {{{0, 0}, {4, 4}, 0}, {{0, 4}, {4, 0}, 1}},
     {"0,0 2,2 1 0 0 0", "0,4 2,2 0 1 0 0", "2,2 4,0 0 1 0 0", "2,2 4,4 1 0 0 0"}},
    // The crossing (1.5, 0.5) rounds halves upwards, to (2, 1).
    {"crossing between grid points",
     {{{0, 0}, {3, 1}, 0}, {{0, 1}, {3, 0}, 0}},
     {"0,0 2,1 1 0 0 0", "0,1 2,1 1 0 0 0", "2,1 3,0 1 0 0 0", "2,1 3,1 1 0 0 0"}},
    {"T-junction splits the edge touched",
     {{{0, 0}, {4, 0}, 0}, {{2, 3}, {2, 0}, 2}},
     {"0,0 2,0 1 0 0 0", "2,0 2,3 0 0 -1 0", "2,0 4,0 1 0 0 0"}},
    {"collinear overlap, same direction",
     {{{0, 0}, {4, 0}, 0}, {{2, 0}, {6, 0}, 0}},
     {"0,0 2,0 1 0 0 0", "2,0 4,0 2 0 0 0", "4,0 6,0 1 0 0 0"}},
    {"collinear overlap, opposite directions cancel",
     {{{0, 0}, {4, 0}, 0}, {{6, 0}, {2, 0}, 0}},
     {"0,0 2,0 1 0 0 0", "4,0 6,0 -1 0 0 0"}},
    {"opposite edges of two regions stay", {{{0, 0}, {4, 4}, 0}, {{4, 4}, {0, 0}, 3}}, {"0,0 4,4 1 0 0 -1"}},
    {"one edge inside another, slanted",
     {{{0, 0}, {9, 3}, 1}, {{6, 2}, {3, 1}, 1}},
     {"0,0 3,1 0 1 0 0", "6,2 9,3 0 1 0 0"}},
    {"star through one point",
     {{{-5, -3}, {5, 3}, 0},
      {{-3, -5}, {3, 5}, 0},
      {{-5, 0}, {5, 0}, 0},
      {{0, -5}, {0, 5}, 0},
      {{5, -5}, {-5, 5}, 0}},
     {"-3,-5 0,0 1 0 0 0", "-5,-3 0,0 1 0 0 0", "-5,0 0,0 1 0 0 0", "-5,5 0,0 -1 0 0 0", "0,-5 0,0 1 0 0 0",
      "0,0 0,5 1 0 0 0", "0,0 3,5 1 0 0 0", "0,0 5,-5 -1 0 0 0", "0,0 5,0 1 0 0 0", "0,0 5,3 1 0 0 0"}},
    {"diagonals of the largest square",
     {{{-kMax, -kMax}, {kMax, kMax}, 0}, {{-kMax, kMax}, {kMax, -kMax}, 0}},
     {"-2147483647,-2147483647 0,0 1 0 0 0", "-2147483647,2147483647 0,0 1 0 0 0",
      "0,0 2147483647,-2147483647 1 0 0 0", "0,0 2147483647,2147483647 1 0 0 0"}},
    // y = x and x + y = -1 cross at (-1/2, -1/2), which rounds to (0, 0).
    {"diagonals of the whole grid",
     {{{kMin, kMin}, {kMax, kMax}, 0}, {{kMin, kMax}, {kMax, kMin}, 0}},
     {"-2147483648,-2147483648 0,0 1 0 0 0", "-2147483648,2147483647 0,0 1 0 0 0",
      "0,0 2147483647,-2147483648 1 0 0 0", "0,0 2147483647,2147483647 1 0 0 0"}},
    // Without a crossing nothing bends: (0,0)-(10,1) passes within half a
    // unit of (5,1) and (4,0).
    {"a ring near a vertex stays as it is",
     {{{0, 0}, {10, 1}, 0}, {{5, 1}, {5, 3}, 0}, {{4, 0}, {4, -3}, 1}},
     {"0,0 10,1 1 0 0 0", "4,-3 4,0 0 -1 0 0", "5,1 5,3 1 0 0 0"}},
    // The crossing (3, 0.3) rounds to (3, 0) and bends the edge, which
    // then runs through every pixel it meets: that of (5,1) too, whose
    // lower side it crosses at (5, 0.5).
    {"a bent edge runs through every pixel it meets",
     {{{0, 0}, {10, 1}, 0}, {{5, 1}, {5, 3}, 0}, {{3, -2}, {3, 2}, 1}},
     {"0,0 3,0 1 0 0 0", "3,-2 3,0 0 1 0 0", "3,0 3,2 0 1 0 0", "3,0 5,1 1 0 0 0", "5,1 10,1 1 0 0 0",
      "5,1 5,3 1 0 0 0"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoderExact, ::testing::ValuesIn(kExactCases));

TEST(Noder, EmptyAndDegenerateInput) {
    CNodedGraph graph;
    graph.vertices.push_back({1, 1});
    NodeEdges({}, graph);
    EXPECT_TRUE(graph.vertices.empty());
    EXPECT_TRUE(graph.edges.empty());
    // A zero-length edge and an edge run there and back leave nothing.
    NodeEdges({{{3, 3}, {3, 3}, 0}, {{0, 0}, {5, 7}, 1}, {{5, 7}, {0, 0}, 1}}, graph);
    EXPECT_TRUE(graph.vertices.empty());
    EXPECT_TRUE(graph.edges.empty());
}

TEST(Noder, LongEdgeBendsThroughEveryCrossing) {
    // A shallow edge crossed by 100 short verticals between grid points.
    std::vector<CInputEdge> input = {{{0, 0}, {1000, 3}, 0}};
    for (int i = 0; i < 100; ++i)
        input.push_back({{10 * i + 5, -10}, {10 * i + 5, 10}, 1});
    CNodedGraph graph;
    NodeEdges(input, graph);
    EXPECT_EQ(graph.vertices.size(), 2u + 200u + 100u);
    EXPECT_EQ(graph.edges.size(), 101u + 200u);
    CheckArrangement(input, graph, 2, 300);
}

TEST(Noder, SimpleRingsComeBackExactly) {
    std::mt19937 random(11);
    for (int nTrial = 0; nTrial < 50; ++nTrial) {
        // A star-shaped ring: vertices at increasing angles about the
        // origin, with distinct directions so no edge crosses another.
        std::vector<CPoint> ring;
        std::set<std::pair<int, int>> setDirections;
        const int nRange = nTrial % 2 ? 100 : 1000000000;
        std::uniform_int_distribution<int> coordinate(-nRange, nRange);
        while (ring.size() < 12) {
            const CPoint p = {coordinate(random), coordinate(random)};
            if (p.x == 0 && p.y == 0)
                continue;
            ring.push_back(p);
        }
        std::sort(ring.begin(), ring.end(), [](CPoint p, CPoint q) {
            const bool bUpperP = p.y > 0 || (p.y == 0 && p.x > 0), bUpperQ = q.y > 0 || (q.y == 0 && q.x > 0);
            if (bUpperP != bUpperQ)
                return bUpperP;
            return Turn(0, 0, p.x, p.y, q.x, q.y) > 0;
        });
        bool bDistinct = true;
        for (size_t i = 0; i < ring.size(); ++i) {
            const CPoint p = ring[i], q = ring[(i + 1) % ring.size()];
            bDistinct = bDistinct && Turn(0, 0, p.x, p.y, q.x, q.y) > 0;
        }
        if (!bDistinct)
            continue;
        std::vector<CInputEdge> input;
        AddRing(input, ring, uint8_t(nTrial % kRegionCount));
        CNodedGraph graph;
        NodeEdges(input, graph);
        std::vector<std::string> arrExpected;
        for (const CInputEdge& e : input) {
            const bool bForward = Before(e.a, e.b);
            const CPoint a = bForward ? e.a : e.b, b = bForward ? e.b : e.a;
            std::string s = std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(b.x) +
                            "," + std::to_string(b.y);
            for (int r = 0; r < kRegionCount; ++r)
                s += r == e.nRegion ? (bForward ? " 1" : " -1") : " 0";
            arrExpected.push_back(s);
        }
        std::sort(arrExpected.begin(), arrExpected.end());
        EXPECT_EQ(Describe(graph), arrExpected) << "trial " << nTrial;
        CheckArrangement(input, graph, nTrial, 100);
    }
    // A diagonal strip one unit wide.
    std::vector<CInputEdge> strip;
    AddRing(strip, {{0, 0}, {1000, 999}, {1000, 1000}, {0, 1}});
    CNodedGraph graph;
    NodeEdges(strip, graph);
    EXPECT_EQ(graph.vertices.size(), 4u);
    EXPECT_EQ(graph.edges.size(), 4u);
    CheckArrangement(strip, graph, 3, 200);
}

struct CRandomCase {
    const char* pName;
    int64_t nLow, nHigh; // coordinate range
    int nRings, nMaxVertices, nTrials;
};

std::ostream& operator<<(std::ostream& os, const CRandomCase& c) {
    return os << c.pName;
}

class NoderRandom : public ::testing::TestWithParam<CRandomCase> {};

// Random rings of random regions: the checker's rules hold and the windings
// agree at sample points; shuffling the input or splitting the work into
// parts changes nothing.
TEST_P(NoderRandom, IsPlanarAndKeepsWindings) {
    const CRandomCase& c = GetParam();
    std::mt19937_64 random(c.nLow * 31 + c.nRings);
    int nCompared = 0, nRepaired = 0;
    for (int nTrial = 0; nTrial < c.nTrials; ++nTrial) {
        std::vector<CInputEdge> input;
        for (int k = 0; k < c.nRings; ++k) {
            std::vector<CPoint> ring(2 + random() % (c.nMaxVertices - 1));
            for (CPoint& p : ring) {
                // Mostly the range, sometimes its very ends.
                const uint64_t nSpan = uint64_t(c.nHigh - c.nLow) + 1;
                p.x = int32_t(c.nLow + int64_t(random() % nSpan));
                p.y = int32_t(c.nLow + int64_t(random() % nSpan));
                if (random() % 16 == 0)
                    p.x = int32_t(random() % 2 ? c.nLow : c.nHigh);
            }
            AddRing(input, ring, uint8_t(random() % kRegionCount));
        }
        CNodedGraph graph;
        NodeEdges(input, graph);
        // The engine's own check of its result finds nothing to repair.
        CNodedGraph checked;
        CNodingStats stats;
        NodeEdges(input, checked, &stats, true);
        nRepaired += stats.nRepairRounds > 0;
        EXPECT_EQ(Describe(checked), Describe(graph));
        nCompared += CheckArrangement(input, graph, uint32_t(nTrial), 40);
        std::vector<CInputEdge> shuffled = input;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        CNodedGraph again;
        NodeEdges(shuffled, again);
        EXPECT_EQ(again.vertices.size(), graph.vertices.size());
        EXPECT_EQ(Describe(again), Describe(graph)) << "trial " << nTrial;
        // Split into parts run side by side, as large jobs are: the same
        // arrangement, vertex for vertex.
        CNodedGraph parted;
        NodeEdges(input, parted, nullptr, false, 2 + nTrial % 3);
        EXPECT_TRUE(parted.vertices == graph.vertices) << "trial " << nTrial;
        EXPECT_EQ(Describe(parted), Describe(graph)) << "trial " << nTrial;
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "first failing trial " << nTrial;
            return;
        }
    }
    // The snapping alone leaves a planar arrangement; the repair rounds
    // are a safety net that these inputs never need.
    EXPECT_EQ(nRepaired, 0);
    // The samples must not all have fallen on edges.
    EXPECT_GT(nCompared, c.nTrials * 5);
}

const CRandomCase kRandomCases[] = {
    {"tiny grid: touching, overlapping, collinear", 0, 6, 6, 6, 400},
    {"small grid", -20, 20, 8, 8, 300},
    {"thousands, crossings between grid points", -3000, 3000, 10, 10, 200},
    {"whole 32-bit range", kMin, kMax, 6, 8, 200},
    {"near the top of the range", kMax - 40, kMax, 6, 8, 200},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoderRandom, ::testing::ValuesIn(kRandomCases));

// Two dense clusters at opposite ends of the range and long edges joining
// them: the grid's cells follow the data, and the long edges are found
// wherever they cross.
TEST(Noder, FarClustersAndLongEdges) {
    std::mt19937 random(17);
    std::vector<CInputEdge> input;
    for (int32_t nCentre : {-2000000000, 2000000000})
        for (int k = 0; k < 12; ++k) {
            std::vector<CPoint> ring;
            for (int i = 0; i < 4; ++i)
                ring.push_back({nCentre + int32_t(random() % 40), int32_t(random() % 40)});
            AddRing(input, ring, uint8_t(k % kRegionCount));
        }
    for (int i = 0; i < 6; ++i)
        input.push_back(
            {{-2000000000 + 3 * i, -5 + 9 * i}, {2000000039 - 5 * i, 45 - 7 * i}, uint8_t(i % 2)});
    CNodedGraph graph;
    NodeEdges(input, graph);
    CheckArrangement(input, graph, 6, 400);
}

// Many nearly parallel long edges crossed by many short ones, at scale:
// checked against brute force on a size the checker can still afford.
TEST(Noder, DenseBundle) {
    std::vector<CInputEdge> input;
    for (int i = 0; i < 40; ++i)
        input.push_back({{0, i * 3}, {5000, i * 3 + 7 + i % 3}, uint8_t(i % kRegionCount)});
    for (int i = 0; i < 60; ++i)
        input.push_back({{i * 83 + 1, 200}, {i * 83 + 40, -10}, uint8_t(i % kRegionCount)});
    CNodedGraph graph;
    NodeEdges(input, graph);
    CheckArrangement(input, graph, 5, 400);
}

// Long edges side by side, as the pieces of a large offset are: a cell
// crowded with them pairs only the edges whose parts in it overlap along
// one axis. Nearly vertical edges of slightly different slopes cross each
// other (most often between grid points), short edges cross them, and a
// few nearly horizontal long ones cross everything; brute force checks it.
TEST(Noder, CrowdedCellsOfLongEdges) {
    std::mt19937 random(23);
    std::vector<CInputEdge> input;
    for (int i = 0; i < 70; ++i) {
        const int32_t x = int32_t(random() % 1500);
        input.push_back({{x, 0}, {x + int32_t(random() % 201) - 100, 60000}, uint8_t(i % kRegionCount)});
    }
    for (int i = 0; i < 40; ++i) {
        const int32_t x = int32_t(random() % 1500), y = int32_t(random() % 60000);
        input.push_back({{x, y}, {x + 150, y + int32_t(random() % 61) - 30}, uint8_t(i % kRegionCount)});
    }
    for (int i = 0; i < 4; ++i)
        input.push_back({{-50, 15000 * i + 7}, {1600, 15000 * i + 300}, uint8_t(i % kRegionCount)});
    CNodedGraph graph;
    NodeEdges(input, graph);
    CheckArrangement(input, graph, 11, 400);
    CNodedGraph parted;
    NodeEdges(input, parted, nullptr, false, 3);
    EXPECT_EQ(Describe(parted), Describe(graph));
}

// Windings beyond a byte are kept aside for their edges: squares stacked
// around the limit (-128 marks the edges kept aside), some turned the
// other way, overlapping their neighbours, with a slanted triangle across
// them that bends pieces of the stacks. The same in any number of parts.
TEST(Noder, WindingsBeyondAByte) {
    const int kStacks[] = {126, 127, 128, 129, 300, 1, 255, 256, 200};
    std::vector<CInputEdge> input;
    for (int i = 0; i < 9; ++i) {
        const int x = (i % 3) * 10, y = (i / 3) * 10;
        std::vector<CPoint> square{{x, y}, {x + 14, y}, {x + 14, y + 14}, {x, y + 14}};
        if (i % 2 != 0)
            std::reverse(square.begin(), square.end());
        for (int k = 0; k < kStacks[i]; ++k)
            AddRing(input, square, uint8_t(i % kRegionCount));
    }
    for (int k = 0; k < 140; ++k)
        AddRing(input, {{-3, 1}, {41, 17}, {7, 40}}, 1);
    CNodedGraph graph;
    NodeEdges(input, graph, nullptr, false, 1);
    EXPECT_FALSE(graph.wide.empty());
    EXPECT_GT(CheckArrangement(input, graph, 9, 600), 100);
    for (unsigned nParts : {2u, 3u, 5u}) {
        CNodedGraph parts;
        NodeEdges(input, parts, nullptr, false, nParts);
        EXPECT_EQ(Describe(parts), Describe(graph)) << nParts << " parts";
    }
    // One square stacked to each side of the limit, after a square and its
    // reverse, which cancel and leave their vertices out: the vertices
    // after them are numbered anew.
    for (const int nStack : {127, 128, -127, -128, 1000}) {
        std::vector<CInputEdge> stack;
        AddRing(stack, {{-10, 0}, {-8, 0}, {-8, 2}, {-10, 2}});
        AddRing(stack, {{-10, 0}, {-10, 2}, {-8, 2}, {-8, 0}});
        for (int k = 0; k < std::abs(nStack); ++k)
            AddRing(stack, nStack > 0 ? std::vector<CPoint>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}
                                      : std::vector<CPoint>{{0, 0}, {0, 2}, {2, 2}, {2, 0}});
        NodeEdges(stack, graph);
        const std::string w = std::to_string(nStack), v = std::to_string(-nStack);
        EXPECT_EQ(Describe(graph),
                  (std::vector<std::string>{"0,0 0,2 " + v + " 0 0 0", "0,0 2,0 " + w + " 0 0 0",
                                            "0,2 2,2 " + v + " 0 0 0", "2,0 2,2 " + w + " 0 0 0"}))
            << nStack;
    }
}

// The linear sort of packed points against std::sort, in one run and in
// several: keys spread over all 64 bits, keys differing only in a few
// digits (those the sort skips, which leaves an odd number of passes for
// some), points of a board (both halves narrow), and repeats. The sorted
// keys stay in the keys' own memory, which the noder's peak counts on.
TEST(RadixSort, SortsLikeStdSortInItsOwnMemory) {
    std::mt19937_64 random(3);
    const std::vector<uint64_t> masks = {~uint64_t(0),
                                         0xFFFull,
                                         0xFFFull << 40,
                                         0x8000000000000001ull,
                                         0x7FFull,
                                         (0x7FFull << 33) | 0xFFF,
                                         (0xFFFFFull << 32) | 0xFFFFF,
                                         0xFFFFFFFFull,
                                         0};
    for (uint64_t nMask : masks) {
        for (auto [n, nParts] : std::vector<std::pair<size_t, unsigned>>{
                 {0, 1}, {1, 1}, {2, 1}, {3, 1}, {100, 1}, {5000, 1}, {2, 3}, {3, 2}, {101, 3}, {5000, 2}}) {
            std::vector<uint64_t> keys(n);
            const uint64_t nBase = random();
            for (uint64_t& k : keys)
                k = (nBase & ~nMask) | (random() & nMask);
            std::vector<uint64_t> expected = keys, scratch;
            std::sort(expected.begin(), expected.end());
            const uint64_t* pMemory = keys.data();
            RadixSort(keys, scratch, nParts);
            ASSERT_EQ(keys.data(), pMemory)
                << "mask " << std::hex << nMask << std::dec << ", " << n << " keys, " << nParts << " parts";
            ASSERT_EQ(keys, expected)
                << "mask " << std::hex << nMask << std::dec << ", " << n << " keys, " << nParts << " parts";
        }
    }
}

// Cell lists built in runs of items side by side against those built in
// one: items in sweep order listed in a few cells near their place, some
// in a long stretch of cells, runs with no item, and no items at all. Each
// run counts only in the window of cells its items use.
TEST(CellBuckets, InPartsAsInOne) {
    std::mt19937 random(11);
    for (size_t nItems : {0, 1, 3, 500, 4000}) {
        const size_t nCells = 300;
        std::vector<std::vector<uint32_t>> cellsOf(nItems);
        for (size_t i = 0; i < nItems; ++i) {
            const size_t nAt = i * nCells / nItems;
            const size_t nCount = random() % 9 == 0 ? 40 : 1 + random() % 3;
            for (size_t j = 0; j < nCount; ++j)
                cellsOf[i].push_back(uint32_t(std::min(nCells - 1, nAt + random() % (nCount + 2))));
        }
        const auto forEachCell = [&](size_t i, auto&& emit) {
            for (uint32_t nCell : cellsOf[i])
                emit(nCell);
        };
        const auto window = [&](size_t nBegin, size_t nEnd) {
            std::pair<size_t, size_t> cells{nCells, 0};
            for (size_t i = nBegin; i < nEnd; ++i)
                for (uint32_t nCell : cellsOf[i]) {
                    cells.first = std::min<size_t>(cells.first, nCell);
                    cells.second = std::max<size_t>(cells.second, nCell + 1);
                }
            return cells;
        };
        CCellBuckets one;
        one.Build(nCells, nItems, forEachCell);
        // Each cell lists the items that go to it, in order, once for
        // each time they do.
        ASSERT_EQ(one.arrStart.size(), nCells + 1);
        ASSERT_EQ(one.arrStart[0], 0u);
        for (size_t c = 0; c < nCells; ++c) {
            std::vector<uint32_t> expected;
            for (size_t i = 0; i < nItems; ++i)
                for (uint32_t nCell : cellsOf[i])
                    if (nCell == c)
                        expected.push_back(uint32_t(i));
            ASSERT_EQ(std::vector<uint32_t>(one.arrItems.begin() + one.arrStart[c],
                                            one.arrItems.begin() + one.arrStart[c + 1]),
                      expected)
                << nItems << " items, cell " << c;
        }
        ASSERT_EQ(one.arrStart[nCells], one.arrItems.size());
        for (unsigned nParts : {2u, 3u, 5u}) {
            CCellBuckets parted;
            parted.Build(nCells, nItems, nParts, window, forEachCell);
            ASSERT_TRUE(parted.arrStart == one.arrStart) << nItems << " items, " << nParts << " parts";
            ASSERT_TRUE(parted.arrItems == one.arrItems) << nItems << " items, " << nParts << " parts";
        }
    }
}

// A segment's span along either axis inside a cell, against the exact part
// of it in the cell (clipped as fractions): it holds that part, widened by
// less than a unit, and is empty when the segment misses the cell's rows
// (or columns). Small
// coordinates put many ends and crossings on the cell's edges.
TEST(CellBox, SpanOfASegmentHoldsItsPartInTheCellToTheUnit) {
    std::mt19937 random(31);
    const auto coordinate = [&] { return int32_t(random() % 41) - 20; };
    int nClipped = 0;
    for (int nTrial = 0; nTrial < 20000; ++nTrial) {
        CPoint a{coordinate(), coordinate()}, b{coordinate(), coordinate()};
        if (b.x < a.x)
            std::swap(a, b);
        int64_t x0 = coordinate(), x1 = coordinate(), y0 = coordinate(), y1 = coordinate();
        if (x1 < x0)
            std::swap(x0, x1);
        if (y1 < y0)
            std::swap(y0, y1);
        const CSegmentGrid::CCellBox cell{x0, x1, y0, y1};
        // The part in the cell: parameters [t0, t1] of a + t (b - a), as
        // fractions over the common denominator nDen.
        const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        Int128 t0 = 0, t1 = 1, nDen = 1;
        bool bEmpty = false;
        // Keeps the parameters where lo <= p + t d <= hi.
        const auto clip = [&](int64_t p, int64_t d, int64_t lo, int64_t hi) {
            if (d == 0) {
                bEmpty = bEmpty || p < lo || p > hi;
                return;
            }
            // t between (lo - p) / d and (hi - p) / d.
            Int128 nA = lo - p, nB = hi - p, nD = d;
            if (nD < 0) {
                std::swap(nA, nB);
                nA = -nA;
                nB = -nB;
                nD = -nD;
            }
            // Over the common denominator nDen * nD.
            t0 = std::max(t0 * nD, nA * nDen);
            t1 = std::min(t1 * nD, nB * nDen);
            nDen *= nD;
        };
        clip(a.x, dx, x0, x1);
        clip(a.y, dy, y0, y1);
        bEmpty = bEmpty || t0 > t1;
        for (const bool bAlongX : {true, false}) {
            const std::pair<int64_t, int64_t> span = cell.SpanOf(a, b, bAlongX);
            // Missing the cell's rows (or columns), the span is empty; a
            // segment that only passes its corner may keep one.
            const int64_t nLowO = bAlongX ? std::min(a.y, b.y) : a.x,
                          nHighO = bAlongX ? std::max(a.y, b.y) : b.x;
            if (nHighO < (bAlongX ? y0 : x0) || nLowO > (bAlongX ? y1 : x1)) {
                EXPECT_GT(span.first, span.second) << "trial " << nTrial;
            }
            if (bEmpty)
                continue;
            ++nClipped;
            // The coordinate along at t0 and t1, times nDen.
            const int64_t p = bAlongX ? a.x : a.y, d = bAlongX ? dx : dy;
            const Int128 nAt0 = Int128(p) * nDen + t0 * d, nAt1 = Int128(p) * nDen + t1 * d;
            const Int128 nMin = std::min(nAt0, nAt1), nMax = std::max(nAt0, nAt1);
            EXPECT_TRUE(Int128(span.first) * nDen <= nMin && Int128(span.first + 1) * nDen > nMin)
                << "trial " << nTrial << (bAlongX ? " along x" : " along y");
            EXPECT_TRUE(Int128(span.second) * nDen >= nMax && Int128(span.second - 1) * nDen < nMax)
                << "trial " << nTrial << (bAlongX ? " along x" : " along y");
        }
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_GT(nClipped, 10000);
}

// The part of a value along a grid axis against a count of the boundaries
// at or below it: an axis not split yet, evenly spread samples, dense
// clusters far apart, repeats and a single value, probed at and beside
// every boundary and far outside.
TEST(GridAxis, PartIsTheNumberOfBoundariesAtOrBelow) {
    const CGridAxis unsplit;
    EXPECT_EQ(unsplit.Count(), 1);
    EXPECT_EQ(unsplit.PartOf(INT32_MIN), 0);
    EXPECT_EQ(unsplit.PartOf(INT32_MAX), 0);
    std::mt19937 random(5);
    std::vector<std::vector<int32_t>> samples(4);
    for (int i = 0; i < 3000; ++i)
        samples[0].push_back(int32_t(random() % 1000000));
    for (int i = 0; i < 3000; ++i)
        samples[1].push_back(int32_t(random() % 50) + (i % 3 == 0   ? -2000000000
                                                       : i % 3 == 1 ? 7
                                                                    : 2147483000));
    for (int i = 0; i < 3000; ++i)
        samples[2].push_back(int32_t(i / 500) * 1000);
    samples[3].push_back(42);
    for (std::vector<int32_t>& sample : samples) {
        std::sort(sample.begin(), sample.end());
        for (int64_t nMinWidth : {1, 7, 5000}) {
            CGridAxis axis;
            axis.Split(sample, 60, nMinWidth);
            std::vector<int64_t> bounds;
            for (int32_t k = 1; k < axis.Count(); ++k)
                bounds.push_back(axis.Start(k));
            ASSERT_TRUE(std::is_sorted(bounds.begin(), bounds.end()));
            std::vector<int64_t> probes = {INT32_MIN - int64_t(2), INT32_MIN, 0, INT32_MAX,
                                           INT32_MAX + int64_t(2)};
            for (int64_t b : bounds)
                for (int64_t d : {-1, 0, 1})
                    probes.push_back(b + d);
            for (int i = 0; i < 200; ++i)
                probes.push_back(sample[random() % sample.size()] + int64_t(random() % 21) - 10);
            for (int64_t v : probes) {
                const int32_t nExpected =
                    int32_t(std::upper_bound(bounds.begin(), bounds.end(), v) - bounds.begin());
                ASSERT_EQ(axis.PartOf(v), nExpected) << "value " << v << ", min width " << nMinWidth;
            }
            // Followed along values in order, from the part of the first.
            std::sort(probes.begin(), probes.end());
            int32_t nPart = axis.PartOf(probes[0]);
            for (int64_t v : probes) {
                nPart = axis.PartFrom(nPart, v);
                ASSERT_EQ(nPart, axis.PartOf(v)) << "value " << v << ", min width " << nMinWidth;
            }
        }
    }
}

// A segment's small box lists the cells ForEachCell lists, in its order,
// with either margin, and it is kept for exactly the segments whose box
// spans four cells or fewer: short and long segments at every angle, some
// on the cells' edges, on a grid of uneven cells.
TEST(SegmentGrid, SmallBoxListsTheCellsOfTheSegment) {
    std::mt19937 random(17);
    std::vector<int32_t> arrX, arrY;
    for (int i = 0; i < 2000; ++i) {
        arrX.push_back(int32_t(random() % 10000) * (i % 4 == 0 ? 7 : 1));
        arrY.push_back(int32_t(random() % 10000));
    }
    std::sort(arrX.begin(), arrX.end());
    std::sort(arrY.begin(), arrY.end());
    CSegmentGrid grid;
    grid.Size(arrX, arrY, 400, 50);
    int nSmall = 0, nOther = 0;
    for (int nTrial = 0; nTrial < 20000; ++nTrial) {
        const int32_t nReach = nTrial % 3 == 0 ? 20000 : nTrial % 3 == 1 ? 800 : 3;
        CPoint a{int32_t(random() % 70000), int32_t(random() % 10000)};
        CPoint b{a.x + int32_t(random() % (nReach + 1)), a.y + int32_t(random() % (2 * nReach + 1)) - nReach};
        if (nTrial % 7 == 0)
            b.y = a.y; // along a row
        if (a == b)
            continue;
        uint32_t nFirst = 0;
        const uint8_t nShape = grid.SmallBoxOf(a, b, nFirst);
        const int64_t nBoxCells = int64_t(grid.Column(b.x) - grid.Column(a.x) + 1) *
                                  (grid.Row(std::max(a.y, b.y)) - grid.Row(std::min(a.y, b.y)) + 1);
        ASSERT_EQ(nShape != 0, nBoxCells <= 4) << "trial " << nTrial;
        if (nShape == 0) {
            ++nOther;
            continue;
        }
        ++nSmall;
        std::vector<uint32_t> fromBox;
        grid.ForEachCellOfBox(nFirst, nShape, [&](uint32_t nCell) { fromBox.push_back(nCell); });
        for (const int32_t nMargin : {0, 1}) {
            std::vector<uint32_t> cells;
            EXPECT_TRUE(grid.ForEachCell(a, b, nMargin, [&](uint32_t nCell) { cells.push_back(nCell); }));
            ASSERT_EQ(fromBox, cells) << "trial " << nTrial << ", margin " << nMargin;
        }
    }
    EXPECT_GT(nSmall, 5000);
    EXPECT_GT(nOther, 2000);
}

} // namespace
