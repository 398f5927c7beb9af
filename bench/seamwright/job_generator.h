#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "job.h"

// Board-like jobs for the benchmarks, the same on every run (fixed seeds).
// Units are micrometres.

// A rows x columns grid of diamonds whose tips overlap their neighbours',
// all in set A, united.
CJob MakeDiamondGrid(int nRows, int nColumns);

// Random thick traces (rectangles along the eight board directions) and
// octagonal pads in set A; nRectangles random rectangles in set B.
CJob MakeTracesAndPads(int nTraces, int nPads, int nRectangles, EMergeOp eOp);

// Input blocks for the transport benchmark: polygons of nVertices vertices
// until at least nMinBytes bytes of words, closed by eOp.
std::vector<int32_t> MakeTransportWords(uint64_t nMinBytes, int nVertices, EMergeOp eOp);
