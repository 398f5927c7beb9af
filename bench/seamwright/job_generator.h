// Board-like jobs for the benchmarks, the same on every run (fixed seeds).
// Units are micrometres.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "job.h"

// A rows x columns grid of diamonds whose tips overlap their neighbours',
// all in set A, united.
CJob MakeDiamondGrid(int nRows, int nColumns);

// A rows x columns grid of regular octagons (flats 0.6 mm from the centre,
// centres 1 mm apart, so neighbours overlap), all turned by dDegrees about
// their centres, in set A, united; the grid's corner at (nOriginX, nOriginY).
CJob MakeOctagonGrid(int nRows, int nColumns, double dDegrees, int64_t nOriginX = 0, int64_t nOriginY = 0);

// The same grid of round pads (radius 0.6 mm), each one whole-circle arc.
CJob MakeRoundPadGrid(int nRows, int nColumns, int64_t nOriginX = 0, int64_t nOriginY = 0);

// Random thick traces (rectangles along the eight board directions) and
// octagonal pads in set A; nRectangles random rectangles in set B.
CJob MakeTracesAndPads(int nTraces, int nPads, int nRectangles, EMergeOp eOp);

// Input blocks for the transport benchmark: polygons of nVertices vertices
// until at least nMinBytes bytes of words, closed by eOp.
std::vector<int32_t> MakeTransportWords(uint64_t nMinBytes, int nVertices, EMergeOp eOp);
