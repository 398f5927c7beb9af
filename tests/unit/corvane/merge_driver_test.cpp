// The merge driver over a scripted transport and a fake engine; the database
// object is the real one over the host's libraries.
#include "merge_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvane.h"
#include "dff_database.h"
#include "protocol_words.h"
#include "scripted_platform.h"
#include "tessaline/geometry.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Arrays asked for with new (std::nothrow) larger than this many bytes are
// refused: the block array cannot grow to the size of a result polygon.
size_t g_nNothrowArrayLimit = SIZE_MAX;

// Replaces the global form for the whole test program, so code under test that asks with
// std::nothrow meets the limit without being changed. The limit starts at SIZE_MAX, which refuses
// nothing. Plain new and new[] are not limited, so the vectors of the tests keep working while it
// is lowered.
void* operator new[](std::size_t nBytes, const std::nothrow_t&) noexcept {
    if (nBytes > g_nNothrowArrayLimit)
        return nullptr;
    // The plain array new, so that delete[] frees what it allocated.
    try {
        return ::operator new[](nBytes);
    } catch (const std::bad_alloc&) {
        // The function is noexcept, so an exception leaving it would end the program. Real
        // exhaustion therefore takes the same null path as a refused size.
        return nullptr;
    }
}

namespace {

using Words = std::vector<int32_t>;

// One scripted result vertex. The arc fields belong to the segment that starts here, so they show
// up in the output beside the next vertex.
struct Vertex {
    int32_t x, y, nArc, px, py;
};

// An engine that records its calls and answers as scripted.
class CFakeMerger final : public IMerger {
  public:
    // Chain returns the records built from m_results. The others leave Merge before a record is
    // made. ThrowInt stands apart because an int is not a std::exception and slips past a handler
    // for that type.
    enum class EAnswer { Chain, Null, ThrowInt, ThrowStd, ThrowBadAlloc };

    int Release() override {
        m_calls.push_back("Release");
        // Taken at the moment of release, because a chain freed after the engine is gone would
        // look the same once the driver has returned. The engine does not delete itself here: the
        // fixture owns it.
        m_nLiveAtRelease = m_pDatabase->GetLiveRecords();
        return 0;
    }
    int GetVersion() override { return 1; }
    int AddPolygon(const int32_t* pWords, int32_t nCount) override {
        m_calls.push_back("AddPolygon " + std::to_string(nCount));
        // Copies the words, since the driver may reuse its block array for the next block.
        // Rejected blocks are recorded too.
        m_blocks.emplace_back(pWords, pWords + nCount);
        return nCount == m_nRejectCount ? 0 : 1;
    }
    int SetSettings(const MergeSettings* p) override {
        // Logs the fields in the order S1 to S7, so the entry shows how the driver spread the
        // words from the pipe. Words 1 2 3 4 5 6 7 come out as "1 5 6 7 2 3 4": S2 to S4 get the
        // last three words and S5 to S7 the second to fourth.
        m_calls.push_back("SetSettings " + std::to_string(p->S1) + " " + std::to_string(p->S2) + " " +
                          std::to_string(p->S3) + " " + std::to_string(p->S4) + " " + std::to_string(p->S5) +
                          " " + std::to_string(p->S6) + " " + std::to_string(p->S7));
        return 1;
    }
    DBD_GeomHdr* Merge(int32_t nOperation, int32_t nParameter) override {
        m_calls.push_back("Merge " + std::to_string(nOperation) + " " + std::to_string(nParameter));
        // Time passes inside the merge.
        if (m_pClock != nullptr && !m_pClock->m_counterValues.empty())
            m_pClock->m_counterValues.pop_front();
        switch (m_answer) {
        case EAnswer::Null:
            return nullptr;
        case EAnswer::ThrowInt:
            throw 42;
        case EAnswer::ThrowStd:
            throw std::runtime_error("merge failed");
        case EAnswer::ThrowBadAlloc:
            throw std::bad_alloc();
        case EAnswer::Chain:
            break;
        }
        // Links the records in the order of m_results, so the written polygons can be compared by
        // position. An empty inner vector still gives a record, one without vertices. Empty
        // m_results gives a null chain, just like the Null answer.
        DBD_GeomHdr* pFirst = nullptr;
        DBD_GeomHdr* pLast = nullptr;
        for (const std::vector<Vertex>& polygon : m_results) {
            // The record is created in the database handed to the factory, which is what lets
            // GetLiveRecords count it in Release. From the return on, freeing the chain is up to
            // the driver.
            DBD_GeomHdr* pRecord = DBD_GeomHdr::Create(m_pDatabase);
            for (const Vertex& v : polygon)
                pRecord->AddVertex({v.x, v.y}, v.nArc, {v.px, v.py});
            if (pLast != nullptr)
                pLast->SetNext(pRecord);
            else
                pFirst = pRecord;
            pLast = pRecord;
        }
        return pFirst;
    }
    int Reset() override { return 0; }

