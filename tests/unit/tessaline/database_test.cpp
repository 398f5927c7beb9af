/*
 * Exercises the geometry layer by itself: walking vertices with their arcs, storage that grows,
 * and a database's count of live records. The record tests build one shared four-vertex shape
 * through MakeRecord and then either walk it with an iterator or delete it and watch the count.
 * Node tests keep their nodes on the stack, with no database involved. Deleting a record has to
 * work both while its database lives and after that database is gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tessaline/geometry.h"
#include "tessaline/sdb_database.h"

namespace {

// Builds a record: (0,0) straight to (10,0), arc (1 about (10,5)) to
// (10,10), then (0,10) whose closing segment carries arc value -1.
DBD_GeomHdr* MakeRecord(SDB_Database* pDatabase) {
    DBD_GeomHdr* pRecord = DBD_GeomHdr::Create(pDatabase);
    // A null return is left to the callers, each of which asserts on the pointer before using it.
    if (!pRecord) {
        return nullptr;
    }
    // The arc value and its point describe the segment that leaves the vertex. This one is
    // straight, so (99,99) is a marker that must not come out of the iterator.
    pRecord->AddVertex(SYS_Point{0, 0}, 0, SYS_Point{99, 99});
    pRecord->AddVertex(SYS_Point{10, 0}, 1, SYS_Point{10, 5});
    pRecord->AddVertex(SYS_Point{10, 10}, 0, SYS_Point{0, 0});
    pRecord->AddVertex(SYS_Point{0, 10}, -1, SYS_Point{0, 5});
    return pRecord;
}

TEST(TessalineIterator, WalksVerticesAndReportsArcs) {
    SDB_Database database(20, 1);
    DBD_GeomHdr* pRecord = MakeRecord(&database);
    ASSERT_NE(pRecord, nullptr);

    struct CSeen {
        int x, y, nHasArc, nArc, ax, ay;
    };
    std::vector<CSeen> seen;
    ODB_PolyGeomIter iter(pRecord);
    while (const SYS_Point* pPt = iter.GetVertex()) {
        // The starting values -1 and 42 occur in no output expected from an arc, so a straight
        // segment that wrote even zeros would be noticed.
        SYS_Point ptArc{-1, -1};
        int32_t nArc = 42;
        const int nHasArc = iter.GetArc(&ptArc, &nArc);
        seen.push_back(CSeen{pPt->x, pPt->y, nHasArc, nArc, ptArc.x, ptArc.y});
        // Leaving before Next keeps the iterator on the fourth vertex, so that the Next after the
        // loop is the step that goes past the end.
        if (iter.IsLast()) {
            break;
        }
        iter.Next();
    }
    ASSERT_EQ(seen.size(), 4u);
    // A straight segment leaves the outputs alone.
    EXPECT_EQ(seen[0].x, 0);
    EXPECT_EQ(seen[0].nHasArc, 0);
    EXPECT_EQ(seen[0].nArc, 42);
    EXPECT_EQ(seen[0].ax, -1);
    EXPECT_NE(seen[1].nHasArc, 0);
    EXPECT_EQ(seen[1].nArc, 1);
    EXPECT_EQ(seen[1].ax, 10);
    EXPECT_EQ(seen[1].ay, 5);
    EXPECT_EQ(seen[2].nHasArc, 0);
    EXPECT_EQ(seen[3].x, 0);
    EXPECT_EQ(seen[3].y, 10);
    EXPECT_EQ(seen[3].nArc, -1);
    EXPECT_EQ(seen[3].ay, 5);

    // Past the last vertex there is nothing, and Next stays there.
    iter.Next();
    EXPECT_EQ(iter.GetVertex(), nullptr);
    // With no current vertex, null outputs are acceptable because nothing is written.
    EXPECT_EQ(iter.GetArc(nullptr, nullptr), 0);
    iter.Next();
    EXPECT_EQ(iter.GetVertex(), nullptr);
    EXPECT_NE(iter.IsLast(), 0);

    pRecord->Delete();
}

TEST(TessalineIterator, EmptyAndSingleVertexNodes) {
    SYS_GeomNode empty;
    ODB_PolyGeomIter onEmpty(&empty);
    EXPECT_EQ(onEmpty.GetVertex(), nullptr);
    EXPECT_NE(onEmpty.IsLast(), 0);
    EXPECT_EQ(onEmpty.GetArc(nullptr, nullptr), 0);

    ODB_PolyGeomIter onNull(nullptr);
    EXPECT_EQ(onNull.GetVertex(), nullptr);
    EXPECT_NE(onNull.IsLast(), 0);
    // Nothing is checked afterwards: the call itself must get through without a node.
    onNull.Next();

    SYS_GeomNode single;
    ASSERT_EQ(single.AddVertex(SYS_Point{3, 4}, 0, SYS_Point{0, 0}), 1);
    ODB_PolyGeomIter onSingle(&single);
    ASSERT_NE(onSingle.GetVertex(), nullptr);
    EXPECT_EQ(onSingle.GetVertex()->x, 3);
    EXPECT_NE(onSingle.IsLast(), 0);
}

TEST(TessalineNode, GrowsAndGuardsIndices) {
    SYS_GeomNode node;
    // Room for two vertices is far less than the loop adds, so the storage has to grow while
    // keeping what it holds.
    ASSERT_EQ(node.Reserve(2), 1);
    for (int i = 0; i < 1000; ++i) {
        // Every third index starts an arc: 999 does and 998 does not, which the GetArc checks
        // below depend on.
        ASSERT_EQ(node.AddVertex(SYS_Point{i, -i}, i % 3 == 0 ? 1 : 0, SYS_Point{i, i}), 1);
    }
    EXPECT_EQ(node.GetVertexCount(), 1000);
    EXPECT_EQ(node.GetVertex(999)->y, -999);
    EXPECT_EQ(node.GetVertex(1000), nullptr);
    EXPECT_EQ(node.GetVertex(-1), nullptr);
    SYS_Point pt{0, 0};
    int32_t nArc = 0;
    EXPECT_EQ(node.GetArc(999, &pt, &nArc), 1);
    EXPECT_EQ(pt.x, 999);
    EXPECT_EQ(node.GetArc(998, &pt, &nArc), 0);
    EXPECT_EQ(node.GetArc(1000, &pt, &nArc), 0);
    EXPECT_EQ(node.GetArc(-1, &pt, &nArc), 0);
}

TEST(TessalineDatabase, CountsLiveRecordsBackToZero) {
    SDB_Database database(20, 1);
    EXPECT_EQ(database.GetBucketBits(), 20);
    EXPECT_EQ(database.GetOwnsRecords(), 1);
    std::vector<DBD_GeomHdr*> records;
    for (int i = 0; i < 5; ++i) {
        records.push_back(MakeRecord(&database));
        ASSERT_NE(records.back(), nullptr);
    }
    EXPECT_EQ(database.GetLiveRecords(), 5);
    // Out of creation order, so the database's list is unlinked in the middle.
    for (int i : {2, 0, 4, 1, 3}) {
        // After the middle record the first and last created go, then 1, and 3 leaves the list
        // empty.
        records[i]->Delete();
    }
    EXPECT_EQ(database.GetLiveRecords(), 0);
}

TEST(TessalineDatabase, EveryPartHandsOutTheWholeDatabase) {
    SDB_Database database(20, 1);
    // An object with several bases can have a different address for each, so GetDatabase has to
    // lead from either part back to the whole object.
    SDB_GeomController* pGeom = &database;
    SDB_LayerController* pLayer = &database;
    EXPECT_EQ(pGeom->GetDatabase(), &database);
    EXPECT_EQ(pLayer->GetDatabase(), &database);
}

TEST(TessalineDatabase, GoingAwayLeavesLentRecordsUsable) {
    // An owning database frees what is left; one that does not own its
    // records lets them go on alone, with nobody counting them.
    DBD_GeomHdr* pOrphan = nullptr;
    {
        SDB_Database owning(20, 1);
        ASSERT_NE(MakeRecord(&owning), nullptr);
        SDB_Database lending(20, 0);
        pOrphan = MakeRecord(&lending);
        ASSERT_NE(pOrphan, nullptr);
    }
    // Both databases are destroyed by now, so neither this read nor the Delete may rely on the one
    // that made the record.
    EXPECT_EQ(pOrphan->GetVertexCount(), 4);
    pOrphan->Delete();

    DBD_GeomHdr* pUncounted = MakeRecord(nullptr);
    ASSERT_NE(pUncounted, nullptr);
    pUncounted->Delete();
}

} // namespace
