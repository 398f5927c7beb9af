/*
 * Edge ends and rounded crossings are gathered as hot pixels, sorted and made unique, and from
 * then on a vertex is an index into that list. Each edge is cut into pieces at the pixels it
 * passes, equal pieces are merged by adding their windings, and those that cancel out are dropped.
 * The vertices still in use are then renumbered in sweep order, and the edges leave sorted by
 * start vertex and angle, the order in which the winding sweep reads them.
 */
#include "simple_noder.h"

#include <algorithm>

#include "exact.h"

namespace tessaline {

namespace {

struct CBox {
    int32_t nMinX, nMinY, nMaxX, nMaxY;
};

CBox BoxOf(CPoint a, CPoint b) {
    return CBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// floor(n / d) for d > 0.
Int128 FloorDiv(Int128 n, Int128 d) {
    Int128 q = n / d;
    // Division truncates towards zero, so only a negative inexact quotient is one too high: -7 / 2
    // gives -3 and becomes -4.
    if ((n % d != 0) && (n < 0)) {
        --q;
    }
    return q;
}

int32_t Clamp32(Int128 n) {
    return n < INT32_MIN ? INT32_MIN : (n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n));
}

// The hot pixel of a crossing of two segments that are not parallel, if
// they cross: its centre is the grid point whose half-open unit square
// holds the crossing.
bool CrossingPixel(CPoint a, CPoint b, CPoint c, CPoint d, CPoint* pPixel) {
    // For (0,0)-(5,5) and (0,5)-(5,0), n = -50 and t = u = -25, all negated below. Then qx = 125
    // and (250 + 50) / 100 = 3, so the crossing at 2.5 rounds up to pixel (3,3).
    const Int128 dx1 = int64_t(b.x) - a.x, dy1 = int64_t(b.y) - a.y;
    const Int128 dx2 = int64_t(d.x) - c.x, dy2 = int64_t(d.y) - c.y;
    Int128 n = dx1 * dy2 - dy1 * dx2;
    // Collinear overlaps end here too. They need no pixel of their own, since the ends of both
    // segments are hot already.
    if (n == 0) {
        return false;
    }
    const Int128 ex = int64_t(c.x) - a.x, ey = int64_t(c.y) - a.y;
    Int128 t = ex * dy2 - ey * dx2;
    Int128 u = ex * dy1 - ey * dx1;
    // A positive n keeps the range tests below valid and meets FloorDiv's condition on d.
    if (n < 0) {
        n = -n;
        t = -t;
        u = -u;
    }
    // The bounds are inclusive, so a segment that merely touches the other one counts as crossing
    // it.
    if (t < 0 || t > n || u < 0 || u > n) {
        return false;
    }
    // a + t/n (b - a); t/n <= 1 and |b - a| < 2^33, so t * d fits in 128 bits.
    const Int128 qx = Int128(a.x) * n + t * dx1, qy = Int128(a.y) * n + t * dy1;
    *pPixel = CPoint{Clamp32(FloorDiv(2 * qx + n, 2 * n)), Clamp32(FloorDiv(2 * qy + n, 2 * n))};
    return true;
}

// Whether the segment meets the half-open unit square of a pixel (in
// doubled coordinates the square is [2x-1, 2x+1) x [2y-1, 2y+1), and the
// segment's ends are even, so it can meet the border only at a corner).
bool PassesPixel(CPoint a, CPoint b, CPoint pixel) {
    const int64_t ax = 2 * int64_t(a.x), ay = 2 * int64_t(a.y), bx = 2 * int64_t(b.x), by = 2 * int64_t(b.y);
    const int64_t x0 = 2 * int64_t(pixel.x) - 1, x1 = x0 + 2, y0 = 2 * int64_t(pixel.y) - 1, y1 = y0 + 2;
    // The sign tells on which side of the line ab a point lies; 0 means on it.
    const auto side = [&](int64_t x, int64_t y) {
        const Int128 n = Int128(bx - ax) * (y - ay) - Int128(by - ay) * (x - ax);
        return SignOf(n);
    };
    const int s00 = side(x0, y0);
    if (s00 == 0 && std::min(ax, bx) <= x0 && x0 <= std::max(ax, bx) && std::min(ay, by) <= y0 &&
        y0 <= std::max(ay, by)) {
        return true; // through the corner the square owns
    }
    // Overlapping boxes here and corners on both sides of the line below together prove that the
    // segment enters the square; either test alone would accept segments that miss it.
    if (std::max(ax, bx) <= x0 || std::min(ax, bx) >= x1 || std::max(ay, by) <= y0 ||
        std::min(ay, by) >= y1) {
        return false;
    }
    const int s01 = side(x0, y1), s10 = side(x1, y0), s11 = side(x1, y1);
    // A line that only touches one of the other three corners leaves the rest on one side and
    // fails, as those corners belong to neighbouring pixels.
    const bool bPositive = s00 > 0 || s01 > 0 || s10 > 0 || s11 > 0;
    const bool bNegative = s00 < 0 || s01 < 0 || s10 < 0 || s11 < 0;
    return bPositive && bNegative;
}

// A stretch between two hot pixels, stored from lower to higher index so that edges running either
// way compare equal; nSign is -1 if the edge ran the other way.
struct CPiece {
    uint32_t nFrom, nTo; // nFrom < nTo
    uint8_t nRegion;
    int8_t nSign;
};

} // namespace

void NodeEdgesSimply(const std::vector<CInputEdge>& input, CNodedGraph& graph) {
    graph.Clear();
    std::vector<uint32_t> order;
    std::vector<CPoint> hot;
    for (uint32_t i = 0; i < input.size(); ++i) {
        // Edges of zero length add neither a pixel nor a piece.
        if (input[i].a != input[i].b) {
            order.push_back(i);
            hot.push_back(input[i].a);
            hot.push_back(input[i].b);
        }
    }
    std::sort(order.begin(), order.end(), [&](uint32_t i, uint32_t j) {
        return std::min(input[i].a.x, input[i].b.x) < std::min(input[j].a.x, input[j].b.x);
    });
    for (size_t i = 0; i < order.size(); ++i) {
        const CInputEdge& e = input[order[i]];
        const CBox box = BoxOf(e.a, e.b);
        for (size_t j = i + 1; j < order.size(); ++j) {
            const CInputEdge& f = input[order[j]];
            const CBox other = BoxOf(f.a, f.b);
            // The order is by smallest x, so all later edges start beyond this box as well.
            if (other.nMinX > box.nMaxX) {
                break;
            }
            if (other.nMinY > box.nMaxY || other.nMaxY < box.nMinY) {
                continue;
            }
            CPoint pixel;
            if (CrossingPixel(e.a, e.b, f.a, f.b, &pixel)) {
                hot.push_back(pixel);
            }
        }
    }
    // The search in collect relies on this order by x. Indices into hot are taken only after this
    // point, so nothing may be added or moved later.
    std::sort(hot.begin(), hot.end(), SweepLess);
    hot.erase(std::unique(hot.begin(), hot.end()), hot.end());
    // Hot pixels near a box, by a binary search on x.
    std::vector<uint32_t> near;
    // Each call overwrites near, so a caller must be done with the previous result first.
    const auto collect = [&](CBox box, int32_t nMargin) {
        near.clear();
        const int64_t x0 = int64_t(box.nMinX) - nMargin, x1 = int64_t(box.nMaxX) + nMargin;
        auto it = std::lower_bound(hot.begin(), hot.end(), x0, [](CPoint p, int64_t x) { return p.x < x; });
        for (; it != hot.end() && it->x <= x1; ++it) {
            if (int64_t(it->y) >= int64_t(box.nMinY) - nMargin &&
                int64_t(it->y) <= int64_t(box.nMaxY) + nMargin) {
                near.push_back(static_cast<uint32_t>(it - hot.begin()));
            }
        }
    };

    std::vector<CPiece> pieces;
    std::vector<uint32_t> chain, onFragment;
    for (uint32_t i : order) {
        const CInputEdge& e = input[i];
        // A pixel the edge passes has its centre at most half a unit outside the edge's box, so a
        // margin of 1 misses none.
        collect(BoxOf(e.a, e.b), 1);
        chain.clear();
        for (uint32_t k : near) {
            if (PassesPixel(e.a, e.b, hot[k])) {
                chain.push_back(k);
            }
        }
        const int64_t dx = int64_t(e.b.x) - e.a.x, dy = int64_t(e.b.y) - e.a.y;
        // Projection onto the edge's direction, left unscaled because only the order matters. Both
        // ends are hot, so the chain runs from a to b and has at least two entries.
        const auto along = [&](uint32_t k) {
            return Int128(int64_t(hot[k].x) - e.a.x) * dx + Int128(int64_t(hot[k].y) - e.a.y) * dy;
        };
        std::sort(chain.begin(), chain.end(), [&](uint32_t p, uint32_t q) { return along(p) < along(q); });
        chain.erase(std::unique(chain.begin(), chain.end()), chain.end());
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            const CPoint p = hot[chain[k]], q = hot[chain[k + 1]];
            // A bent fragment may run through other hot pixels' centres.
            collect(BoxOf(p, q), 0);
            onFragment.clear();
            onFragment.push_back(chain[k]);
            for (uint32_t m : near) {
                const CPoint r = hot[m];
                // Being on the line and in the box of p and q puts r strictly between them.
                // Splitting there keeps vertices out of the inside of pieces.
                if (r != p && r != q && Orient(p, q, r) == 0) {
                    onFragment.push_back(m);
                }
            }
            onFragment.push_back(chain[k + 1]);
            const int64_t fx = int64_t(q.x) - p.x, fy = int64_t(q.y) - p.y;
            // Only the inner entries are sorted; p and q keep their places at the ends.
            std::sort(onFragment.begin() + 1, onFragment.end() - 1, [&](uint32_t s, uint32_t t) {
                return Int128(int64_t(hot[s].x) - p.x) * fx + Int128(int64_t(hot[s].y) - p.y) * fy <
                       Int128(int64_t(hot[t].x) - p.x) * fx + Int128(int64_t(hot[t].y) - p.y) * fy;
            });
            for (size_t m = 0; m + 1 < onFragment.size(); ++m) {
                const uint32_t s = onFragment[m], t = onFragment[m + 1];
                // A step from index 7 to 3 is stored as 3 to 7 with sign -1.
                pieces.push_back(CPiece{std::min(s, t), std::max(s, t), e.nRegion, int8_t(s < t ? 1 : -1)});
            }
        }
    }