    // Not owned. CreateFakeMerger sets it, and both Merge and Release depend on it, so the engine
    // is usable only through that factory.
    SDB_Database* m_pDatabase = nullptr;
    // Null is allowed and means that Merge uses up no clock reading.
    CScriptedPlatform* m_pClock = nullptr;
    EAnswer m_answer = EAnswer::Chain;
    std::vector<std::vector<Vertex>> m_results;
    // A block with exactly this many words is rejected. No block has -1 words, so the default
    // accepts them all.
    int32_t m_nRejectCount = -1;
    std::vector<std::string> m_calls;
    std::vector<Words> m_blocks;
    // Stays -1 until Release runs, so a check for 0 also fails if the engine was never released.
    long long m_nLiveAtRelease = -1;
};

// The factory is a plain function and cannot carry the fixture with it, so the engine it must
// return is passed through this global. It is set only while a test runs.
CFakeMerger* g_pFake = nullptr;
int g_nFactoryCalls = 0;

// Hands out the fixture's engine instead of a new one, so the test can script it beforehand and
// read its log after the driver is gone.
IMerger* CreateFakeMerger(SDB_Database* pDatabase, CamCallBack* pCallBack, int nFlags) {
    ++g_nFactoryCalls;
    EXPECT_NE(pDatabase, nullptr);
    EXPECT_EQ(pCallBack, nullptr);
    EXPECT_EQ(nFlags, 0);
    g_pFake->m_pDatabase = pDatabase;
    return g_pFake;
}

// Stands for an engine that cannot be made. It still counts the call, so a test can tell a null
// answer from a factory that was not asked.
IMerger* CreateNoMerger(SDB_Database*, CamCallBack*, int) {
    ++g_nFactoryCalls;
    return nullptr;
}

// Vertex k is (k, 2k + 1) and has no arc, so every position in the output can be predicted.
// Encoded it takes 2 words for the first vertex and 3 for each later one, 3n - 1 in all: two
// vertices give 0 1, 1 3 0, which is 5 words.
std::vector<Vertex> StraightPolygon(int nVertices) {
    std::vector<Vertex> polygon;
    for (int k = 0; k < nVertices; ++k)
        polygon.push_back({k, 2 * k + 1, 0, 0, 0});
    return polygon;
}

class MergeDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_pFake = &m_engine;
        g_nFactoryCalls = 0;
        // Points into the fixture's platform. Restart assigns a new value to the same object, so
        // the pointer stays valid, but assigning a new CFakeMerger to m_engine clears it.
        m_engine.m_pClock = &m_platform;
    }
    void TearDown() override { g_pFake = nullptr; }

    // A fresh platform and transport, for the next case of a table.
    void Restart() {
        // The Corvane object goes first, since it works on the platform that is about to be
        // overwritten. The engine is left alone: a case that needs an empty call log must replace
        // it itself.
        m_pCorvane.reset();
        m_platform = CScriptedPlatform();
        m_pCorvane.reset(new Corvane(m_platform));
    }

    // Makes a new driver for each call, while the Corvane object belongs to the fixture and
    // outlives it. That is why the tests can still ask for the block capacity afterwards.
    int Run(const char* pszCommandLine = "\\\\.\\pipe\\job") {
        CMergeDriver driver(pszCommandLine, *m_pCorvane, &CreateFakeMerger);
        return driver.Run();
    }

    std::vector<std::string> LinesStartingWith(const std::string& strPrefix) const {
        std::vector<std::string> lines;
        // A line shorter than the prefix compares as different, so it is left out without a
        // separate length check.
        for (const std::string& strLine : m_platform.m_debugLines)
            if (strLine.compare(0, strPrefix.size(), strPrefix) == 0)
                lines.push_back(strLine);
        return lines;
    }

    // Declared before m_pCorvane, which is constructed from it. Members are destroyed in reverse
    // order, so the platform also outlives the Corvane object.
    CScriptedPlatform m_platform;
    std::unique_ptr<Corvane> m_pCorvane{new Corvane(m_platform)};
    CFakeMerger m_engine;
};

