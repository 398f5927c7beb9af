#include "polygon_check/winding.h"

#include <algorithm>

namespace polygon_check {

ECover CoverAt(const CRings& rings, int64_t x2, int64_t y2) {
    long long nWinding = 0;
    for (size_t i = 0; i < rings.Count(); ++i) {
        const size_t nBegin = rings.Begin(i), nEnd = rings.End(i);
        for (size_t k = nBegin; k < nEnd; ++k) {
            const CPt a = rings.points[k], b = rings.points[k + 1 == nEnd ? nBegin : k + 1];
            const int64_t ax = 2 * int64_t(a.x), ay = 2 * int64_t(a.y);
            const int64_t bx = 2 * int64_t(b.x), by = 2 * int64_t(b.y);
            const Int128 nLeft = Int128(bx - ax) * (y2 - ay) - Int128(x2 - ax) * (by - ay);
            if (nLeft == 0 && x2 >= std::min(ax, bx) && x2 <= std::max(ax, bx) && y2 >= std::min(ay, by) &&
                y2 <= std::max(ay, by)) {
                return ECover::Boundary;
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
    return nWinding != 0 ? ECover::Inside : ECover::Outside;
}

} // namespace polygon_check
