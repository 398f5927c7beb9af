#pragma once

#include <cstdint>

class SYS_GeomNode;

// The worker's polygon encoding of a result record: x0, y0, then for each
// later vertex x, y and the arc word of the segment that reaches it, followed
// by the arc's point when that word is not 0.

// Number of words of the encoding; 0 for a record without any vertex.
int64_t GetPolygonEncodingSize(const SYS_GeomNode* pNode);

// Writes the encoding to pWords, which has room for the size given above;
// returns the number of words written (always that size).
int64_t EncodePolygon(const SYS_GeomNode* pNode, int32_t* pWords);