TEST_F(MergeDriverTest, OpensBothPipesFromTheCommandLineAndAnswers) {
    m_engine.m_results = {StraightPolygon(2)};
    m_platform.SendWords({kCommandMergeUnion});
    EXPECT_EQ(Run("\\\\.\\pipe\\abc"), 0);
    EXPECT_THAT(m_platform.m_opened,
                ElementsAre(std::make_pair(std::string("\\\\.\\pipe\\abc_forward"), false),
                            std::make_pair(std::string("\\\\.\\pipe\\abc_backward"), true)));
    // The size word 5, the vertices 0 1 and 1 3 0, then the closing 0.
    EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(5, 0, 1, 1, 3, 0, 0));
    // The second number is the parameter. No kCommandParameter was sent, so the driver passes 1.
    EXPECT_THAT(m_engine.m_calls, ElementsAre("Merge 1 1", "Release"));
    EXPECT_EQ(m_engine.m_nLiveAtRelease, 0); // the chain was freed first
    EXPECT_EQ(m_platform.m_debugLines.front(), "Corvane started\n");
    // Shut down: both pipes closed, the transfer buffer gone.
    EXPECT_EQ(m_platform.m_closed.size(), 2u);
    EXPECT_FALSE(m_pCorvane->HasTransferBuffer());
}

TEST_F(MergeDriverTest, TimingLinesLeaveTheMergeOut) {
    // Clock reads: base, start, end of reading, (merge), output start, output end.
    m_platform.m_nFrequency = 1000;
    // At a frequency of 1000, reading takes 8500 - 7000 = 1500 ticks, or 1.5 seconds, and writing
    // 100250 - 100000 = 250 ticks, or 0.25. Merge drops the 99000 itself. If the driver timed
    // across the merge, the first line would show a far larger value.
    m_platform.m_counterValues = {7000, 7000, 8500, 99000, 100000, 100250};
    m_engine.m_results = {StraightPolygon(3), StraightPolygon(1)};
    // Twelve words, 48 bytes: the settings command with its seven values, -9 alone in the place of
    // a command, the parameter command with its value, and the merge. The -9 is counted as read
    // but causes no engine call.
    m_platform.SendWords(
        {kCommandSettings, 1, 2, 3, 4, 5, 6, 7, -9, kCommandParameter, 4, kCommandMergeIntersection});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(LinesStartingWith("Corvane READ"),
                ElementsAre("Corvane READ time = 1.500000, read 48 bytes\n"));
    // 2 + 3 + 3 = 8 words plus its size word, then 2 + 1: 12 words.
    EXPECT_THAT(LinesStartingWith("Corvane WRITE"),
                ElementsAre("Corvane WRITE time = 0.250000, written 48 bytes\n"));
    EXPECT_THAT(m_engine.m_calls, ElementsAre("SetSettings 1 5 6 7 2 3 4", "Merge 2 4", "Release"));
}

TEST_F(MergeDriverTest, MergeFailuresAnswerOnlyTheClosingWord) {
    for (auto answer : {CFakeMerger::EAnswer::Null, CFakeMerger::EAnswer::ThrowInt,
                        CFakeMerger::EAnswer::ThrowStd, CFakeMerger::EAnswer::ThrowBadAlloc}) {
        SCOPED_TRACE(static_cast<int>(answer));
        Restart();
        // Clears the call log of the previous answer. It also drops the clock pointer, which this
        // test does not need.
        m_engine = CFakeMerger();
        m_engine.m_answer = answer;
        // Loaded although no answer in this table uses it, so a polygon in the output would show
        // that the failure was not taken.
        m_engine.m_results = {StraightPolygon(3)};
        m_platform.SendWords({3, 1, 2, 3, kCommandMergeDifference});
        EXPECT_EQ(Run(), 0);
        // The closing word goes out even when there is no polygon, so the other side is not left
        // waiting. It is not part of the byte count, which stays at 0 below.
        EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(0));
        EXPECT_THAT(m_engine.m_calls, ElementsAre("AddPolygon 3", "Merge 3 1", "Release"));
        EXPECT_THAT(LinesStartingWith("Corvane WRITE"),
                    ElementsAre(::testing::EndsWith(", written 0 bytes\n")));
    }
}

