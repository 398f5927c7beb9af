/*
 * Drives Corvane over a scripted platform that stands in for the pipe calls, the debug output, the
 * message box and the clock. A test queues steps for one kind of call, such as failures or short
 * transfers, then uses the transport and compares what the platform recorded: sizes asked for,
 * pauses, lines and the order of events. Steps are used up in order, and after the last one the
 * calls work normally. Many expectations are exact counts and exact texts, so a change to a buffer
 * size, a retry limit or a message needs a matching change here.
 */
#include "corvane.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "scripted_platform.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const char kInName[] = "\\\\.\\pipe\\job_forward";
const char kOutName[] = "\\\\.\\pipe\\job_backward";

// A step that fails for nRepeat calls in a row. With nBytes above 0 the failing call still hands
// over that many bytes.
CScriptedPlatform::CStep Fail(uint32_t nError, long nRepeat = 1, uint32_t nBytes = 0) {
    CScriptedPlatform::CStep step;
    step.bOk = false;
    step.nError = nError;
    step.nMaxBytes = nBytes;
    step.nRepeat = nRepeat;
    return step;
}

// A step that succeeds but moves at most nBytes, for short transfers.
CScriptedPlatform::CStep Pass(uint32_t nBytes, long nRepeat = 1) {
    CScriptedPlatform::CStep step;
    step.nMaxBytes = nBytes;
    step.nRepeat = nRepeat;
    return step;
}

// Counts up from nFirst, so Sequence(3, 4) is 4, 5, 6 and a gap or swap is visible at once.
std::vector<int32_t> Sequence(size_t nCount, int32_t nFirst = 1) {
    std::vector<int32_t> words(nCount);
    std::iota(words.begin(), words.end(), nFirst);
    return words;
}

class CorvaneTest : public ::testing::Test {
  protected:
    // A fresh platform and a fresh transport over it, for the next case of a table.
    void Restart() {
        // The old transport goes first, so whatever its destruction does is recorded before the
        // platform is wiped, and the new case starts with empty records.
        m_pCorvane.reset();
        m_platform = CScriptedPlatform();
        m_pCorvane.reset(new Corvane(m_platform));
    }

    // Opens incoming before outgoing; tests that compare m_opened or m_events as a whole rely on
    // this order.
    void OpenBoth() {
        m_pCorvane->CreateClientPipeIn(kInName);
        m_pCorvane->CreateClientPipeOut(kOutName);
        ASSERT_TRUE(m_pCorvane->IsIncomingOpen());
        ASSERT_TRUE(m_pCorvane->IsOutgoingOpen());
    }

    std::vector<int32_t> Read(uint32_t nCount) {
        // Filled with -777 so that a word the read left untouched stands out in the comparison.
        std::vector<int32_t> words(nCount, -777);
        EXPECT_TRUE(m_pCorvane->ReadFromPipe(words.data(), nCount));
        return words;
    }

    void Write(const std::vector<int32_t>& words, bool bFlush = false) {
        EXPECT_TRUE(m_pCorvane->WriteToPipe(words.data(), static_cast<uint32_t>(words.size()), bFlush));
    }

    CScriptedPlatform m_platform;
    // Held by pointer so that Restart can replace it. It follows m_platform because it is built
    // over it and must be destroyed before it.
    std::unique_ptr<Corvane> m_pCorvane{new Corvane(m_platform)};
};

// ---- opening ---------------------------------------------------------------

TEST_F(CorvaneTest, OpensIncomingForReadingAndOutgoingForWriting) {
    OpenBoth();
    EXPECT_THAT(m_platform.m_opened, ElementsAre(std::make_pair(std::string(kInName), false),
                                                 std::make_pair(std::string(kOutName), true)));
    EXPECT_TRUE(m_pCorvane->HasTransferBuffer());
    ASSERT_NE(m_pCorvane->GetBlockArray(), nullptr);
    // Counted in words: 0x40000 of them at 4 bytes each make 1 MiB.
    EXPECT_EQ(m_pCorvane->GetBlockCapacity(), 0x40000);
    EXPECT_THAT(m_platform.m_debugLines, IsEmpty());
}

