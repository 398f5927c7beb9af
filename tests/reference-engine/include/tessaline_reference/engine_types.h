// Types the reference engine's parts share: points, coordinate limits and
// the merge error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessaline_reference {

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

// Input coordinates (and every point an arc can reach) stay within
// +-kCoordinateLimit and offsets within +-kOffsetLimit, so that every point
// the engine makes stays within +-(2^30 - 1): the scanlines compute
// coordinate differences in 32 bits, which must not overflow.
const int32_t kCoordinateLimit = 1 << 29;
const int32_t kOffsetLimit = (1 << 29) - 1;

// Used when the arc tolerance setting is 0 or less.
const int32_t kDefaultArcTolerance = 10;

// What Merge throws.
class CMergeError : public std::runtime_error {
  public:
    explicit CMergeError(const std::string& strWhat) : std::runtime_error(strWhat) {}
};

} // namespace tessaline_reference
