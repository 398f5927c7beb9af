// The worker's polygon encoding of a result record: x0, y0, then for each
// later vertex x, y and the arc word of the segment that reaches it, followed
// by the arc's point when that word is not 0.
#pragma once

#include <cstdint>

class SYS_GeomNode;

// Takes an encoding piece by piece, so a polygon of any size is written
// without a buffer as large as itself.
class CWordSink {
  public:
    virtual void Write(const int32_t* pWords, uint32_t nCount) = 0;

  protected:
    ~CWordSink() = default;
};

// Number of words of the encoding; 0 for a record without any vertex.
int64_t GetPolygonEncodingSize(const SYS_GeomNode* pNode);

// Writes the encoding to pWords, which has room for the size given above;
// returns the number of words written (always that size).
int64_t EncodePolygon(const SYS_GeomNode* pNode, int32_t* pWords);

// Hands the encoding to the sink in pieces of at most kEncodePieceWords
// (a buffer on the stack); returns the number of words written.
const uint32_t kEncodePieceWords = 1024;
int64_t EncodePolygon(const SYS_GeomNode* pNode, CWordSink& sink);