TEST_F(CorvaneTest, SecondOpenChangesNothing) {
    OpenBoth();
    m_platform.SendWords({10, 11, 12});
    // Reading one word also pulls 11 and 12 into the read-ahead window, which the second open must
    // not throw away.
    EXPECT_THAT(Read(1), ElementsAre(10));
    int32_t* pBlock = m_pCorvane->GetBlockArray();

    m_pCorvane->CreateClientPipeIn(kInName);
    m_pCorvane->CreateClientPipeOut(kOutName);

    EXPECT_EQ(m_platform.m_opened.size(), 2u);
    EXPECT_EQ(m_pCorvane->GetBlockArray(), pBlock);
    // The read-ahead window survived: served without touching the pipe.
    const size_t nReads = m_platform.m_readSizes.size();
    EXPECT_THAT(Read(2), ElementsAre(11, 12));
    EXPECT_EQ(m_platform.m_readSizes.size(), nReads);
}

TEST_F(CorvaneTest, FailedOpenLeavesHandleInvalidAndAllocatesNothing) {
    struct Case {
        bool bOutgoing;
        uint32_t nError;
        const char* pszLine;
    };
    const Case cases[] = {
        {false, 2, "Corvane::CreateClientPipeIn : Could not open pipe\n"},
        {false, 5, "Corvane::CreateClientPipeIn : Could not open pipe\n"},
        {true, 2, "Corvane::CreateClientPipeOut : Could not open pipe\n"},
        {true, 5, "Corvane::CreateClientPipeOut : Could not open pipe\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "outgoing " << c.bOutgoing << " error " << c.nError);
        // Each direction has its own list of steps, so only the side under test fails.
        Restart();
        (c.bOutgoing ? m_platform.m_openWriteSteps : m_platform.m_openReadSteps).push_back(Fail(c.nError));
        if (c.bOutgoing)
            m_pCorvane->CreateClientPipeOut(kOutName);
        else
            m_pCorvane->CreateClientPipeIn(kInName);
        EXPECT_FALSE(c.bOutgoing ? m_pCorvane->IsOutgoingOpen() : m_pCorvane->IsIncomingOpen());
        // Failed attempts are recorded as well, so a size of 1 means that an error other than busy
        // is not tried again.
        EXPECT_EQ(m_platform.m_opened.size(), 1u);
        EXPECT_THAT(m_platform.m_debugLines, ElementsAre(c.pszLine));
        EXPECT_FALSE(m_pCorvane->HasTransferBuffer());
        EXPECT_EQ(m_pCorvane->GetBlockArray(), nullptr);
        EXPECT_EQ(m_pCorvane->GetBlockCapacity(), 0);
        EXPECT_THAT(m_platform.m_boxes, IsEmpty());
    }
}

TEST_F(CorvaneTest, BusyThousandTimesGivesUpWithMessageBox) {
    // Exactly as many busy answers as tries: one try more would open the pipe and fail the test.
    m_platform.m_openReadSteps.push_back(Fail(kErrorPipeBusy, 1000));
    m_platform.m_openWriteSteps.push_back(Fail(kErrorPipeBusy, 1000));

    m_pCorvane->CreateClientPipeIn(kInName);
    EXPECT_FALSE(m_pCorvane->IsIncomingOpen());
    EXPECT_EQ(m_platform.m_opened.size(), 1000u);
    // Each busy answer is followed by a wait, the last one included, although no further try comes
    // after it.
    ASSERT_EQ(m_platform.m_waits.size(), 1000u);
    EXPECT_EQ(m_platform.m_waits.front(), std::make_pair(std::string(kInName), 1000u));
    EXPECT_THAT(m_platform.m_debugLines, ElementsAre("Hang detected : the pipe was not created\n"));
    EXPECT_THAT(m_platform.m_boxes,
                ElementsAre(std::make_pair(std::string("Hang detected : the pipe was not created"),
                                           std::string("Holmvik Inc Outstand Merger Utility"))));
    EXPECT_FALSE(m_pCorvane->HasTransferBuffer());

    // The outgoing side shows the same box but sends no debug line first.
    m_platform.m_debugLines.clear();
    m_pCorvane->CreateClientPipeOut(kOutName);
    EXPECT_FALSE(m_pCorvane->IsOutgoingOpen());
    // The count runs on from the incoming side: 1000 tries there and 1000 here.
    EXPECT_EQ(m_platform.m_opened.size(), 2000u);
    EXPECT_THAT(m_platform.m_debugLines, IsEmpty());
    EXPECT_EQ(m_platform.m_boxes.size(), 2u);
    EXPECT_EQ(m_pCorvane->GetBlockArray(), nullptr);
}

TEST_F(CorvaneTest, BusyThenFreeOpensOnTheLastTry) {
    // 999 busy answers leave just the thousandth try, which opens the pipe. There is one wait per
    // busy answer, so 999 waits.
    m_platform.m_openReadSteps.push_back(Fail(kErrorPipeBusy, 999));
    m_pCorvane->CreateClientPipeIn(kInName);
    EXPECT_TRUE(m_pCorvane->IsIncomingOpen());
    EXPECT_EQ(m_platform.m_opened.size(), 1000u);
    EXPECT_EQ(m_platform.m_waits.size(), 999u);
    EXPECT_THAT(m_platform.m_boxes, IsEmpty());
    EXPECT_TRUE(m_pCorvane->HasTransferBuffer());
}

TEST_F(CorvaneTest, NameLongerThanItsBufferIsRefusedWithoutOpening) {
    struct Case {
        size_t nLength; // characters of the whole pipe name
        bool bOutgoing;
        bool bOpens;
    };
    // With its closing null character, a name of 259 characters takes 260 bytes and is accepted,
    // while 260 characters are one too many. Both directions keep the same limit, and a refused
    // name never reaches the platform.
    const Case cases[] = {
        {259, false, true}, {260, false, false}, {4000, false, false}, {259, true, true}, {260, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nLength << " chars, outgoing " << c.bOutgoing);
        Restart();
        const std::string strName(c.nLength, 'n');
        if (c.bOutgoing)
            m_pCorvane->CreateClientPipeOut(strName.c_str());
        else
            m_pCorvane->CreateClientPipeIn(strName.c_str());
        EXPECT_EQ(c.bOutgoing ? m_pCorvane->IsOutgoingOpen() : m_pCorvane->IsIncomingOpen(), c.bOpens);
        if (c.bOpens) {
            ASSERT_EQ(m_platform.m_opened.size(), 1u);
            EXPECT_EQ(m_platform.m_opened[0].first, strName);
            EXPECT_THAT(m_platform.m_debugLines, IsEmpty());
        } else {
            EXPECT_THAT(m_platform.m_opened, IsEmpty());
            // Only the name of the function is fixed here, not the rest of the wording.
            EXPECT_EQ(m_platform.CountDebugLines(c.bOutgoing ? "Corvane::CreateClientPipeOut"
                                                             : "Corvane::CreateClientPipeIn"),
                      1);
            EXPECT_FALSE(m_pCorvane->HasTransferBuffer());
            EXPECT_EQ(m_pCorvane->GetBlockArray(), nullptr);
        }
    }
}

// ---- reading ---------------------------------------------------------------

TEST_F(CorvaneTest, ReadAheadServesLaterRequestsWithoutPipeCalls) {
    OpenBoth();
    // Ten words are 40 bytes: 4 go straight to the caller and the 36 behind them fill the window.
    m_platform.SendWords(Sequence(10));
    EXPECT_THAT(Read(1), ElementsAre(1));
    // Direct read of one word, then everything waiting in one call.
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u, 36u));
    EXPECT_EQ(m_platform.m_nPeeks, 1);

    EXPECT_THAT(Read(3), ElementsAre(2, 3, 4));
    EXPECT_THAT(Read(6), ElementsAre(5, 6, 7, 8, 9, 10));
    EXPECT_EQ(m_platform.m_readSizes.size(), 2u);
    EXPECT_EQ(m_platform.m_nPeeks, 1);

    // Window used up: the next request goes to the pipe again.
    m_platform.SendWords({42});
    // Nothing waits behind this word, so the direct read of 4 bytes is not followed by a
    // read-ahead call.
    EXPECT_THAT(Read(1), ElementsAre(42));
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u, 36u, 4u));
}

