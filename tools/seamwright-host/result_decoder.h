// The worker's result blocks turned back into polygons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "polygon.h"

// Decodes one polygon encoding of nCount words (without its size word).
bool DecodePolygonEncoding(const int32_t* pWords, size_t nCount, CPolygon& polygon, std::string& strError);

// Decodes a run of result blocks (size word, then that many words) as
// collected by CResultStream.
bool DecodeResultBlocks(const std::vector<int32_t>& arrWords, std::vector<CPolygon>& arrPolygons,
                        std::string& strError);
