// The real worker, driven through its pipes beside the recording engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocol_words.h"
#include "worker_run.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

using Words = std::vector<int32_t>;

// Log puts these lines before the calls of each expected log, and the tests compare the whole list
// in order. One extra, lost or swapped engine call therefore fails a test, even when it lies
// outside the part that test is about.
const std::vector<std::string> kPrologue = {
    "SDB_Database 20 1",
    "DFF_Section callback=null",
    "ConstructControllers",
    "CreateIMerger database=set callback=null flags=0",
};
const std::vector<std::string> kEpilogue = {
    "Release",
    "DestructControllers",
    "~DFF_Section",
    "~SDB_Database live=0",
};

// The full log of a run: prologue, the given calls, epilogue.
std::vector<std::string> Log(const std::vector<std::string>& calls) {
    std::vector<std::string> lines = kPrologue;
    lines.insert(lines.end(), calls.begin(), calls.end());
    lines.insert(lines.end(), kEpilogue.begin(), kEpilogue.end());
    return lines;
}

// An inner {14} picks the vector's initializer-list constructor, so it is one word of value 14,
// not 14 zeros. That is why single commands and counts can stand between whole polygons in the
// calls below.
Words Concat(std::initializer_list<Words> parts) {
    Words all;
    for (const Words& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// An input block: its count word, then its words.
Words Block(const Words& words) {
    // The count leaves itself out: the words 5, 5 become 2, 5, 5.
    return Concat({{static_cast<int32_t>(words.size())}, words});
}

// Builds the log line expected for one block, which has to match the engine's text exactly. Up to
// 32 words are spelled out, so {5, 5} gives "AddPolygon 2 5 5"; a longer block is reduced to its
// count, sum, first and last word.
std::string AddPolygonLine(const Words& words) {
    std::string strLine = "AddPolygon " + std::to_string(words.size());
    if (words.size() <= 32) {
        for (int32_t nWord : words)
            strLine += " " + std::to_string(nWord);
        return strLine;
    }
    // Unsigned, so the sum wraps modulo 2^32 where a signed one would have undefined overflow. A
    // word of -1 adds 4294967295, which takes one off the wrapped total.
    uint32_t nSum = 0;
    for (int32_t nWord : words)
        nSum += static_cast<uint32_t>(nWord);
    // front() and back() need a non-empty list, which holds here because shorter lists have
    // already returned.
    return strLine + " sum=" + std::to_string(nSum) + " first=" + std::to_string(words.front()) +
           " last=" + std::to_string(words.back());
}

// A straight-edged polygon of m + 1 vertices in the worker's encoding.
Words StraightPolygon(int nVertices, int32_t nOrigin) {
    // The first vertex takes two words and each further one three: x, y and a 0 for a straight
    // segment, so n vertices make 2 + 3 * (n - 1) words. StraightPolygon(3, 1) gives 1, -1, 11, 6,
    // 0, 21, 27, 0. The factor k % 3 brings y back to its start at every third vertex, so the
    // outline zigzags.
    Words words = {nOrigin, -nOrigin};
    for (int k = 1; k < nVertices; ++k) {
        words.push_back(nOrigin + 10 * k);
        words.push_back(-nOrigin + 7 * k * (k % 3));
        words.push_back(0);
    }
    return words;
}

// Keeps the order and the full text of the matching lines, trailing newline included. Callers use
// the size of the result to check how often the worker reported something.
std::vector<std::string> DebugLinesStartingWith(const CWorkerRunResult& run, const std::string& strPrefix) {
    std::vector<std::string> lines;
    for (const std::string& strLine : run.debugLines)
        if (strLine.compare(0, strPrefix.size(), strPrefix) == 0)
            lines.push_back(strLine);
    return lines;
}

class SeamwrightDriverTest : public ::testing::Test {
  protected:
    CWorkerRunResult Run(const Words& input, std::vector<std::pair<std::string, std::string>> env = {}) {
        CWorkerRunOptions options;
        options.input = input;
        options.engineEnv = std::move(env);
        return Run(options);
    }

    // Every run must start, end by itself before the deadline and leave no error text, which also
    // covers an answer that is not a whole number of words. These are non-fatal checks, so the
    // result still reaches the test and its own checks add to the report.
    CWorkerRunResult Run(const CWorkerRunOptions& options) {
        CWorkerRunResult run = RunWorker(options);
        EXPECT_TRUE(run.bStarted) << run.strError;
        EXPECT_TRUE(run.bEnded) << "the worker had to be ended";
        EXPECT_EQ(run.strError, "");
        return run;
    }
};

// In the logged line the first number is the operation and the second the parameter. No parameter
// command is sent here, so the 1 is the value the worker starts with.
TEST_F(SeamwrightDriverTest, MergeAloneRunsOperationOneWithParameterOne) {
    const CWorkerRunResult run = Run({kCommandMergeUnion});
    EXPECT_EQ(run.nExitCode, 0u);
    EXPECT_THAT(run.engineLog, ElementsAreArray(Log({"Merge 1 1"})));
    EXPECT_THAT(run.answer, ElementsAre(0));
}

// With no merge the engine is still set up and torn down, so the log is the bare prologue and
// epilogue. The WRITE line reports 0 bytes although the answer holds one word: the closing zero is
// not part of that figure.
TEST_F(SeamwrightDriverTest, ZeroAloneAnswersTheSingleZeroWord) {
    const CWorkerRunResult run = Run({kCommandNoMerge});
    EXPECT_EQ(run.nExitCode, 0u);
    EXPECT_THAT(run.answer, ElementsAre(0));
    EXPECT_THAT(run.engineLog, ElementsAreArray(Log({})));
    // Fatal, because front() on an empty list is undefined; the size checks before read[0] and
    // written[0] are fatal for the same reason.
    ASSERT_FALSE(run.debugLines.empty());
    EXPECT_EQ(run.debugLines.front(), "Corvane started\n");
    const auto read = DebugLinesStartingWith(run, "Corvane READ time = ");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_THAT(read[0], ::testing::EndsWith(", read 4 bytes\n"));
    const auto written = DebugLinesStartingWith(run, "Corvane WRITE time = ");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_THAT(written[0], ::testing::EndsWith(", written 0 bytes\n"));
}

// Each case gives the expected Merge line and the bytes read, at 4 per word with command words
// included. Of two parameter commands the later one counts: 7 and then -9 logs "Merge 3 -9" after
// 5 words, or 20 bytes.
TEST_F(SeamwrightDriverTest, ClosingCommandsChooseOperationAndParameter) {
    struct Case {
        Words input;
        const char* pszMerge;
        int nBytesRead;
    };
    const Case cases[] = {
        {{kCommandMergeUnion}, "Merge 1 1", 4},
        {{kCommandMergeXor}, "Merge 4 1", 4},
        {{kCommandMergeIntersection}, "Merge 2 1", 4},
        {{kCommandMergeDifference}, "Merge 3 1", 4},
        {{kCommandParameter, 7, kCommandMergeIntersection}, "Merge 2 7", 12},
        {{kCommandParameter, 7, kCommandParameter, -9, kCommandMergeDifference}, "Merge 3 -9", 20},
        {{kCommandParameter, 0, kCommandMergeXor}, "Merge 4 0", 12},
        // Unknown commands below kCommandParameter carry no words but are counted.
        {{kCommandParameter - 1, -100, INT32_MIN, kCommandMergeUnion}, "Merge 1 1", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszMerge);
        const CWorkerRunResult run = Run(c.input);
        EXPECT_EQ(run.nExitCode, 0u);
        EXPECT_THAT(run.engineLog, ElementsAreArray(Log({c.pszMerge})));
        EXPECT_THAT(run.answer, ElementsAre(0));
        EXPECT_THAT(DebugLinesStartingWith(run, "Corvane READ time = "),
                    ElementsAre(::testing::EndsWith(", read " + std::to_string(c.nBytesRead) + " bytes\n")));
    }
}

// The seven words arrive in one order and are logged in another: words 5 to 7 come ahead of words
// 2 to 4. Each settings command reaches the engine as its own call, so the second does not replace
// the first. The input is 2 * (1 + 7) + 1 = 17 words, hence 68 bytes.
TEST_F(SeamwrightDriverTest, SettingsWordsFillTheRecordInItsPipeOrder) {
    const CWorkerRunResult run = Run({kCommandSettings, 1, 2, 3, 4, 5, 6, 7, kCommandSettings, -10, 20, -30,
                                      40, -50, 60, -70, kCommandNoMerge});
    EXPECT_THAT(run.engineLog,
                ElementsAreArray(Log({"SetSettings 1 5 6 7 2 3 4", "SetSettings -10 -50 60 -70 20 -30 40"})));
    EXPECT_THAT(run.answer, ElementsAre(0));
    EXPECT_THAT(DebugLinesStartingWith(run, "Corvane READ time = "),
                ElementsAre(::testing::EndsWith(", read 68 bytes\n")));
}

// The two byte counts differ by the closing command: 1 + 14 + 1 words are read (64 bytes), while
// the answer's count and polygon make 15 words (60 bytes). The final zero of the answer is again
// left out of the written figure.
TEST_F(SeamwrightDriverTest, StraightPolygonComesBackAsItsBlock) {
    const Words polygon = {0, 0, 100, 0, 0, 100, 50, 0, 50, 100, 0, 0, 100, 0};
    ASSERT_EQ(polygon.size(), 14u); // five vertices
    const CWorkerRunResult run = Run(Concat({Block(polygon), {kCommandMergeUnion}}));
    EXPECT_EQ(run.nExitCode, 0u);
    EXPECT_EQ(run.answer, Concat({{14}, polygon, {0}}));
    EXPECT_THAT(run.engineLog, ElementsAreArray(Log({AddPolygonLine(polygon), "Merge 1 1", "Delete"})));
    EXPECT_THAT(DebugLinesStartingWith(run, "Corvane WRITE time = "),
                ElementsAre(::testing::EndsWith(", written 60 bytes\n")));
    EXPECT_THAT(DebugLinesStartingWith(run, "Corvane READ time = "),
                ElementsAre(::testing::EndsWith(", read 64 bytes\n")));
}

// A segment whose third word is not 0 carries two more words, the centre of the arc. Here 10, 0, 0
// is a straight segment and 20, 10, -1, 15, 5 an arc, so three vertices take 10 words.
TEST_F(SeamwrightDriverTest, ArcSegmentCarriesItsValueAndPoint) {
    // Second segment is a clockwise arc about (15, 5).
    const Words polygon = {0, 0, 10, 0, 0, 20, 10, -1, 15, 5};
    const CWorkerRunResult run = Run(Concat({Block(polygon), {kCommandMergeUnion}}));
    EXPECT_EQ(run.answer, Concat({{10}, polygon, {0}}));
}

// Parameter and settings commands may stand between blocks without disturbing them. The third
// polygon mixes both arc values, 1 and -1, with a straight segment: 2 + 5 + 3 + 5 = 15 words. All
// three Delete lines must come before the Release that opens the epilogue.
TEST_F(SeamwrightDriverTest, ResultsComeInChainOrderAndEveryRecordIsFreedBeforeRelease) {
    const Words first = StraightPolygon(4, 1000);
    const Words second = {5, 5}; // one vertex: the block 2, x0, y0
    const Words third = {-3, -3, 7, 7, 1, 1, 1, 9, 9, 0, 11, -11, -1, 0, 0};
    const CWorkerRunResult run = Run(Concat({{kCommandParameter, 0},
                                             Block(first),
                                             {kCommandSettings, 1, 2, 3, 4, 5, 6, 7},
                                             Block(second),
                                             Block(third),
                                             {kCommandMergeDifference}}));
    EXPECT_EQ(run.answer, Concat({Block(first), Block(second), Block(third), {0}}));
    EXPECT_THAT(run.engineLog, ElementsAreArray(Log({AddPolygonLine(first), "SetSettings 1 5 6 7 2 3 4",
                                                     AddPolygonLine(second), AddPolygonLine(third),
                                                     "Merge 3 0", "Delete", "Delete", "Delete"})));
    // The 3 stands for the count words: 11 + 2 + 15 + 3 = 31 words, or 124 bytes. The closing zero
    // is not included.
    const int nWritten = static_cast<int>(first.size() + second.size() + third.size() + 3) * 4;
    EXPECT_THAT(DebugLinesStartingWith(run, "Corvane WRITE time = "),
                ElementsAre(::testing::EndsWith(", written " + std::to_string(nWritten) + " bytes\n")));
}

// The big block passes 0x40000 (262144) words by 58. The 17-word block after it shows that nothing
// of the longer one stays behind in the words handed to the engine or in the answer.
TEST_F(SeamwrightDriverTest, BlockLargerThanTheBlockArrayThenASmallerOne) {
    // 2 + 3 * 87400 = 262202 words: more than the first 0x40000.
    const Words big = StraightPolygon(87401, 3);
    ASSERT_GT(big.size(), 0x40000u);
    const Words small = StraightPolygon(6, -40);
    const CWorkerRunResult run = Run(Concat({Block(big), Block(small), {kCommandMergeUnion}}));
    EXPECT_EQ(run.nExitCode, 0u);
    // Two count words and the closing zero make the 3. The check is fatal, so a wrong length stops
    // the test before some 262,000 words are compared.
    ASSERT_EQ(run.answer.size(), big.size() + small.size() + 3);
    EXPECT_EQ(run.answer, Concat({Block(big), Block(small), {0}}));
    EXPECT_THAT(run.engineLog, ElementsAreArray(Log({AddPolygonLine(big), AddPolygonLine(small), "Merge 1 1",
                                                     "Delete", "Delete"})));
}

// The input goes on with a full block, settings and even a second closing command, yet only the
// first 4 bytes may be counted as read and no engine call may follow from the rest.
TEST_F(SeamwrightDriverTest, WordsAfterTheClosingCommandAreNeverUsed) {
    const Words polygon = StraightPolygon(3, 1);
    const CWorkerRunResult run = Run(Concat(
        {{kCommandNoMerge}, Block(polygon), {kCommandSettings, 1, 2, 3, 4, 5, 6, 7, kCommandMergeUnion}}));
    EXPECT_EQ(run.nExitCode, 0u);
    EXPECT_THAT(run.answer, ElementsAre(0));
    EXPECT_THAT(run.engineLog, ElementsAreArray(Log({})));
    EXPECT_THAT(DebugLinesStartingWith(run, "Corvane READ time = "),
                ElementsAre(::testing::EndsWith(", read 4 bytes\n")));
}

// For all three engine settings the Merge call is logged but no Delete follows, since there are no
// records to free. The worker still has to exit with 0 and send its closing word, so the host is
// not left waiting.
TEST_F(SeamwrightDriverTest, FailedOrEmptyMergeAnswersOnlyTheClosingWord) {
    const Words polygon = StraightPolygon(4, 9);
    for (const char* pszResult : {"throw", "throw-std", "null"}) {
        SCOPED_TRACE(pszResult);
        const CWorkerRunResult run =
            Run(Concat({Block(polygon), {kCommandMergeIntersection}}), {{"TESTENGINE_RESULT", pszResult}});
        EXPECT_EQ(run.nExitCode, 0u);
        EXPECT_THAT(run.answer, ElementsAre(0));
        EXPECT_THAT(run.engineLog, ElementsAreArray(Log({AddPolygonLine(polygon), "Merge 2 1"})));
        EXPECT_THAT(DebugLinesStartingWith(run, "Corvane WRITE time = "),
                    ElementsAre(::testing::EndsWith(", written 0 bytes\n")));
    }
}

// The blocks have 8, 5 and 11 words, so the 5 in the engine's setting matches the count of the
// middle one alone. The block after it is still added, but neither Merge nor Delete is logged and
// the answer is the closing word by itself.
TEST_F(SeamwrightDriverTest, RejectedBlockKeepsTheStreamInStepAndSkipsTheMerge) {
    const Words before = StraightPolygon(3, 1);
    const Words rejected = {1, 2, 3, 4, 5};
    const Words after = StraightPolygon(4, 2);
    const CWorkerRunResult run = Run(
        Concat({Block(before), Block(rejected), {kCommandParameter, 3}, Block(after), {kCommandMergeUnion}}),
        {{"TESTENGINE_REJECT", "5"}});
    EXPECT_EQ(run.nExitCode, 0u);
    EXPECT_THAT(run.answer, ElementsAre(0));
    // The words after the rejected block were still read as commands.
    EXPECT_THAT(run.engineLog, ElementsAreArray(Log({AddPolygonLine(before), AddPolygonLine(rejected),
                                                     AddPolygonLine(after)})));
    EXPECT_FALSE(DebugLinesStartingWith(run, "Corvane : input block rejected").empty());
    EXPECT_EQ(DebugLinesStartingWith(run, "Corvane READ time = ").size(), 1u);
    EXPECT_EQ(DebugLinesStartingWith(run, "Corvane WRITE time = ").size(), 1u);
}

// One polygon goes in but two Delete lines are expected, so the record without vertices is freed
// like the other. It leaves no trace in the answer, not even a count word of 0: the written figure
// is (14 + 1) * 4 = 60 bytes.
TEST_F(SeamwrightDriverTest, RecordWithoutVerticesIsWrittenAsNothing) {
    const Words polygon = StraightPolygon(5, 4);
    const CWorkerRunResult run =
        Run(Concat({Block(polygon), {kCommandMergeUnion}}), {{"TESTENGINE_RESULT", "empty-first"}});
    EXPECT_EQ(run.answer, Concat({Block(polygon), {0}}));
    EXPECT_THAT(run.engineLog,
                ElementsAreArray(Log({AddPolygonLine(polygon), "Merge 1 1", "Delete", "Delete"})));
    EXPECT_THAT(DebugLinesStartingWith(run, "Corvane WRITE time = "),
                ElementsAre(::testing::EndsWith(", written " + std::to_string((polygon.size() + 1) * 4) +
                                                " bytes\n")));
}

// The lost pipe must not cut the cleanup short: the record is still deleted, the epilogue is
// complete and the WRITE line appears once, next to the report of the failed flush.
TEST_F(SeamwrightDriverTest, HostClosingTheAnswerPipeLetsTheWorkerEndNormally) {
    const Words polygon = StraightPolygon(50, 1);
    CWorkerRunOptions options;
    options.input = Concat({Block(polygon), {kCommandMergeUnion}});
    options.bCloseAnswerUnread = true;
    const CWorkerRunResult run = Run(options);
    EXPECT_EQ(run.nExitCode, 0u);
    EXPECT_THAT(run.answer, IsEmpty());
    EXPECT_THAT(run.engineLog, ElementsAreArray(Log({AddPolygonLine(polygon), "Merge 1 1", "Delete"})));
    EXPECT_FALSE(DebugLinesStartingWith(run, "Corvane::FlushPipe failed with ").empty());
    EXPECT_EQ(DebugLinesStartingWith(run, "Corvane WRITE time = ").size(), 1u);
}

// The engine log is empty, without even the prologue, so the pipes are tried before any engine
// call. The exact list of debug lines also shows that the second pipe is tried after the first has
// failed, and that no READ or WRITE line follows.
TEST_F(SeamwrightDriverTest, MissingPipesMeanNoWork) {
    CWorkerRunOptions options;
    options.bCreatePipes = false;
    const CWorkerRunResult run = Run(options);
    EXPECT_EQ(run.nExitCode, 0u);
    EXPECT_THAT(run.engineLog, IsEmpty());
    EXPECT_THAT(run.debugLines,
                ElementsAre("Corvane started\n", "Corvane::CreateClientPipeIn : Could not open pipe\n",
                            "Corvane::CreateClientPipeOut : Could not open pipe\n"));
}

// 252 is a boundary: with the 8 characters of "_forward" the name reaches 260, the value of
// MAX_PATH. 2000 is far beyond it. The worker must report this once and stop before reading.
TEST_F(SeamwrightDriverTest, CommandLineTooLongForThePipeNameMeansNoWork) {
    for (size_t nLength : {252u, 2000u}) {
        SCOPED_TRACE(nLength);
        CWorkerRunOptions options;
        options.bCreatePipes = false;
        // The pipe prefix is 9 characters long, so the filler brings the whole command line to
        // exactly nLength.
        options.strCommandLine = "\\\\.\\pipe\\" + std::string(nLength - 9, 'q');
        ASSERT_EQ(options.strCommandLine.size(), nLength);
        const CWorkerRunResult run = Run(options);
        EXPECT_EQ(run.nExitCode, 0u);
        EXPECT_THAT(run.engineLog, IsEmpty());
        EXPECT_EQ(DebugLinesStartingWith(run, "Corvane::CreateClientPipeIn").size(), 1u);
        // The message must differ from the one for a pipe that is not there; otherwise this test
        // would pass merely because no pipes were created.
        EXPECT_THAT(DebugLinesStartingWith(run, "Corvane::CreateClientPipeIn"),
                    ElementsAre(::testing::Not(HasSubstr("Could not open pipe"))));
        EXPECT_THAT(DebugLinesStartingWith(run, "Corvane READ"), IsEmpty());
    }
}

} // namespace