TEST_F(CorvaneTest, WindowThenDirectReadThenReadAheadKeepsOrder) {
    OpenBoth();
    m_platform.SendWords(Sequence(3));
    EXPECT_THAT(Read(1), ElementsAre(1)); // window now holds 2, 3
    // Continues the stream with 4 to 11. The next request needs more than the window holds, so it
    // has to join window words and pipe words in the right order.
    m_platform.SendWords(Sequence(8, 4));
    EXPECT_THAT(Read(4), ElementsAre(2, 3, 4, 5));
    // 2 words from the window, 2 read directly (8 bytes), then 6 read ahead.
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u, 8u, 8u, 24u));
    EXPECT_THAT(Read(6), ElementsAre(6, 7, 8, 9, 10, 11));
    EXPECT_EQ(m_platform.m_readSizes.size(), 4u);
}

TEST_F(CorvaneTest, ReadAheadTakesOnlyWholeWordsThatAreWaiting) {
    struct Case {
        size_t nWaiting;     // bytes waiting after the direct read
        int nReadAheadBytes; // 0: no read-ahead call
    };
    // The amount is rounded down to whole words: 13 waiting bytes give a call for 12, and 3 give
    // no call at all.
    const Case cases[] = {{0, 0}, {3, 0}, {4, 4}, {6, 4}, {7, 4}, {8, 8}, {13, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nWaiting << " bytes waiting");
        Restart();
        OpenBoth();
        m_platform.SendWords({7});
        m_platform.SendBytes(c.nWaiting);
        EXPECT_THAT(Read(1), ElementsAre(7));
        if (c.nReadAheadBytes == 0)
            EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u));
        else
            EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u, static_cast<uint32_t>(c.nReadAheadBytes)));
        // The odd bytes have to stay in the pipe. They are the start of the next word, and losing
        // them would shift all later words.
        EXPECT_EQ(m_platform.PipeBytesLeft(), c.nWaiting - c.nReadAheadBytes);
    }
}

