/*
 * Drives the recording merge engine through IMerger and checks what it returns, throws and logs.
 * The fixture clears the TESTENGINE variables around each test; a test sets the ones it needs,
 * makes a database and a merger on it, and feeds in integer blocks with Add. Where Merge returns a
 * chain, TakeChain copies its vertices for comparison and deletes the records. Variables are set
 * before the database is made, and the merger is released while its database still exists.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessaline/geometry.h"
#include "tessaline/imerger.h"
#include "tessaline/sdb_database.h"

namespace {

// One vertex as the iterator reported it, with the arc data of the edge that leaves it; all four
// arc fields are 0 for a straight edge.
struct CVertexSeen {
    int x, y, nHasArc, nArc, ax, ay;
    bool operator==(const CVertexSeen& o) const {
        return x == o.x && y == o.y && nHasArc == o.nHasArc && nArc == o.nArc && ax == o.ax && ay == o.ay;
    }
};

std::ostream& operator<<(std::ostream& os, const CVertexSeen& v) {
    return os << "(" << v.x << "," << v.y << " arc " << v.nHasArc << ":" << v.nArc << " @" << v.ax << ","
              << v.ay << ")";
}

// Sets the recording engine's variables for one test and clears them after.
class RecordingEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        char szDir[MAX_PATH];
        ASSERT_GT(GetTempPathA(MAX_PATH, szDir), 0u);
        // The process id keeps test processes that run at the same time from sharing a log.
        m_strLog =
            std::string(szDir) + "recording_engine_test_" + std::to_string(GetCurrentProcessId()) + ".log";
        // Log lines are appended, so a file left by an earlier run would add its lines to this
        // test's.
        DeleteFileA(m_strLog.c_str());
        Clear();
    }
    void TearDown() override {
        Clear();
        DeleteFileA(m_strLog.c_str());
    }
    static void Clear() {
        for (const char* pszName : {"TESTENGINE_LOG", "TESTENGINE_RESULT", "TESTENGINE_REJECT"}) {
            // A null value removes the variable. The environment belongs to the whole process, so
            // a value left set would reach the next test.
            SetEnvironmentVariableA(pszName, nullptr);
        }
    }
    static void Set(const char* pszName, const std::string& strValue) {
        SetEnvironmentVariableA(pszName, strValue.c_str());
    }

    std::vector<std::string> LogLines() const {
        // Binary mode keeps a stray carriage return in the line, where the comparison shows it. A
        // missing file reads as no lines.
        std::ifstream file(m_strLog, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        std::vector<std::string> lines;
        std::string strLine;
        const std::string strAll = text.str();
        for (char c : strAll) {
            if (c == '\n') {
                lines.push_back(strLine);
                strLine.clear();
            } else {
                strLine += c;
            }
        }
        EXPECT_TRUE(strLine.empty()) << "last line without \\n: " << strLine;
        return lines;
    }

    static int Add(IMerger* pMerger, const std::vector<int32_t>& words) {
        return pMerger->AddPolygon(words.data(), static_cast<int32_t>(words.size()));
    }

    // Walks a chain the way the worker does and frees it.
    static std::vector<std::vector<CVertexSeen>> TakeChain(DBD_GeomHdr* pRecord) {
        std::vector<std::vector<CVertexSeen>> records;
        while (pRecord) {
            std::vector<CVertexSeen> seen;
            ODB_PolyGeomIter iter(pRecord);
            // An empty record yields null at once and so adds an empty list, which the empty-first
            // case relies on.
            while (const SYS_Point* pPt = iter.GetVertex()) {
                SYS_Point ptArc{0, 0};
                int32_t nArc = 0;
                const int nHasArc = iter.GetArc(&ptArc, &nArc) ? 1 : 0;
                seen.push_back(CVertexSeen{pPt->x, pPt->y, nHasArc, nArc, ptArc.x, ptArc.y});
                // Leaving before Next ends the walk at the last vertex, so no vertex is taken
                // twice.
                if (iter.IsLast()) {
                    break;
                }
                iter.Next();
            }
            records.push_back(seen);
            // The link has to be read before Delete, after which the record must not be touched.
            DBD_GeomHdr* pNext = pRecord->GetNext();
            pRecord->Delete();
            pRecord = pNext;
        }
        return records;
    }

    std::string m_strLog;
};

TEST_F(RecordingEngine, PassthroughDecodesEveryBlockWithItsArcs) {
    SDB_Database database(20, 1);
    IMerger* pMerger = CreateIMerger(&database, nullptr, 0);
    ASSERT_NE(pMerger, nullptr);
    // The whole block is the encoding: no set word.
    EXPECT_EQ(Add(pMerger, {10, 20, 30, 40, 0, 50, 60, 1, 55, 65, 70, 80, -1, 1, 2}), 1);
    EXPECT_EQ(Add(pMerger, {1, 2, 3}), 1);             // does not decode: skipped
    EXPECT_EQ(Add(pMerger, {5, 6}), 1);                // a single vertex
    EXPECT_EQ(Add(pMerger, {0, 0, 9, 9, 7, 4, 4}), 1); // any non-zero arc word passes
    const auto records = TakeChain(pMerger->Merge(1, 1));
    ASSERT_EQ(records.size(), 3u);
    // An arc is written behind the end point of its edge but reported at the start point. After
    // 10,20 comes 30,40 with arc word 0, a straight edge; then 50,60 with 1, 55, 65, which shows
    // up at (30,40); then 70,80 with -1, 1, 2, which shows up at (50,60).
    const std::vector<CVertexSeen> first{
        {10, 20, 0, 0, 0, 0}, {30, 40, 1, 1, 55, 65}, {50, 60, 1, -1, 1, 2}, {70, 80, 0, 0, 0, 0}};
    EXPECT_EQ(records[0], first);
    EXPECT_EQ(records[1], (std::vector<CVertexSeen>{{5, 6, 0, 0, 0, 0}}));
    EXPECT_EQ(records[2], (std::vector<CVertexSeen>{{0, 0, 1, 7, 4, 4}, {9, 9, 0, 0, 0, 0}}));
    // A second merge gives the same records again.
    EXPECT_EQ(TakeChain(pMerger->Merge(1, 1)).size(), 3u);
    // Both chains were deleted by TakeChain, so a count above 0 would mean a leaked record.
    EXPECT_EQ(database.GetLiveRecords(), 0);
    pMerger->Release();
}

struct CModeCase {
    const char* pszMode;
    int nExpect; // 0 null, 1 throws int, 2 throws std::runtime_error, 3 empty record first
};

// Lets GoogleTest print the mode's name when a case fails.
std::ostream& operator<<(std::ostream& os, const CModeCase& c) {
    return os << c.pszMode;
}

class RecordingModes : public RecordingEngine, public ::testing::WithParamInterface<CModeCase> {};

TEST_P(RecordingModes, MergeAnswersAsAsked) {
    Set("TESTENGINE_RESULT", GetParam().pszMode);
    SDB_Database database(20, 1);
    IMerger* pMerger = CreateIMerger(&database, nullptr, 0);
    ASSERT_NE(pMerger, nullptr);
    ASSERT_EQ(Add(pMerger, {1, 2, 3, 4, 0}), 1);
    switch (GetParam().nExpect) {
    case 0:
        EXPECT_EQ(pMerger->Merge(2, 1), nullptr);
        break;
    case 1:
        EXPECT_THROW(pMerger->Merge(2, 1), int);
        break;
    case 2:
        EXPECT_THROW(pMerger->Merge(2, 1), std::runtime_error);
        break;
    default: {
        const auto records = TakeChain(pMerger->Merge(2, 1));
        // The empty record comes in addition to the real one, whose block 1, 2, 3, 4, 0 holds the
        // two vertices (1,2) and (3,4).
        ASSERT_EQ(records.size(), 2u);
        EXPECT_TRUE(records[0].empty());
        EXPECT_EQ(records[1].size(), 2u);
        break;
    }
    }
    // Holds for the null and throwing modes too: they must not leave records behind.
    EXPECT_EQ(database.GetLiveRecords(), 0);
    pMerger->Release();
}

INSTANTIATE_TEST_SUITE_P(Results, RecordingModes,
                         ::testing::Values(CModeCase{"null", 0}, CModeCase{"throw", 1},
                                           CModeCase{"throw-std", 2}, CModeCase{"empty-first", 3}),
                         [](const ::testing::TestParamInfo<CModeCase>& info) {
                             std::string strName = info.param.pszMode;
                             // GoogleTest allows no dashes in test names, so "throw-std" becomes
                             // "throwstd".
                             strName.erase(std::remove(strName.begin(), strName.end(), '-'), strName.end());
                             return strName;
                         });

TEST_F(RecordingEngine, RejectsBlocksOfTheChosenSizeOnly) {
    Set("TESTENGINE_REJECT", "5");
    SDB_Database database(20, 1);
    IMerger* pMerger = CreateIMerger(&database, nullptr, 0);
    ASSERT_NE(pMerger, nullptr);
    // The size counts words, not vertices: this block has 5 words and is refused, while those of 2
    // and 8 words pass.
    EXPECT_EQ(Add(pMerger, {1, 2, 3, 4, 0}), 0);
    EXPECT_EQ(Add(pMerger, {1, 2}), 1);
    EXPECT_EQ(Add(pMerger, {1, 2, 3, 4, 0, 5, 6, 0}), 1);
    // Rejected blocks are not passed through.
    EXPECT_EQ(TakeChain(pMerger->Merge(1, 1)).size(), 2u);
    pMerger->Release();
}

TEST_F(RecordingEngine, LogsEveryCallInOrder) {
    // Has to precede the database, whose creation hook reads the variable again and writes the
    // first expected line.
    Set("TESTENGINE_LOG", m_strLog);
    std::vector<int32_t> big;
    for (int i = 0; i < 33; ++i) {
        big.push_back(i == 0 ? -1 : i);
    }
    {
        // The inner scope destroys the database before the log is read, so its closing line is
        // included.
        SDB_Database database(20, 1);
        IMerger* pMerger = CreateIMerger(&database, nullptr, 0);
        ASSERT_NE(pMerger, nullptr);
        const MergeSettings settings{1, 2, 3, 4, 5, 6, -7};
        EXPECT_EQ(pMerger->SetSettings(&settings), 1);
        EXPECT_EQ(Add(pMerger, {0, 0, 10, 0, 0, 10, 10, 1, 5, 5}), 1);
        EXPECT_EQ(Add(pMerger, big), 1);
        // Only one record comes back, hence one Delete line. The 33-word block does not decode: 2
        // words for the first vertex and six arc vertices of 5 words make 32, which leaves one
        // over.
        TakeChain(pMerger->Merge(4, 0));
        pMerger->Release();
    }
    // Sum of -1 and 1..32 as an unsigned 32-bit value: 527.
    const std::vector<std::string> expected{"SDB_Database 20 1",
                                            "CreateIMerger database=set callback=null flags=0",
                                            "SetSettings 1 2 3 4 5 6 -7",
                                            "AddPolygon 10 0 0 10 0 0 10 10 1 5 5",
                                            "AddPolygon 33 sum=527 first=-1 last=32",
                                            "Merge 4 0",
                                            "Delete",
                                            "Release",
                                            "~SDB_Database live=0"};
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(RecordingEngine, WithoutLogVariableNothingIsWritten) {
    Set("TESTENGINE_LOG", m_strLog);
    { SDB_Database first(20, 1); }
    // Creation and destruction give one line each. This proves that logging works, so the missing
    // file at the end means something.
    ASSERT_EQ(LogLines().size(), 2u);
    SetEnvironmentVariableA("TESTENGINE_LOG", nullptr);
    // The file must be gone before the second half, since its absence is what shows that nothing
    // was written.
    DeleteFileA(m_strLog.c_str());
    {
        SDB_Database database(20, 1);
        IMerger* pMerger = CreateIMerger(&database, nullptr, 0);
        ASSERT_NE(pMerger, nullptr);
        EXPECT_EQ(Add(pMerger, {1, 2, 3, 4, 0}), 1);
        TakeChain(pMerger->Merge(1, 1));
        pMerger->Release();
    }
    EXPECT_EQ(GetFileAttributesA(m_strLog.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
