#include "polygon_codec.h"

#include "geometry.h"

namespace {

// Arc word of the segment starting at the iterator's vertex; 0 when straight.
int32_t ArcAt(const ODB_PolyGeomIter& iter, SYS_Point* pPoint) {
    int32_t nArc = 0;
    SYS_Point ptArc = {0, 0};
    if (iter.GetArc(&ptArc, &nArc) == 0)
        return 0;
    *pPoint = ptArc;
    return nArc;
}

// Steps to the next vertex unless the walk is over; false when it is.
bool Step(ODB_PolyGeomIter& iter) {
    if (iter.GetVertex() == nullptr || iter.IsLast() != 0)
        return false;
    iter.Next();
    return iter.GetVertex() != nullptr;
}

} // namespace

int64_t GetPolygonEncodingSize(const SYS_GeomNode* pNode) {
    ODB_PolyGeomIter iter(pNode);
    if (iter.GetVertex() == nullptr)
        return 0;
    int64_t nSize = 2;
    SYS_Point ptArc = {0, 0};
    int32_t nArc = ArcAt(iter, &ptArc);
    while (Step(iter)) {
        nSize += nArc != 0 ? 5 : 3;
        nArc = ArcAt(iter, &ptArc);
    }
    return nSize;
}

int64_t EncodePolygon(const SYS_GeomNode* pNode, int32_t* pWords) {
    ODB_PolyGeomIter iter(pNode);
    const SYS_Point* pVertex = iter.GetVertex();
    if (pVertex == nullptr)
        return 0;
    int32_t* pOut = pWords;
    *pOut++ = pVertex->x;
    *pOut++ = pVertex->y;
    SYS_Point ptArc = {0, 0};
    int32_t nArc = ArcAt(iter, &ptArc);
    while (Step(iter)) {
        pVertex = iter.GetVertex();
        *pOut++ = pVertex->x;
        *pOut++ = pVertex->y;
        *pOut++ = nArc;
        if (nArc != 0) {
            *pOut++ = ptArc.x;
            *pOut++ = ptArc.y;
        }
        nArc = ArcAt(iter, &ptArc);
    }
    return pOut - pWords;
}