TEST_F(CorvaneTest, ReadAheadIsCappedAtOneMebibyte) {
    OpenBoth();
    // One word for the direct read, 0x40000 words to fill the window, and 5 words above the cap
    // that must stay in the pipe.
    m_platform.SendWords(Sequence(1 + 0x40000 + 5));
    EXPECT_THAT(Read(1), ElementsAre(1));
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u, 0x100000u));
    EXPECT_EQ(m_platform.PipeBytesLeft(), 5u * 4);

    // The whole window comes out before the pipe is asked again.
    const std::vector<int32_t> window = Read(0x40000);
    EXPECT_EQ(window.front(), 2);
    EXPECT_EQ(window.back(), 0x40001);
    EXPECT_EQ(m_platform.m_readSizes.size(), 2u);
    EXPECT_THAT(Read(5), ElementsAre(0x40002, 0x40003, 0x40004, 0x40005, 0x40006));
}

TEST_F(CorvaneTest, DirectReadCollectsWordsDeliveredInPiecesAndInChunks) {
    OpenBoth();
    // One word arriving as 1 + 2 + 1 bytes.
    m_platform.SendWords({0x04030201});
    // Each call asks only for the bytes still lacking, 4, then 3, then 1. The four bytes of the
    // word differ, so a piece put in the wrong place changes the value.
    m_platform.m_readSteps = {Pass(1), Pass(2), Pass(1)};
    EXPECT_THAT(Read(1), ElementsAre(0x04030201));
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u, 3u, 1u));

    // A request above 1 MiB is split into calls of at most 0x100000 bytes.
    m_platform.m_readSizes.clear();
    // 0x40000 + 10 words are 0x100000 + 40 bytes, hence one full call and one of 40 bytes.
    m_platform.SendWords(Sequence(0x40000 + 10));
    const std::vector<int32_t> words = Read(0x40000 + 10);
    EXPECT_EQ(words, Sequence(0x40000 + 10));
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(0x100000u, 40u));
}

