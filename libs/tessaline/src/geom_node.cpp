/*
 * Stores a polygon's vertices in one malloc-style block that AddVertex grows through Reserve and
 * the destructor frees. m_nCount slots are filled out of m_nCapacity, and the readers check their
 * index against the count.
 */
#include "tessaline/geometry.h"

#include <cstdlib>
#include <limits>

struct SYS_GeomNode::Vertex {
    SYS_Point pt;
    int32_t nArc;
    SYS_Point ptArc;
};

SYS_GeomNode::SYS_GeomNode() : m_pVertices(nullptr), m_nCount(0), m_nCapacity(0) {}

SYS_GeomNode::~SYS_GeomNode() {
    std::free(m_pVertices);
}

int SYS_GeomNode::GetVertexCount() const {
    return m_nCount;
}

const SYS_Point* SYS_GeomNode::GetVertex(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) {
        return nullptr;
    }
    // Points into the block itself, so a later AddVertex or Reserve that reallocates leaves it
    // dangling.
    return &m_pVertices[nIndex].pt;
}

// Either output may be null, and both stay untouched when the result is 0.
int SYS_GeomNode::GetArc(int nIndex, SYS_Point* pPoint, int32_t* pArc) const {
    if (nIndex < 0 || nIndex >= m_nCount || m_pVertices[nIndex].nArc == 0) {
        return 0;
    }
    if (pPoint) {
        *pPoint = m_pVertices[nIndex].ptArc;
    }
    if (pArc) {
        *pArc = m_pVertices[nIndex].nArc;
    }
    return 1;
}

int SYS_GeomNode::AddVertex(SYS_Point pt, int32_t nArc, SYS_Point ptArc) {
    if (m_nCount == m_nCapacity) {
        if (m_nCapacity == std::numeric_limits<int>::max()) {
            return 0;
        }
        // Capacity goes 0, 4, 8, 16 and so on; above half the int maximum it jumps to the maximum,
        // since doubling would overflow.
        const int nGrown = m_nCapacity > std::numeric_limits<int>::max() / 2
                               ? std::numeric_limits<int>::max()
                               : (m_nCapacity < 4 ? 4 : m_nCapacity * 2);
        if (!Reserve(nGrown)) {
            return 0;
        }
    }
    Vertex& v = m_pVertices[m_nCount++];
    v.pt = pt;
    v.nArc = nArc;
    // A straight segment stores a zero arc point, whatever the caller passed.
    v.ptArc = nArc != 0 ? ptArc : SYS_Point{0, 0};
    return 1;
}

int SYS_GeomNode::Reserve(int nCount) {
    if (nCount <= m_nCapacity) {
        return 1;
    }
    // Vertex is plain data, so growing in place is safe; realloc keeps the
    // old block when it fails.
    void* pGrown = std::realloc(m_pVertices, static_cast<size_t>(nCount) * sizeof(Vertex));
    if (!pGrown) {
        return 0;
    }
    m_pVertices = static_cast<Vertex*>(pGrown);
    m_nCapacity = nCount;
    return 1;
}
