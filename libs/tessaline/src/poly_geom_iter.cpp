/*
 * Walks a node's vertices by index and leaves each lookup to the node; a null node reads as empty
 * and already at its last vertex.
 */
#include "tessaline/geometry.h"

ODB_PolyGeomIter::ODB_PolyGeomIter(const SYS_GeomNode* pNode) : m_pNode(pNode), m_nIndex(0) {}

const SYS_Point* ODB_PolyGeomIter::GetVertex() const {
    return m_pNode ? m_pNode->GetVertex(m_nIndex) : nullptr;
}

int ODB_PolyGeomIter::IsLast() const {
    // An empty node has no further vertex either.
    return !m_pNode || m_nIndex >= m_pNode->GetVertexCount() - 1;
}

// The index stops at the vertex count, one past the last vertex.
void ODB_PolyGeomIter::Next() {
    if (m_pNode && m_nIndex < m_pNode->GetVertexCount()) {
        ++m_nIndex;
    }
}

int ODB_PolyGeomIter::GetArc(SYS_Point* pPoint, int32_t* pArc) const {
    return m_pNode ? m_pNode->GetArc(m_nIndex, pPoint, pArc) : 0;
}
