// Types the engine's steps share: points, the merge error and result rings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaline {

struct CPoint {
    int32_t x;
    int32_t y;
};

inline bool operator==(CPoint a, CPoint b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(CPoint a, CPoint b) {
    return !(a == b);
}

// Used when the arc tolerance setting is 0 or less.
const int32_t kDefaultArcTolerance = 10;

// What Merge throws.
class CMergeError : public std::runtime_error {
  public:
    explicit CMergeError(const std::string& strWhat) : std::runtime_error(strWhat) {}
};

// The rings of a result, back to back; no ring repeats its first vertex.
struct CRingList {
    std::vector<CPoint> points;
    std::vector<size_t> ends; // ring i is points[ends[i-1] .. ends[i])

    size_t RingCount() const { return ends.size(); }
    size_t RingBegin(size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
    size_t RingEnd(size_t i) const { return ends[i]; }
};

} // namespace tessaline
