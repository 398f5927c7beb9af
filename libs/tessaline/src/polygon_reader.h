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

// Inline: the merge reads every vertex of its input through it, twice.
inline bool CPolygonReader::Next(CEncodedVertex& vertex) {
    if (m_bBroken || m_nPos >= m_nCount) {
        return false;
    }
    const size_t nLeft = m_nCount - m_nPos;
    const int32_t* p = m_pWords + m_nPos;
    if (m_nPos == 0) {
        if (nLeft < 2) {
            m_bBroken = true;
            return false;
        }
        vertex = CEncodedVertex{p[0], p[1], 0, 0, 0};
        m_nPos += 2;
        return true;
    }
    if (nLeft < 3 || (p[2] != 0 && nLeft < 5)) {
        m_bBroken = true;
        return false;
    }
    vertex.x = p[0];
    vertex.y = p[1];
    vertex.nArc = p[2];
    if (p[2] != 0) {
        vertex.cx = p[3];
        vertex.cy = p[4];
        m_nPos += 5;
    } else {
        vertex.cx = 0;
        vertex.cy = 0;
        m_nPos += 3;
    }
    return true;
}

} // namespace tessaline
