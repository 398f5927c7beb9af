// A plain exact noder with snap rounding: every crossing between grid
// points becomes a hot pixel and every edge passing through a hot pixel is
// bent through its centre. Candidate pairs come from a sort by x.
#pragma once

#include <vector>

#include "noded_graph.h"

namespace tessaline {

void NodeEdgesSimply(const std::vector<CInputEdge>& input, CNodedGraph& graph);

} // namespace tessaline