TEST_F(CorvaneTest, FailedReadsAreRetriedWithOneLinePerChangeOfErrorCode) {
    struct Case {
        std::vector<uint32_t> errors;
        std::vector<std::string> lines;
    };
    // A code is logged only when it differs from the one before, even if it was seen earlier: 6d,
    // e8, e8, 6d gives three failure lines. The last case checks that a code with the top bit set
    // prints as plain unsigned hex.
    const Case cases[] = {
        {{0x6d}, {"Corvane::ReadFromPipe failed with 6d\n", "Corvane::ReadFromPipe : finally OK\n"}},
        {{0x6d, 0x6d, 0x6d, 0x6d},
         {"Corvane::ReadFromPipe failed with 6d\n", "Corvane::ReadFromPipe : finally OK\n"}},
        {{0x6d, 0xe8, 0xe8, 0x6d},
         {"Corvane::ReadFromPipe failed with 6d\n", "Corvane::ReadFromPipe failed with e8\n",
          "Corvane::ReadFromPipe failed with 6d\n", "Corvane::ReadFromPipe : finally OK\n"}},
        {{0xC0000001u},
         {"Corvane::ReadFromPipe failed with c0000001\n", "Corvane::ReadFromPipe : finally OK\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.errors.size() << " failures");
        Restart();
        OpenBoth();
        m_platform.SendWords({5, 6});
        for (uint32_t nError : c.errors)
            m_platform.m_readSteps.push_back(Fail(nError));
        EXPECT_THAT(Read(2), ElementsAre(5, 6));
        EXPECT_EQ(m_platform.m_debugLines, c.lines);
        // Every failure pauses once, also those that log nothing.
        EXPECT_EQ(m_platform.m_nPauses, static_cast<long>(c.errors.size()));
    }
}

TEST_F(CorvaneTest, BytesReportedByAFailedReadAreKept) {
    OpenBoth();
    m_platform.SendWords({0x11223344, 0x55667788});
    // The failing call still delivers 5 bytes; the rest follows.
    m_platform.m_readSteps = {Fail(0xea, 1, 5)};
    EXPECT_THAT(Read(2), ElementsAre(0x11223344, 0x55667788));
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(8u, 3u));
    EXPECT_EQ(m_platform.CountDebugLines("Corvane::ReadFromPipe failed with ea"), 1);
}

TEST_F(CorvaneTest, ReadHangEndsProcessOnFailure100001) {
    OpenBoth();
    m_platform.SendWords({9});
    // 100000 failures are tolerated, and the next one ends the process. There are thus 100001 read
    // calls but only 100000 pauses, as no pause follows the last failure.
    m_platform.m_readSteps.push_back(Fail(0x6d, 100001));
    int32_t nWord = 0;
    try {
        m_pCorvane->ReadFromPipe(&nWord, 1);
        FAIL() << "the read returned";
    } catch (const CProcessEnded& ended) {
        EXPECT_EQ(ended.nExitCode, -1);
    }
    EXPECT_THAT(m_platform.m_exitCodes, ElementsAre(-1));
    EXPECT_THAT(m_platform.m_debugLines,
                ElementsAre("Corvane::ReadFromPipe failed with 6d\n",
                            "Corvane::ReadFromPipe : hang detected, terminating ...\n"));
    EXPECT_EQ(m_platform.m_nPauses, 100000);
    EXPECT_EQ(m_platform.m_readSizes.size(), 100001u);
}

TEST_F(CorvaneTest, HundredThousandFailuresAreStillTolerated) {
    OpenBoth();
    m_platform.SendWords({9});
    // 99999 + 1 failures reach the limit without passing it. The change of code adds a line but
    // does not end the wait.
    m_platform.m_readSteps.push_back(Fail(0x6d, 99999));
    m_platform.m_readSteps.push_back(Fail(0xe8, 1));
    EXPECT_THAT(Read(1), ElementsAre(9));
    EXPECT_THAT(m_platform.m_exitCodes, IsEmpty());
    EXPECT_THAT(m_platform.m_debugLines, ElementsAre("Corvane::ReadFromPipe failed with 6d\n",
                                                     "Corvane::ReadFromPipe failed with e8\n",
                                                     "Corvane::ReadFromPipe : finally OK\n"));
}

TEST_F(CorvaneTest, FailureCountIsNotResetBySuccessfulCallsWithinOneRead) {
    OpenBoth();
    m_platform.SendWords({1, 2});
    // 60000 failures, a call that delivers one byte, 40001 more failures.
    m_platform.m_readSteps.push_back(Fail(0x6d, 60000));
    m_platform.m_readSteps.push_back(Pass(1));
    m_platform.m_readSteps.push_back(Fail(0x6d, 40001));
    EXPECT_THROW(Read(2), CProcessEnded);
    EXPECT_THAT(m_platform.m_exitCodes, ElementsAre(-1));
}

TEST_F(CorvaneTest, FailedPeekReadsNothingAhead) {
    OpenBoth();
    m_platform.SendWords({1, 2, 3});
    // The failing peek still reports 12 bytes. That number must be ignored, so the next two words
    // come by a direct read of 8 bytes.
    m_platform.m_peekSteps.push_back(Fail(0x6d, 1, 12));
    EXPECT_THAT(Read(1), ElementsAre(1));
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u));
    EXPECT_THAT(Read(2), ElementsAre(2, 3));
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u, 8u));
}

