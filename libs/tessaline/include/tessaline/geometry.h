// Tessaline's geometry: points, polygon nodes, the database's geometry
// records and the iterator over a polygon's vertices.
#pragma once

#include <cstdint>

#include "tessaline/tessaline_api.h"

class SDB_Database;

struct SYS_Point {
    int32_t x;
    int32_t y;
};

// A polygon geometry node: vertices in order; the segment that starts at a
// vertex is straight (arc value 0) or an arc with its point and arc value.
class TESSALINE_API SYS_GeomNode {
  public:
    SYS_GeomNode();
    virtual ~SYS_GeomNode();

    SYS_GeomNode(const SYS_GeomNode&) = delete;
    SYS_GeomNode& operator=(const SYS_GeomNode&) = delete;

    int GetVertexCount() const;
    // Null when nIndex is outside the polygon.
    const SYS_Point* GetVertex(int nIndex) const;
    // Non-zero when the segment starting at vertex nIndex is an arc; then
    // *pPoint and *pArc are filled.
    int GetArc(int nIndex, SYS_Point* pPoint, int32_t* pArc) const;

    // Appends a vertex; nArc 0 makes the segment from it straight.
    // Returns 0 when memory runs out.
    int AddVertex(SYS_Point pt, int32_t nArc, SYS_Point ptArc);
    int Reserve(int nCount);

  private:
    struct Vertex;
    Vertex* m_pVertices;
    int m_nCount;
    int m_nCapacity;
};

// A geometry record of the database: a node with a link to the next record.
// Made with Create and freed with Delete, both inside the library, so that
// allocation and release use one heap. Create returns null when memory runs
// out; a null database makes a record that no database counts.
class TESSALINE_API DBD_GeomHdr : public SYS_GeomNode {
  public:
    static DBD_GeomHdr* Create(SDB_Database* pDatabase);
    void Delete();

    DBD_GeomHdr* GetNext() const;
    void SetNext(DBD_GeomHdr* pNext);

  protected:
    explicit DBD_GeomHdr(SDB_Database* pDatabase);
    ~DBD_GeomHdr() override;

  private:
    friend class SDB_Database;
    // Leaves the database's list of live records (the database is going).
    void Detach();

    SDB_Database* m_pDatabase;
    DBD_GeomHdr* m_pNext;
    DBD_GeomHdr* m_pPrevLive;
    DBD_GeomHdr* m_pNextLive;
};

// Walks the vertices of a polygon node. After construction it stands on the
// first vertex (or on none, for an empty node).
class TESSALINE_API ODB_PolyGeomIter {
  public:
    explicit ODB_PolyGeomIter(const SYS_GeomNode* pNode);

    // The current vertex, or null when there is none.
    const SYS_Point* GetVertex() const;
    int IsLast() const;
    void Next();
    // Non-zero when the segment starting at the current vertex is an arc.
    int GetArc(SYS_Point* pPoint, int32_t* pArc) const;

  private:
    const SYS_GeomNode* m_pNode;
    int m_nIndex;
};
