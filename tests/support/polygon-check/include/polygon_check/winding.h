// Which places a result covers, for sampling it against other results.
#pragma once

#include <cstdint>

#include "polygon_check/rings.h"

namespace polygon_check {

enum class ECover { Outside, Inside, Boundary };

// Covered means a non-zero winding number of all rings together. The point
// is given in doubled coordinates (x2 = 2x), so half-grid points such as
// cell centres can be asked exactly; Boundary when it lies on an edge, except
// on a keyhole cut, whose two runs cancel: there the winding decides.
ECover CoverAt(const CRings& rings, int64_t x2, int64_t y2);

} // namespace polygon_check
