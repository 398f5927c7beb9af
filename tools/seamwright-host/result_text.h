// Results written as text in the job's notation.
#pragma once

#include <string>
#include <vector>

#include "polygon.h"

// Whole numbers without decimals, others with one.
std::string FormatArea(double dArea);

// The result as text: a summary comment line, then one line per polygon:
//   ccw|cw|flat area A: X0 Y0 X1 Y1 [arc cw|ccw CX CY] X2 Y2 ...
// with the arc tokens before the point the arc ends at, as in a job.
std::string FormatResultText(const std::vector<CPolygon>& arrPolygons);
