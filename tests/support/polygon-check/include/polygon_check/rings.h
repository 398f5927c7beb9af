// Result rings as the checks see them, independent of any engine's types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace polygon_check {

typedef __int128 Int128;

struct CPt {
    int32_t x;
    int32_t y;
};

inline bool operator==(CPt a, CPt b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(CPt a, CPt b) {
    return !(a == b);
}

// Rings back to back: ring i is points[Begin(i) .. End(i)), first vertex not
// repeated at the end.
struct CRings {
    std::vector<CPt> points;
    std::vector<size_t> ends;

    size_t Count() const { return ends.size(); }
    size_t Begin(size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
    size_t End(size_t i) const { return ends[i]; }
    size_t Size(size_t i) const { return End(i) - Begin(i); }

    void AddRing(const std::vector<CPt>& ring) {
        points.insert(points.end(), ring.begin(), ring.end());
        ends.push_back(points.size());
    }
};

// Copies any ring list with 'points' (members x, y) and 'ends' like the
// engines' CRingList.
template <typename RingList> CRings FromRingList(const RingList& list) {
    CRings rings;
    rings.points.reserve(list.points.size());
    for (const auto& pt : list.points) {
        rings.points.push_back(CPt{pt.x, pt.y});
    }
    rings.ends.assign(list.ends.begin(), list.ends.end());
    return rings;
}

// Exact twice the signed area of ring i (positive counter-clockwise).
Int128 TwiceRingArea(const CRings& rings, size_t i);
// Sum over all rings of their signed twice-areas: the area a result covers
// when outlines run counter-clockwise and holes clockwise (or holes are
// keyholed in).
Int128 TwiceTotalArea(const CRings& rings);
// Sum of the edge lengths of every ring.
double Perimeter(const CRings& rings);
size_t VertexCount(const CRings& rings);

std::string ToString(Int128 n);

} // namespace polygon_check