TEST_F(MergeDriverTest, RejectedBlockSkipsTheMergeButKeepsReadingInStep) {
    m_engine.m_nRejectCount = 2;
    m_engine.m_results = {StraightPolygon(3)};
    // After the rejected block 8 9 the remaining input must still be parsed: the parameter pair,
    // the block 77 and the merge command. That makes 4 + 3 + 2 + 2 + 1 = 12 words or 48 bytes. The
    // 123 behind the merge command is not read.
    m_platform.SendWords({3, 1, 2, 3, 2, 8, 9, kCommandParameter, 5, 1, 77, kCommandMergeUnion, 123});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_engine.m_blocks, ElementsAre(Words{1, 2, 3}, Words{8, 9}, Words{77}));
    // The block after the rejected one still reaches the engine, but there is no Merge entry: one
    // rejection is enough to give up the result, not the reading.
    EXPECT_THAT(m_engine.m_calls, ElementsAre("AddPolygon 3", "AddPolygon 2", "AddPolygon 1", "Release"));
    EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(0));
    EXPECT_EQ(LinesStartingWith("Corvane : input block rejected").size(), 1u);
    EXPECT_THAT(LinesStartingWith("Corvane READ"), ElementsAre(::testing::EndsWith(", read 48 bytes\n")));
}

TEST_F(MergeDriverTest, BlockTooLargeToHoldIsReadThroughAndDropped) {
    // n + 1024 does not fit the signed capacity: nothing is allocated, the
    // n words still pass through, and the byte count goes beyond 2 GiB.
    const int32_t nHuge = INT32_MAX - 1000;
    m_engine.m_results = {StraightPolygon(3)};
    m_platform.SendWords({nHuge});
    // Widened before multiplying, as the byte count does not fit 32 signed bits.
    m_platform.SendZeros(static_cast<uint64_t>(nHuge) * 4);
    m_platform.SendWords({kCommandParameter, 9, 2, 4, 5, kCommandMergeXor});
    EXPECT_EQ(Run(), 0);

    EXPECT_THAT(m_engine.m_blocks, ElementsAre(Words{4, 5}));
    // Dropping a block has the same effect as a rejected one: later blocks are still added, the
    // merge is not run.
    EXPECT_THAT(m_engine.m_calls, ElementsAre("AddPolygon 2", "Release"));
    EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(0));
    EXPECT_EQ(m_pCorvane->GetBlockCapacity(), 0x40000);
    EXPECT_EQ(LinesStartingWith("Corvane : input block too large").size(), 1u);
    // Count word, block, parameter pair, the block 2 4 5 and the merge command. The sum in
    // parentheses is nHuge + 7 = INT32_MAX - 993 and still fits an int; the 4LL makes the product
    // wide.
    const long long nBytes = 4LL * (1 + nHuge + 2 + 3 + 1);
    EXPECT_THAT(LinesStartingWith("Corvane READ"),
                ElementsAre(::testing::EndsWith(", read " + std::to_string(nBytes) + " bytes\n")));
    // No pipe call ever asked for more than 1 MiB.
    for (uint32_t nSize : m_platform.m_readSizes)
        ASSERT_LE(nSize, 0x100000u);
}

TEST_F(MergeDriverTest, BlockArrayGrowsByTheMarginAndIsReused) {
    struct Case {
        int nInputWords;     // one block of this size, 0 for none
        int nResultVertices; // straight result polygon: s = 3 * n - 1
        int32_t nCapacityAfter;
    };
    const Case cases[] = {
        {0x40000, 0, 0x40000},
        {0x40001, 0, 0x40001 + 1024},
        // s + 2 must fit: s = 0x40000 - 2 fits, s = 0x40000 - 1 does not.
        {0, (0x40000 - 2 + 1) / 3, 0x40000},
        {0, 0, 0x40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nInputWords << " " << c.nResultVertices);
        Restart();
        m_engine = CFakeMerger();
        // The new engine has lost its clock pointer, so it is set again after each replacement.
        m_engine.m_pClock = &m_platform;
        if (c.nResultVertices != 0)
            m_engine.m_results = {StraightPolygon(c.nResultVertices)};
        if (c.nInputWords != 0) {
            m_platform.SendWords({c.nInputWords});
            m_platform.SendZeros(static_cast<uint64_t>(c.nInputWords) * 4);
        }
        m_platform.SendWords({kCommandMergeUnion});
        EXPECT_EQ(Run(), 0);
        // A block of exactly 0x40000 words leaves the capacity alone. One word more gives 262145 +
        // 1024 = 263169, the needed size plus the margin.
        EXPECT_EQ(m_pCorvane->GetBlockCapacity(), c.nCapacityAfter);
    }
}

