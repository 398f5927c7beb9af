/*
 * Turns a result record's vertex walk into the flat word list sent to the host. Sizing and
 * encoding follow the same walk through ArcAt and Step, so the size announced before a block
 * matches the words that follow it; a change to one must be made in the other. The encoder fills a
 * stack buffer and passes it on in pieces, and the memory overload is the same encoder with a sink
 * that copies.
 */
#include "polygon_codec.h"

#include <algorithm>

#include "tessaline/geometry.h"

namespace {

// Arc word of the segment starting at the iterator's vertex; 0 when straight.
int32_t ArcAt(const ODB_PolyGeomIter& iter, SYS_Point* pPoint) {
    int32_t nArc = 0;
    SYS_Point ptArc = {0, 0};
    // *pPoint is left as it was for a straight segment, so callers may use the point only when the
    // returned word is not 0.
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
        // nArc was read before the step, so it belongs to the segment that reaches this vertex.
        // Three vertices with an arc to the second and a straight line to the third give 2 + 5 + 3
        // = 10 words.
        nSize += nArc != 0 ? 5 : 3;
        nArc = ArcAt(iter, &ptArc);
    }
    return nSize;
}

int64_t EncodePolygon(const SYS_GeomNode* pNode, CWordSink& sink) {
    ODB_PolyGeomIter iter(pNode);
    const SYS_Point* pVertex = iter.GetVertex();
    if (pVertex == nullptr)
        return 0;
    // Room for one more vertex (5 words) is kept, so a vertex never splits.
    int32_t aPiece[kEncodePieceWords];
    uint32_t nFill = 0;
    int64_t nTotal = 0;
    aPiece[nFill++] = pVertex->x;
    aPiece[nFill++] = pVertex->y;
    SYS_Point ptArc = {0, 0};
    int32_t nArc = ArcAt(iter, &ptArc);
    while (Step(iter)) {
        // With straight segments the fill runs 2, 5, 8 and so on; at 1022 another 5 words would
        // pass 1024, so 1022 words go out.
        if (nFill + 5 > kEncodePieceWords) {
            sink.Write(aPiece, nFill);
            nTotal += nFill;
            nFill = 0;
        }
        pVertex = iter.GetVertex();
        aPiece[nFill++] = pVertex->x;
        aPiece[nFill++] = pVertex->y;
        aPiece[nFill++] = nArc;
        if (nArc != 0) {
            aPiece[nFill++] = ptArc.x;
            aPiece[nFill++] = ptArc.y;
        }
        nArc = ArcAt(iter, &ptArc);
    }
    // At least one vertex follows any flush in the loop, so this last piece is not empty.
    sink.Write(aPiece, nFill);
    return nTotal + nFill;
}

int64_t EncodePolygon(const SYS_GeomNode* pNode, int32_t* pWords) {
    class CMemorySink final : public CWordSink {
      public:
        explicit CMemorySink(int32_t* pOut) : m_pOut(pOut) {}
        void Write(const int32_t* pWords, uint32_t nCount) override {
            std::copy(pWords, pWords + nCount, m_pOut);
            m_pOut += nCount;
        }

      private:
        int32_t* m_pOut;
    };
    CMemorySink sink(pWords);
    return EncodePolygon(pNode, sink);
}
