// Puts rings into polygon sets. A set counts how often each place is
// covered; telling it each ring's turning makes either orientation cover its
// inside once (or uncover it, for a hole).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "polygon_types.h"
#include "ring_area.h"

namespace tessaline_reference {

class CSetBuilder {
  public:
    void Insert(CPolygonSet& set, const CPoint* pFirst, const CPoint* pLast, bool bHole);
    void Insert(CPolygon45Set& set, const CPoint* pFirst, const CPoint* pLast, bool bHole);

    // Unites rings of one set (ring i is points[ends[i-1] .. ends[i])) into
    // 'result'. Rings are first united in small neighbourhoods (neighbours
    // along a space-filling curve): that settles most crossings and drops
    // inner edges in small, cheap scanlines before the one big scanline
    // sees the pieces.
    template <typename Set>
    void Unite(const std::vector<CPoint>& points, const std::vector<size_t>& ends,
               const std::vector<size_t>& rings, Set& result);

    // Rings per neighbourhood; measured on dense and sparse layouts alike,
    // anything from 16 to 256 does well, 64 is in the middle.
    static const size_t kGroupSize = 64;

  private:
    static uint64_t CurveKey(const CPoint* pFirst, const CPoint* pLast);

    std::vector<boost::polygon::point_data<int32_t>> m_buffer;
};

template <typename Set>
void CSetBuilder::Unite(const std::vector<CPoint>& points, const std::vector<size_t>& ends,
                        const std::vector<size_t>& rings, Set& result) {
    const auto first = [&](size_t i) { return points.data() + (i == 0 ? 0 : ends[i - 1]); };
    const auto last = [&](size_t i) { return points.data() + ends[i]; };
    if (rings.size() <= 2 * kGroupSize) {
        for (size_t i : rings) {
            Insert(result, first(i), last(i), false);
        }
        return;
    }
    std::vector<std::pair<uint64_t, size_t>> order;
    order.reserve(rings.size());
    for (size_t i : rings) {
        order.emplace_back(CurveKey(first(i), last(i)), i);
    }
    std::sort(order.begin(), order.end());

    for (size_t k = 0; k < order.size();) {
        const size_t nEnd = std::min(order.size(), k + kGroupSize);
        Set group;
        for (; k < nEnd; ++k) {
            Insert(group, first(order[k].second), last(order[k].second), false);
        }
        group.clean();
        result.insert(group);
    }
}

} // namespace tessaline_reference
