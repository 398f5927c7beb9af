// A job and its result drawn as an SVG picture.
#pragma once

#include <string>
#include <vector>

#include "job.h"
#include "polygon.h"

// Draws the job's input sets faintly over the result: set A and set B each
// in their own colour at low opacity, the result solid. Result records are
// grouped into one path per outline with the clockwise records (holes) that
// follow it, filled even-odd so holes stay open. The y axis points up, as on
// a board, and the view is fitted to all geometry with a margin and a
// legend band above it.
std::string WriteSvg(const CJob& job, const std::vector<CPolygon>& arrResult);

// The path data of one polygon in picture coordinates (y negated), closed.
std::string SvgPathData(const CPolygon& polygon);