    // Brings pieces with the same two ends together, so that one pass can merge them.
    std::sort(pieces.begin(), pieces.end(), [](const CPiece& p, const CPiece& q) {
        return p.nFrom != q.nFrom ? p.nFrom < q.nFrom : p.nTo < q.nTo;
    });
    std::vector<int32_t> renumber(hot.size(), -1);
    std::vector<CNodedEdge> edges;
    for (size_t k = 0; k < pieces.size();) {
        CNodedEdge edge{pieces[k].nFrom, pieces[k].nTo, {0, 0, 0, 0}};
        for (; k < pieces.size() && pieces[k].nFrom == edge.nFrom && pieces[k].nTo == edge.nTo; ++k) {
            // The region indexes the four windings, so it must be 0 to 3.
            edge.winding[pieces[k].nRegion] += pieces[k].nSign;
        }
        // Two edges of one region running opposite ways over the same piece add up to 0, and the
        // piece vanishes.
        if (edge.winding[0] || edge.winding[1] || edge.winding[2] || edge.winding[3]) {
            // 0 only marks the vertex as used; -1 stays on those that no remaining edge touches.
            // The loop below swaps each mark for the final number.
            renumber[edge.nFrom] = renumber[edge.nTo] = 0;
            edges.push_back(edge);
        }
    }
    // Going through hot in order keeps the vertices in sweep order, so nFrom < nTo still holds
    // after renumbering.
    for (size_t k = 0; k < hot.size(); ++k) {
        if (renumber[k] == 0) {
            renumber[k] = static_cast<int32_t>(graph.vertices.size());
            graph.vertices.push_back(hot[k]);
        }
    }
    for (CNodedEdge& edge : edges) {
        edge.nFrom = static_cast<uint32_t>(renumber[edge.nFrom]);
        edge.nTo = static_cast<uint32_t>(renumber[edge.nTo]);
    }
    const std::vector<CPoint>& v = graph.vertices;
    // The sweep takes the edges leaving a vertex as one consecutive run, lowest first, and carries
    // the winding from each to the next, so both sort keys matter.
    std::sort(edges.begin(), edges.end(), [&](const CNodedEdge& a, const CNodedEdge& b) {
        if (a.nFrom != b.nFrom) {
            return a.nFrom < b.nFrom;
        }
        return AngleLess(v[a.nFrom], v[a.nTo], v[b.nTo]);
    });
    graph.edges.swap(edges);
}

} // namespace tessaline
