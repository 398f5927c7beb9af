// Reading the worker's polygon encoding vertex by vertex.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaline {

// One vertex of the worker's polygon encoding with the segment that arrives
// at it: nArc 0 is straight, otherwise (cx, cy) is the arc's point.
struct CEncodedVertex {
    int32_t x;
    int32_t y;
    int32_t nArc;
    int32_t cx;
    int32_t cy;
};

// Walks the polygon encoding x0, y0, then x, y, arc word and, for a
// non-zero arc word, the arc's point. The first vertex has no segment
// arriving (nArc 0). Only the layout is checked here, not the arc values.
class CPolygonReader {
  public:
    CPolygonReader(const int32_t* pWords, size_t nCount);

    // False at the end or when the words do not make a whole vertex; tell
    // the two apart with IsComplete.
    bool Next(CEncodedVertex& vertex);
    // True when every word was used by whole vertices (and there was one).
    bool IsComplete() const;

    // Checks the layout of a whole encoding and counts its vertices.
    static bool Measure(const int32_t* pWords, size_t nCount, size_t* pVertexCount);

  private:
    const int32_t* m_pWords;
    size_t m_nCount;
    size_t m_nPos;
    bool m_bBroken;
};

} // namespace tessaline
