// The tool's own behaviour through real pipes and processes: what it sends,
// and how it reports bad jobs, bad command lines and misbehaving workers
// (played by seamwright-host-fake-worker.exe).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "protocol_words.h"
#include "tool_runner.h"
#include "word_file.h"

using ::testing::HasSubstr;

namespace {

// The folder and the file name are joined with nothing between them, so ProgramFolder() has to end
// in a path separator.
std::string FakeWorker() {
    return CToolRunner::ProgramFolder() + "seamwright-host-fake-worker.exe";
}

// Two overlapping squares with their merge line make a complete, valid job, so a test that sends
// it can blame any failure on the worker or on the options. The exact words it turns into are
// listed in DryRunOnlyWritesTheWords.
const char kSquares[] = "polygon A 0 0 100 0 100 100 0 100\n"
                        "polygon B 50 50 150 50 150 150 50 150\n"
                        "merge union\n";

TEST(HostTool, ReportsBadJobLinesWithFileAndLine) {
    const struct {
        const char* pszJob;
        const char* pszMessage;
    } kCases[] = {
        {"# header\n\nsettings 1 2 3\nmerge union\n", "job.txt:3: 'settings' takes 7 numbers, found 3"},
        {"polygon A 0 0 10 0 arc ccw 5 5\nmerge union\n", "job.txt:1: 'arc' after the last point"},
        {"polygon A 0 0 10 0 10 10\nmerge\tunite\n", "job.txt:2: unknown merge operation 'unite'"},
        {"polygon A 0 0 10 0 10 10\n", "job.txt: the job has no merge line"},
        {"layer top\nmerge union\n", "job.txt:1: unknown command 'layer'"},
    };
    for (const auto& c : kCases) {
        CToolRunner runner;
        // A missing worker proves that a bad job stops the tool before it
        // starts anything.
        const CToolRun run = runner.RunJob(c.pszJob, {"--worker", runner.PathOf("absent.exe")});
        EXPECT_EQ(run.m_nExit, 2) << c.pszJob;
        EXPECT_THAT(run.m_strErr, HasSubstr(c.pszMessage));
        // A refused job must leave no result text behind, not even the summary line of an empty
        // result.
        EXPECT_EQ(runner.ReadFile("out.txt"), "") << c.pszJob;
    }
}

TEST(HostTool, ReportsBadCommandLines) {
    const struct {
        std::vector<std::string> arrArgs;
        int nExit;
        const char* pszMessage;
    } kCases[] = {
        {{}, 2, "no job file given"},
        {{"--frame", "x.job"}, 2, "unknown option --frame"},
        {{"--timeout-ms", "x", "x.job"}, 2, "--timeout-ms takes milliseconds"},
        {{"missing.job"}, 2, "cannot open missing.job"},
        {{"--send-words", "missing.words"}, 2, "cannot open missing.words"},
    };
    for (const auto& c : kCases) {
        CToolRunner runner;
        const CToolRun run = runner.Run(c.arrArgs);
        EXPECT_EQ(run.m_nExit, c.nExit) << c.pszMessage;
        EXPECT_THAT(run.m_strErr, HasSubstr(c.pszMessage));
    }
    CToolRunner runner;
    // Asking for help is a success: the usage goes to standard output with exit code 0, unlike the
    // errors above, which go to standard error with 2.
    const CToolRun help = runner.Run({"--help"});
    EXPECT_EQ(help.m_nExit, 0);
    EXPECT_THAT(help.m_strOut, HasSubstr("usage: seamwright-host"));
}

TEST(HostTool, ReportsAWorkerThatIsNotThere) {
    CToolRunner runner;
    // The job itself is valid here, so the exit code is 1 and not 2, and the message has to repeat
    // the full path that was tried.
    const CToolRun run = runner.RunJob(kSquares, {"--worker", runner.PathOf("nowhere\\Seamwright.exe")});
    EXPECT_EQ(run.m_nExit, 1);
    EXPECT_THAT(run.m_strErr, HasSubstr("worker not found: " + runner.PathOf("nowhere\\Seamwright.exe")));
}

// The fake worker saves its command line and then one decimal number per line, which lets the test
// compare three things: the words expected, the words that came through the pipe, and the tool's
// own --raw-words copy.
TEST(HostTool, SendsTheJobWordsWithThePipeBaseAsTheWholeCommandLine) {
    CToolRunner runner;
    const std::string strJob = "settings 1 2 3 4 5 6 7\n"
                               "parameter 0\n"
                               "polygon B hole 0 0 10 0 arc cw 5 5 10 10\n"
                               "words -9\n"
                               "merge xor\n";
    const CToolRun run =
        runner.Run({"--worker", FakeWorker(), "--out", runner.PathOf("out.txt"), "--raw-words",
                    runner.PathOf("sent.words"), runner.WriteFile("job.txt", strJob)},
                   {{"FAKE_WORKER_MODE", "record"}, {"FAKE_WORKER_RECORD", runner.PathOf("got.txt")}});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    std::istringstream got(runner.ReadFile("got.txt"));
    std::string strCommandLine;
    // The command line must be taken off first, because the number loop below stops at the first
    // text that is not an integer.
    std::getline(got, strCommandLine);
    // No program name, no quotes: the base name alone.
    EXPECT_TRUE(
        std::regex_match(strCommandLine, std::regex(R"(\\\\\.\\pipe\\seamwright-[0-9]+-[0-9]+-[0-9]+)")))
        << strCommandLine;
    std::vector<int32_t> arrGot;
    for (int32_t n; got >> n;)
        arrGot.push_back(n);
    // The job's seven settings differ so that a swap shows: 1 2 3 4 5 6 7 travels as the first,
    // then the last three, then the middle three.
    std::vector<int32_t> arrExpected = {kCommandSettings, 1, 5, 6, 7, 2, 3, 4}; // settings, wire order
    arrExpected.insert(arrExpected.end(), {kCommandParameter, 0});
    // The size word counts everything after it in the block: 1 set word, 2 words for the first
    // point, 3 for a straight point (x, y, 0) and 5 for an arc point, which is 11. Set word 3 is B
    // (1) plus hole (2). The job names the arc before its end point, but on the wire the end point
    // 10 10 comes first, then -1 for cw and the centre 5 5.
    arrExpected.insert(arrExpected.end(), {11, 3, 0, 0, 10, 0, 0, 10, 10, -1, 5, 5}); // hole of B, arc
    // WordsAfterCommand has to give 0 for -9. Otherwise the fake worker would take the merge word
    // as data and keep reading for a closing command.
    arrExpected.insert(arrExpected.end(), {-9, kCommandMergeXor}); // an unknown word, the closing one
    EXPECT_EQ(arrGot, arrExpected);
    std::vector<int32_t> arrSent;
    std::string strError;
    ASSERT_TRUE(ReadWordFile(runner.PathOf("sent.words"), arrSent, strError)) << strError;
    EXPECT_EQ(arrSent, arrExpected);
    // The fake worker's lone 0 is a complete answer with no polygons, so the result is just the
    // summary line.
    EXPECT_EQ(runner.ReadFile("out.txt"), "# 0 polygons: 0 ccw, 0 cw; area 0\n");
}

TEST(HostTool, SendsWordFilesLargerThanOnePipeChunk) {
    // About 3 MiB: several 1 MiB writes, split wherever the pipe splits them.
    std::vector<int32_t> arrWords;
    uint32_t nSeed = 1;
    // Each pass adds 301 words: size 300, set word 0 and 299 data words. The loop stops after 2658
    // passes at 800058 words. The fake worker only follows the size words, so the data need not
    // form real polygons.
    while (arrWords.size() < 800000) {
        arrWords.push_back(300);
        arrWords.push_back(0);
        for (int i = 0; i < 299; ++i) {
            nSeed = nSeed * 1103515245u + 12345u;
            // The fixed seed and the wrapping unsigned arithmetic give the same words on every
            // run. The shift keeps each value below 2^31, so the cast cannot change it; the first
            // one is 1103527590 >> 1 = 551763795.
            arrWords.push_back(static_cast<int32_t>(nSeed >> 1));
        }
    }
    arrWords.push_back(kCommandMergeUnion);
    CToolRunner runner;
    std::string strError;
    ASSERT_TRUE(WriteWordFile(runner.PathOf("in.words"), arrWords, strError)) << strError;
    const CToolRun run =
        runner.Run({"--worker", FakeWorker(), "--out", runner.PathOf("out.txt"), "--send-words",
                    runner.PathOf("in.words")},
                   {{"FAKE_WORKER_MODE", "record"}, {"FAKE_WORKER_RECORD", runner.PathOf("got.txt")}});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    std::istringstream got(runner.ReadFile("got.txt"));
    std::string strCommandLine;
    std::getline(got, strCommandLine);
    std::vector<int32_t> arrGot;
    arrGot.reserve(arrWords.size());
    for (int32_t n; got >> n;)
        arrGot.push_back(n);
    EXPECT_EQ(arrGot.size(), arrWords.size());
    // Compared as a bool, so a mismatch prints no elements; the size check above tells whether
    // words were lost.
    EXPECT_TRUE(arrGot == arrWords);
}

// The numbers in the messages follow from the fake answers. Size 10 with 3 words leaves 7 missing,
// and one word after the closing 0 is 4 bytes. A result block has no set word, so in size 4 the
// first vertex takes 2 words and vertex 1 gets x and y but no arc word. A correct answer is still
// refused if the exit code is not 0.
TEST(HostTool, ReportsWorkersThatBreakTheProtocol) {
    const struct {
        const char* pszMode;
        const char* pszMessage;
    } kCases[] = {
        {"exit-code", "the worker ended with exit code 7 instead of 0"},
        {"cut-block",
         "protocol error: size word 10 at word 0 runs past the end of the stream (7 words missing)"},
        {"no-closing", "protocol error: the stream ended without the closing 0 word"},
        {"trailing", "protocol error: 4 bytes arrived after the closing 0 word"},
        {"bad-block", "protocol error: result block 0 (size 4): vertex 1 is cut off after 2 of 3 words"},
        {"no-connect", "the worker ended with exit code 5 before it opened the forward pipe"},
        {"silent", "timed out"},
    };
    for (const auto& c : kCases) {
        CToolRunner runner;
        // The short limit is there for the silent mode, which never ends by itself; the default of
        // 300000 ms would hold the test for five minutes.
        const CToolRun run = runner.Run({"--worker", FakeWorker(), "--timeout-ms", "3000", "--out",
                                         runner.PathOf("out.txt"), runner.WriteFile("job.txt", kSquares)},
                                        {{"FAKE_WORKER_MODE", c.pszMode}});
        EXPECT_EQ(run.m_nExit, 1) << c.pszMode;
        EXPECT_THAT(run.m_strErr, HasSubstr(c.pszMessage)) << c.pszMode;
    }
}

TEST(HostTool, DryRunOnlyWritesTheWords) {
    CToolRunner runner;
    // The worker path points at nothing, so exit code 0 shows that a dry run does not need the
    // worker.
    const CToolRun run = runner.Run({"--dry-run", "--worker", runner.PathOf("absent.exe"), "--raw-words",
                                     runner.PathOf("sent.words"), runner.WriteFile("job.txt", kSquares)});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    std::vector<int32_t> arrSent;
    std::string strError;
    ASSERT_TRUE(ReadWordFile(runner.PathOf("sent.words"), arrSent, strError)) << strError;
    // Each square is 1 set word, 2 words for the first point and 3 for each of the other three,
    // which gives size 12. Set word 0 is A and 1 is B.
    EXPECT_EQ(arrSent, (std::vector<int32_t>{12, 0, 0,   0,   100, 0,  0,   100, 100,
                                             0,  0, 100, 0,   12,  1,  50,  50,  150,
                                             50, 0, 150, 150, 0,   50, 150, 0,   kCommandMergeUnion}));
    EXPECT_EQ(run.m_strOut, "");
}

} // namespace