TEST_F(MergeDriverTest, ResultPolygonLargerThanTheBlockArrayGoesOutWithoutGrowingIt) {
    // s = 2 + 3 * 87379 + 2 * 2 = 0x40000 - 1 words with its size word
    // more than the array holds: results do not pass through it.
    std::vector<Vertex> polygon = StraightPolygon(87380);
    // The arc set on vertex 0 is written with vertex 1 as 1 3 1 50 60, and the one on vertex 1
    // with vertex 2 as 2 5 -1 70 80. Each adds two words to the size.
    polygon[0] = {0, 1, 1, 50, 60};
    polygon[1] = {1, 3, -1, 70, 80};
    const int64_t nSize = 2 + 3 * int64_t(87379) + 2 * 2;
    ASSERT_EQ(nSize, 0x40000 - 1);
    m_engine.m_results = {polygon, StraightPolygon(2)};
    m_platform.SendWords({kCommandMergeUnion});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_pCorvane->GetBlockCapacity(), 0x40000);
    const Words written = m_platform.WrittenWords();
    // The big polygon with its size word, then 1 + 5 words for the two-vertex polygon, then the
    // closing 0.
    ASSERT_EQ(written.size(), static_cast<size_t>(nSize + 1 + 6 + 1));
    EXPECT_THAT(Words(written.begin(), written.begin() + 14),
                ElementsAre(nSize, 0, 1, 1, 3, 1, 50, 60, 2, 5, -1, 70, 80, 3));
    // Index 0 holds the size word, so the last word of the polygon is at nSize and the y before it
    // at nSize - 1.
    EXPECT_EQ(written[nSize - 1], 2 * 87379 + 1); // y of the last vertex
    EXPECT_EQ(written[nSize], 0);                 // its arc word
    EXPECT_THAT(Words(written.begin() + nSize + 1, written.end()), ElementsAre(5, 0, 1, 1, 3, 0, 0));
}

TEST_F(MergeDriverTest, ResultPolygonTooLargeForAnyArrayStillGoesOutWhole) {
    // No array the size of the big polygon is to be had. The answer must
    // still be whole: never the other polygons alone with a closing 0.
    const int nVertices = 300000;
    const int64_t nSize = 3 * int64_t(nVertices) - 1; // 3.6 MB of words
    m_engine.m_results = {StraightPolygon(2), StraightPolygon(nVertices), StraightPolygon(1)};
    m_platform.SendWords({kCommandMergeUnion});
    // 2 MiB lies between the 1 MiB of the usual block array (0x40000 words) and the 3.6 MB of the
    // big polygon, so only an array for the latter is refused.
    g_nNothrowArrayLimit = 2 << 20;
    const int nExit = Run();
    // Put back before the checks, because a failing ASSERT leaves the test at once and the limit
    // would carry over to the tests after it.
    g_nNothrowArrayLimit = SIZE_MAX;
    EXPECT_EQ(nExit, 0);
    EXPECT_THAT(LinesStartingWith("Corvane : result polygon"), IsEmpty());
    const Words written = m_platform.WrittenWords();
    ASSERT_EQ(written.size(), static_cast<size_t>(6 + 1 + nSize + 3 + 1));
    EXPECT_THAT(Words(written.begin(), written.begin() + 9), ElementsAre(5, 0, 1, 1, 3, 0, nSize, 0, 1));
    for (int k = 1; k < nVertices; ++k) {
        // The first 9 words are the small polygon (6), the size word and vertex 0 (2). Vertex 1
        // thus starts at 9, vertex 2 at 12.
        const size_t nAt = 9 + 3 * static_cast<size_t>(k - 1);
        ASSERT_THAT(Words(written.begin() + nAt, written.begin() + nAt + 3), ElementsAre(k, 2 * k + 1, 0))
            << "vertex " << k;
    }
    EXPECT_THAT(Words(written.end() - 4, written.end()), ElementsAre(2, 0, 1, 0));
    EXPECT_THAT(LinesStartingWith("Corvane WRITE"),
                ElementsAre(::testing::EndsWith(", written " + std::to_string(4 * (6 + 1 + nSize + 3)) +
                                                " bytes\n")));
}

