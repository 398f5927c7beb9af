// A job turned into the words the host sends the worker.
#pragma once

#include <cstdint>
#include <vector>

#include "job.h"

// Set word of an input block: bit 0 = set B, bit 1 = hole.
int32_t SetWord(bool bSetB, bool bHole);

// Appends one polygon in the worker's polygon encoding: x0 y0, then for each
// later vertex x y arc, and the arc's centre after a non-zero arc word.
void AppendPolygonEncoding(const CPolygon& polygon, std::vector<int32_t>& arrWords);

// Appends one input block: its size word, the set word and the encoding.
void AppendInputBlock(bool bSetB, bool bHole, const CPolygon& polygon, std::vector<int32_t>& arrWords);

// Appends the settings command: its word, then the record in wire order.
void AppendSettings(const std::array<int32_t, kSettingsWords>& arrRecord, std::vector<int32_t>& arrWords);

// The whole word stream of a job, ending with its closing command word.
std::vector<int32_t> EncodeJob(const CJob& job);
