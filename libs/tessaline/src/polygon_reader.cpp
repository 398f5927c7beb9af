/*
 * Next moves a position through the caller's words, which are not copied and must outlive the
 * reader. A cut-off vertex sets m_bBroken, and from then on Next returns false without moving.
 */
#include "polygon_reader.h"

namespace tessaline {

// A null pointer counts as no words, so IsComplete is false for it.
CPolygonReader::CPolygonReader(const int32_t* pWords, size_t nCount)
    : m_pWords(pWords), m_nCount(pWords ? nCount : 0), m_nPos(0), m_bBroken(false) {}

bool CPolygonReader::Next(CEncodedVertex& vertex) {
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
    // The arc word is read only once three words are known to remain. Seven words without arcs
    // split as 2 + 3, and the 2 left over break the reading.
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

bool CPolygonReader::IsComplete() const {
    return !m_bBroken && m_nPos == m_nCount && m_nCount >= 2;
}

bool CPolygonReader::Measure(const int32_t* pWords, size_t nCount, size_t* pVertexCount) {
    CPolygonReader reader(pWords, nCount);
    CEncodedVertex vertex;
    size_t nVertices = 0;
    while (reader.Next(vertex)) {
        ++nVertices;
    }
    if (pVertexCount) {
        *pVertexCount = nVertices;
    }
    return reader.IsComplete();
}

} // namespace tessaline
