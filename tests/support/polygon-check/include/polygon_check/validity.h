// An independent check that a merge result is a valid polygon set, written
// without any code of the engines it checks.
#pragma once

#include <string>

#include "polygon_check/rings.h"

namespace polygon_check {

enum class EForm {
    Separate, // outlines counter-clockwise, each followed by its holes clockwise
    Keyholes  // one counter-clockwise ring per outline, holes joined by cuts
};

// Empty when valid; otherwise the first problems found, one per line:
// - every ring has at least 3 vertices, no vertex repeated next to itself,
//   and a non-zero area;
// - Separate: outlines counter-clockwise, holes clockwise, each hole inside
//   the outline before it; Keyholes: every ring counter-clockwise;
// - no two edges of the whole result cross, and no vertex lies inside an
//   edge it does not end at;
// - no edge appears twice, except that in the keyholed form a cut runs once
//   each way within one ring.
// Exact integer arithmetic throughout; edges are paired through a sweep
// over their x extents, so results of many thousand edges are fine.
std::string CheckValidity(const CRings& rings, EForm form);

} // namespace polygon_check