TEST_F(CorvaneTest, ShortReadAheadKeepsOnlyTheWordsActuallyRead) {
    OpenBoth();
    m_platform.SendWords(Sequence(5));
    // The read-ahead call brings 9 of the 16 waiting bytes: two whole words.
    m_platform.m_readSteps = {Pass(4), Fail(0x6d, 1, 9)};
    EXPECT_THAT(Read(1), ElementsAre(1));
    EXPECT_THAT(Read(2), ElementsAre(2, 3));
    EXPECT_THAT(m_platform.m_readSizes, ElementsAre(4u, 16u));
}

// ---- writing ---------------------------------------------------------------

TEST_F(CorvaneTest, FullBufferIsWrittenOnlyWhenTheNextWordNeedsRoom) {
    OpenBoth();
    // Fills the transfer buffer to the last word. A full buffer alone causes no write; the word
    // after it does.
    Write(Sequence(0x40000));
    EXPECT_THAT(m_platform.m_writeSizes, IsEmpty());

    Write({-5});
    EXPECT_THAT(m_platform.m_writeSizes, ElementsAre(0x100000u));
    EXPECT_EQ(m_platform.m_nPipeFlushes, 1);
    EXPECT_EQ(m_platform.WrittenWords(), Sequence(0x40000));

    // The word that forced the write was itself only collected, so this flush sends it as 4 bytes.
    EXPECT_TRUE(m_pCorvane->FlushPipe());
    EXPECT_THAT(m_platform.m_writeSizes, ElementsAre(0x100000u, 4u));
    EXPECT_EQ(m_platform.WrittenWords().back(), -5);
}

TEST_F(CorvaneTest, FlushWritesWhatIsCollectedAndNothingWhenEmpty) {
    OpenBoth();
    // With nothing collected a flush succeeds and makes no pipe call.
    EXPECT_TRUE(m_pCorvane->FlushPipe());
    EXPECT_THAT(m_platform.m_writeSizes, IsEmpty());

    Write({1, 2});
    // The flag flushes after adding the word, so all three words leave in a single write of 12
    // bytes.
    Write({3}, true);
    EXPECT_THAT(m_platform.m_writeSizes, ElementsAre(12u));
    EXPECT_THAT(m_platform.m_events, ElementsAre("open-r", "open-w", "write", "flush"));
    EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(1, 2, 3));

    // The flush before has emptied the buffer, so the same words are not sent twice.
    EXPECT_TRUE(m_pCorvane->FlushPipe());
    EXPECT_EQ(m_platform.m_writeSizes.size(), 1u);
}

TEST_F(CorvaneTest, PartialWritesContinueFromWhereTheyStopped) {
    OpenBoth();
    // Of 16 bytes the first call takes 5, leaving 11, and the second takes 3, leaving 8 for the
    // third. Each of these calls is followed by a flush of the pipe, hence three flushes.
    m_platform.m_writeSteps = {Pass(5), Pass(3)};
    Write(Sequence(4), true);
    EXPECT_THAT(m_platform.m_writeSizes, ElementsAre(16u, 11u, 8u));
    EXPECT_EQ(m_platform.WrittenWords(), Sequence(4));
    EXPECT_EQ(m_platform.m_nPipeFlushes, 3);
}

TEST_F(CorvaneTest, OtherWriteFailuresAreRetriedWithALineEachTime) {
    OpenBoth();
    // Two failures take nothing and a third takes 4 bytes, so the next call starts at the second
    // word with 8 bytes left. Unlike the reader, the writer logs every failure, also when the code
    // stays the same.
    m_platform.m_writeSteps = {Fail(0x21, 2), Fail(0x21, 1, 4)};
    Write({10, 20, 30}, true);
    EXPECT_THAT(m_platform.m_debugLines,
                ElementsAre("Corvane::FlushPipe failed with 21\n", "Corvane::FlushPipe failed with 21\n",
                            "Corvane::FlushPipe failed with 21\n", "Corvane::FlushPipe : finally OK\n"));
    EXPECT_EQ(m_platform.m_nPauses, 3);
    EXPECT_THAT(m_platform.m_writeSizes, ElementsAre(12u, 12u, 12u, 8u));
    EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(10, 20, 30));
    EXPECT_FALSE(m_pCorvane->IsOutputDropped());
}