TEST_F(MergeDriverTest, BlockLargerThanTheArrayThenASmallerOneReusesIt) {
    const int32_t nBig = 0x40000 + 10;
    m_platform.SendWords({nBig});
    m_platform.SendZeros(static_cast<uint64_t>(nBig) * 4);
    m_platform.SendWords({3, 7, 8, 9, kCommandNoMerge});
    EXPECT_EQ(Run(), 0);
    // 262154 + 1024 = 263178. The three-word block that follows does not shrink the array again.
    EXPECT_EQ(m_pCorvane->GetBlockCapacity(), nBig + 1024);
    ASSERT_EQ(m_engine.m_blocks.size(), 2u);
    EXPECT_EQ(m_engine.m_blocks[0].size(), static_cast<size_t>(nBig));
    EXPECT_EQ(m_engine.m_blocks[1], (Words{7, 8, 9}));
}

TEST_F(MergeDriverTest, RecordsWithoutVerticesAreWrittenAsNothing) {
    m_engine.m_results = {{}, StraightPolygon(1), {}, StraightPolygon(2), {}};
    m_platform.SendWords({kCommandMergeUnion});
    EXPECT_EQ(Run(), 0);
    // An empty record must not even leave a size word, since a 0 there would read as the closing
    // word and cut off the polygons behind it.
    EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(2, 0, 1, 5, 0, 1, 1, 3, 0, 0));
    // Records that wrote nothing still have to be freed, including the empty ones at both ends of
    // the chain.
    EXPECT_EQ(m_engine.m_nLiveAtRelease, 0);
    EXPECT_THAT(LinesStartingWith("Corvane WRITE"), ElementsAre(::testing::EndsWith(", written 36 bytes\n")));
}

TEST_F(MergeDriverTest, NoEngineMeansInputIsReadAndOnlyTheZeroWordAnswered) {
    // Block (3 words), settings (8) and merge command (1) are consumed without an engine, 48 bytes
    // in all. The 55 stays unread.
    m_platform.SendWords({2, 1, 1, kCommandSettings, 1, 2, 3, 4, 5, 6, 7, kCommandMergeUnion, 55});
    // Built by hand because Run is tied to the fake engine.
    CMergeDriver driver("\\\\.\\pipe\\job", *m_pCorvane, &CreateNoMerger);
    EXPECT_EQ(driver.Run(), 0);
    EXPECT_EQ(g_nFactoryCalls, 1);
    EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(0));
    EXPECT_THAT(LinesStartingWith("Corvane READ"), ElementsAre(::testing::EndsWith(", read 48 bytes\n")));
}

