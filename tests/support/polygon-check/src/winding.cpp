#include "polygon_check/winding.h"

#include <algorithm>
#include <map>
#include <utility>

namespace polygon_check {

ECover CoverAt(const CRings& rings, int64_t x2, int64_t y2) {
    long long nWinding = 0;
    // Edges through the point, each undirected pair counted +1 one way and
    // -1 the other: a keyhole cut runs both ways and leaves no boundary.
    std::map<std::pair<std::pair<int64_t, int64_t>, std::pair<int64_t, int64_t>>, int> onEdges;
    for (size_t i = 0; i < rings.Count(); ++i) {
        const size_t nBegin = rings.Begin(i), nEnd = rings.End(i);
        for (size_t k = nBegin; k < nEnd; ++k) {
            const CPt a = rings.points[k], b = rings.points[k + 1 == nEnd ? nBegin : k + 1];
            const int64_t ax = 2 * int64_t(a.x), ay = 2 * int64_t(a.y);
            const int64_t bx = 2 * int64_t(b.x), by = 2 * int64_t(b.y);
            const Int128 nLeft = Int128(bx - ax) * (y2 - ay) - Int128(x2 - ax) * (by - ay);
            if (nLeft == 0 && x2 >= std::min(ax, bx) && x2 <= std::max(ax, bx) && y2 >= std::min(ay, by) &&
                y2 <= std::max(ay, by)) {
                const auto pa = std::make_pair(ax, ay), pb = std::make_pair(bx, by);
                if (pa < pb) {
                    ++onEdges[std::make_pair(pa, pb)];
                } else {
                    --onEdges[std::make_pair(pb, pa)];
                }
                continue;
            }
            // Upward edges that pass left of the point count +1, downward -1;
            // each edge holds its lower end, not its upper one.
            if (ay <= y2) {
                if (by > y2 && nLeft > 0) {
                    ++nWinding;
                }
            } else if (by <= y2 && nLeft < 0) {
                --nWinding;
            }
        }
    }
    for (const auto& edge : onEdges) {
        if (edge.second != 0) {
            return ECover::Boundary;
        }
    }
    return nWinding != 0 ? ECover::Inside : ECover::Outside;
}

} // namespace polygon_check