TEST_F(CorvaneTest, ClosedHostEndStopsAllWritingAtOnce) {
    // These four codes mean that the other end is gone, so the writer gives up at the first
    // failure, without a pause or a second try.
    for (uint32_t nError : {kErrorBrokenPipe, kErrorNoData, kErrorInvalidHandle, kErrorPipeNotConnected}) {
        SCOPED_TRACE(testing::Message() << "error " << nError);
        Restart();
        OpenBoth();
        // Repeated far beyond the one call expected, so that a retry would fail again and show up
        // in the records.
        m_platform.m_writeSteps = {Fail(nError, 1000)};
        Write({1, 2, 3}, true);
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), "Corvane::FlushPipe failed with %x\n", nError);
        ASSERT_EQ(m_platform.m_debugLines.size(), 2u);
        EXPECT_EQ(m_platform.m_debugLines[0], szLine);
        EXPECT_EQ(m_platform.m_debugLines[1].rfind("Corvane::FlushPipe", 0), 0u);
        EXPECT_EQ(m_platform.m_nPauses, 0);
        EXPECT_TRUE(m_pCorvane->IsOutputDropped());

        // Later words are dropped without another write call, also at shutdown.
        Write(Sequence(0x40000 + 3));
        Write({4}, true);
        m_pCorvane->Shutdown();
        EXPECT_EQ(m_platform.m_writeSizes.size(), 1u);
        // Shutdown leaves out its flush as well when the output was dropped, yet it closes both
        // handles.
        EXPECT_EQ(m_platform.m_nPipeFlushes, 0);
        EXPECT_THAT(m_platform.m_closed,
                    ElementsAre(CScriptedPlatform::ReadHandle(), CScriptedPlatform::WriteHandle()));
    }
}

TEST_F(CorvaneTest, WriteGivesUpAfterAsManyFailuresAsTheReader) {
    OpenBoth();
    // One failure above the 100000 tolerated.
    m_platform.m_writeSteps = {Fail(0x21, 100001)};
    Write({1}, true);
    EXPECT_EQ(m_platform.m_writeSizes.size(), 100001u);
    EXPECT_EQ(m_platform.m_nPauses, 100000);
    EXPECT_EQ(m_platform.CountDebugLines("Corvane::FlushPipe failed with 21\n"), 100001);
    ASSERT_FALSE(m_platform.m_debugLines.empty());
    EXPECT_EQ(m_platform.m_debugLines.back().rfind("Corvane::FlushPipe", 0), 0u);
    EXPECT_EQ(m_platform.CountDebugLines("Corvane::FlushPipe : finally OK"), 0);
    EXPECT_TRUE(m_pCorvane->IsOutputDropped());
    // Here the writer differs from the reader: past the limit it drops the output and returns
    // instead of ending the process.
    EXPECT_THAT(m_platform.m_exitCodes, IsEmpty());
}

TEST_F(CorvaneTest, WriteSucceedingOnTheLastToleratedTryGoesOn) {
    OpenBoth();
    // Exactly the tolerated number, so the call after the last failure still sends the word and
    // nothing is dropped.
    m_platform.m_writeSteps = {Fail(0x21, 100000)};
    Write({1}, true);
    EXPECT_FALSE(m_pCorvane->IsOutputDropped());
    EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(1));
    EXPECT_EQ(m_platform.m_debugLines.back(), "Corvane::FlushPipe : finally OK\n");
}

// ---- shutdown, clock -------------------------------------------------------