TEST_F(MergeDriverTest, PipesThatDoNotOpenMeanNoWork) {
    struct Case {
        const char* pszName;
        bool bInFails;
        bool bOutFails;
        // Only a pipe that was opened may be closed, so this is two minus the failures.
        size_t nClosed;
    };
    const Case cases[] = {
        {"in fails", true, false, 1},
        {"out fails", false, true, 1},
        {"both fail", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Restart();
        g_nFactoryCalls = 0;
        if (c.bInFails)
            m_platform.m_openReadSteps.push_back({false, 2, 0, 1});
        if (c.bOutFails)
            m_platform.m_openWriteSteps.push_back({false, 2, 0, 1});
        m_platform.SendWords({kCommandMergeUnion});
        EXPECT_EQ(Run(), 0);
        // The factory is not called until both pipes are open, so a failed start has no engine to
        // release.
        EXPECT_EQ(g_nFactoryCalls, 0);
        EXPECT_THAT(m_platform.m_readSizes, IsEmpty());
        EXPECT_THAT(m_platform.m_writeSizes, IsEmpty());
        EXPECT_EQ(m_platform.m_closed.size(), c.nClosed);
        EXPECT_THAT(LinesStartingWith("Corvane READ"), IsEmpty());
        EXPECT_THAT(LinesStartingWith("Corvane WRITE"), IsEmpty());
    }
}

// The terminating null counts too: 251 + 8 + 1 = 260 fits, while 251 + 9 + 1 = 261 and 252 + 8 + 1
// = 261 do not. A name that does not fit is not opened in a shortened form.
TEST_F(MergeDriverTest, CommandLineTooLongForTheNameBufferMeansNoWork) {
    struct Case {
        size_t nLength;
        size_t nOpens; // the incoming name is 8 characters shorter than the outgoing one
    };
    // 251 + "_forward" fills the 260 buffer exactly; "_backward" does not fit.
    const Case cases[] = {{251, 1}, {252, 0}, {5000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLength);
        Restart();
        g_nFactoryCalls = 0;
        const std::string strCommandLine(c.nLength, 'p');
        EXPECT_EQ(Run(strCommandLine.c_str()), 0);
        EXPECT_EQ(m_platform.m_opened.size(), c.nOpens);
        EXPECT_EQ(g_nFactoryCalls, 0);
        EXPECT_EQ(LinesStartingWith("Corvane::CreateClientPipeOut").size(), 1u);
        // Each refused name gives its own line. With 252 characters both lines appear, so the
        // outgoing pipe is tried even after the incoming one failed.
        EXPECT_EQ(LinesStartingWith("Corvane::CreateClientPipeIn").size(), 1u - c.nOpens);
        EXPECT_EQ(m_platform.m_closed.size(), c.nOpens);
    }
}

TEST_F(MergeDriverTest, AnswerPipeClosedByTheHostEndsTheJobNormally) {
    m_engine.m_results = {StraightPolygon(4), StraightPolygon(4)};
    m_platform.m_writeSteps.push_back({false, kErrorNoData, 0, 1000000});
    m_platform.SendWords({kCommandMergeUnion});
    EXPECT_EQ(Run(), 0);
    // One attempt and no pause: kErrorNoData is taken as final and not tried again. The engine is
    // still released, the timing line still written and the exit code still 0.
    EXPECT_EQ(m_platform.m_writeSizes.size(), 1u);
    EXPECT_EQ(m_platform.m_nPauses, 0);
    EXPECT_THAT(m_engine.m_calls, ElementsAre("Merge 1 1", "Release"));
    EXPECT_EQ(LinesStartingWith("Corvane WRITE").size(), 1u);
}

TEST_F(MergeDriverTest, IncomingPipeBrokenWhileReadingEndsTheProcessWithMinusOne) {
    // Announces five words but delivers two, so the pipe breaks in the middle of a block.
    m_platform.SendWords({5, 1, 2});
    m_platform.m_readSteps.push_back({true, 0, 4, 1}); // the count word
    m_platform.m_readSteps.push_back({true, 0, 8, 1}); // two of five words
    m_platform.m_readSteps.push_back({false, kErrorBrokenPipe, 0, 100001});
    try {
        Run();
        FAIL() << "the driver returned";
    } catch (const CProcessEnded& ended) {
        // The scripted platform reports the end of the process as an exception, which lets the
        // test look at the exit code and carry on.
        EXPECT_EQ(ended.nExitCode, -1);
    }
    // Being the last line, it also shows that no timing line follows the termination.
    EXPECT_EQ(m_platform.m_debugLines.back(), "Corvane::ReadFromPipe : hang detected, terminating ...\n");
    EXPECT_THAT(m_platform.m_writeSizes, IsEmpty());
}

// ---- the database object ---------------------------------------------------

TEST(DffDatabaseTest, BuildsBothBasesAndHandsOutTheWholeObject) {
    std::unique_ptr<DFF_Database> pDatabase(new DFF_Database);
    SDB_Database* pWhole = pDatabase.get();
    EXPECT_EQ(pWhole->GetBucketBits(), 20);
    EXPECT_EQ(pWhole->GetOwnsRecords(), 1);
    EXPECT_EQ(pDatabase->GetCallBack(), nullptr);
    EXPECT_GT(pDatabase->GetControllerCount(), 0);

    // Converting to a base class may shift the address. Each part must still lead back to the same
    // SDB_Database pointer, whichever base the caller holds.
    DFF_Section* pSection = pDatabase.get();
    SDB_GeomController* pGeom = pDatabase.get();
    SDB_LayerController* pLayer = pDatabase.get();
    EXPECT_EQ(pSection->GetDatabase(), pWhole);
    EXPECT_EQ(pGeom->GetDatabase(), pWhole);
    EXPECT_EQ(pLayer->GetDatabase(), pWhole);
    EXPECT_EQ(pWhole->GetDatabase(), pWhole);
}

} // namespace
