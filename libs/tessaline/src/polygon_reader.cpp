/*
 * Checks an encoding's layout by reading vertices until the words end or one is cut short.
 */
#include "polygon_reader.h"

namespace tessaline {

CPolygonReader::CPolygonReader(const int32_t* pWords, size_t nCount)
    : m_pWords(pWords), m_nCount(pWords ? nCount : 0), m_nPos(0), m_bBroken(false) {}

bool CPolygonReader::IsComplete() const {
    // Empty or null input breaks nothing, so only the count test rejects it.
    return !m_bBroken && m_nPos == m_nCount && m_nCount >= 2;
}

bool CPolygonReader::Measure(const int32_t* pWords, size_t nCount, size_t* pVertexCount) {
    CPolygonReader reader(pWords, nCount);
    CEncodedVertex vertex;
    size_t nVertices = 0;
    while (reader.Next(vertex)) {
        ++nVertices;
    }
    // Set on failure too: four words give one vertex and false.
    if (pVertexCount) {
        *pVertexCount = nVertices;
    }
    return reader.IsComplete();
}

} // namespace tessaline