TEST_F(CorvaneTest, ShutdownClosesInThenFlushesAndClosesOut) {
    OpenBoth();
    m_platform.SendWords({1});
    Read(1);
    Write({4, 5});
    // Leaves only the events of the shutdown itself to compare.
    m_platform.m_events.clear();
    m_pCorvane->Shutdown();
    // The first write and flush send the two words still collected. The second flush comes just
    // before the close, so the outgoing side is flushed again before its handle goes.
    EXPECT_THAT(m_platform.m_events, ElementsAre("close-r", "write", "flush", "flush", "close-w"));
    EXPECT_THAT(m_platform.WrittenWords(), ElementsAre(4, 5));
    EXPECT_FALSE(m_pCorvane->IsIncomingOpen());
    EXPECT_FALSE(m_pCorvane->IsOutgoingOpen());
    EXPECT_FALSE(m_pCorvane->HasTransferBuffer());
    // The block array lives on until the process ends.
    EXPECT_NE(m_pCorvane->GetBlockArray(), nullptr);
}

TEST_F(CorvaneTest, ShutdownWithOnlyTheIncomingPipeClosesIt) {
    // The outgoing open fails, so there is no write handle, and shutdown must neither write to it
    // nor close it.
    m_platform.m_openWriteSteps.push_back(Fail(2));
    m_pCorvane->CreateClientPipeIn(kInName);
    m_pCorvane->CreateClientPipeOut(kOutName);
    m_pCorvane->Shutdown();
    EXPECT_THAT(m_platform.m_closed, ElementsAre(CScriptedPlatform::ReadHandle()));
    EXPECT_THAT(m_platform.m_writeSizes, IsEmpty());
    EXPECT_FALSE(m_pCorvane->HasTransferBuffer());
}

TEST_F(CorvaneTest, ReplaceBlockArrayRefusesSizesOutsideTheCapacityRange) {
    OpenBoth();
    int32_t* pOld = m_pCorvane->GetBlockArray();
    // Zero, a negative size, one above the 32-bit maximum, and 2^40, whose low 32 bits are all
    // zero. A refusal keeps the old array and its capacity.
    for (int64_t nWords : {int64_t{0}, int64_t{-4}, int64_t{INT32_MAX} + 1, int64_t{1} << 40}) {
        EXPECT_FALSE(m_pCorvane->ReplaceBlockArray(nWords)) << nWords;
        EXPECT_EQ(m_pCorvane->GetBlockArray(), pOld);
        EXPECT_EQ(m_pCorvane->GetBlockCapacity(), 0x40000);
    }
    ASSERT_TRUE(m_pCorvane->ReplaceBlockArray(0x40000 + 1024 + 7));
    EXPECT_EQ(m_pCorvane->GetBlockCapacity(), 0x40000 + 1024 + 7);
    // The highest valid index, one below the new capacity.
    m_pCorvane->GetBlockArray()[0x40000 + 1024 + 6] = 1; // the whole array is there
}

TEST_F(CorvaneTest, ClockCountsFromItsFirstCall) {
    // The first call takes two values, the start and the current one, both 5000, and so returns 0.
    // The next gives (5250 - 5000) / 100 = 2.5 and the last (105000 - 5000) / 100 = 1000.
    m_platform.m_counterValues = {5000, 5000, 5250, 105000};
    m_platform.m_nFrequency = 100;
    EXPECT_DOUBLE_EQ(m_pCorvane->ElapsedSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(m_pCorvane->ElapsedSeconds(), 2.5);
    EXPECT_DOUBLE_EQ(m_pCorvane->ElapsedSeconds(), 1000.0);
}

TEST_F(CorvaneTest, ClockFallsBackToTheTickCount) {
    struct Case {
        bool bCounter;
        bool bFrequency;
        int64_t nFrequency;
    };
    // The counter fails in both cases, once with a working frequency call and once without.
    const Case cases[] = {{false, true, 100}, {false, false, 100}};
    for (const Case& c : cases) {
        Restart();
        m_platform.m_bCounterWorks = c.bCounter;
        m_platform.m_bFrequencyWorks = c.bFrequency;
        m_platform.m_nFrequency = c.nFrequency;
        // Ticks are milliseconds: (42500 - 40000) / 1000 = 2.5. Dividing by the counter's
        // frequency of 100 would give 25 instead.
        m_platform.m_tickValues = {40000, 40000, 42500};
        EXPECT_DOUBLE_EQ(m_pCorvane->ElapsedSeconds(), 0.0);
        EXPECT_DOUBLE_EQ(m_pCorvane->ElapsedSeconds(), 2.5);
    }
}

} // namespace
