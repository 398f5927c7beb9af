// The tool driving the real worker (Seamwright.exe beside it) with the real
// engine: exact answers for small jobs, properties for flattened arcs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tool_runner.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const double kPi = 3.14159265358979323846;

const char kSquares[] = "polygon A 0 0 100 0 100 100 0 100\n"
                        "polygon B 50 50 150 50 150 150 50 150\n";

struct CRing {
    std::string m_strTurn;
    double m_dArea = 0;
    std::vector<std::pair<long, long>> m_arrPoints;
};

// Reads the tool's result text back: "ccw area A: x y x y ...".
std::vector<CRing> ParseResult(const std::string& strText) {
    std::vector<CRing> arrRings;
    std::istringstream in(strText);
    std::string strLine;
    while (std::getline(in, strLine)) {
        if (strLine.empty() || strLine[0] == '#')
            continue;
        CRing ring;
        std::istringstream line(strLine);
        std::string strWord;
        line >> ring.m_strTurn >> strWord >> ring.m_dArea >> strWord;
        for (long x, y; line >> x >> y;)
            ring.m_arrPoints.push_back({x, y});
        arrRings.push_back(ring);
    }
    return arrRings;
}

std::string RunOk(const CToolRunner& runner, const std::string& strJob) {
    const CToolRun run = runner.RunJob(strJob);
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strErr, "");
    return runner.ReadFile("out.txt");
}

TEST(RealWorker, EachOperationOnTwoOverlappingSquares) {
    const struct {
        const char* pszOp;
        const char* pszResult;
    } kCases[] = {
        {"union", "# 1 polygons: 1 ccw, 0 cw; area 17500\n"
                  "ccw area 17500: 0 0 100 0 100 50 150 50 150 150 50 150 50 100 0 100\n"},
        {"intersection", "# 1 polygons: 1 ccw, 0 cw; area 2500\n"
                         "ccw area 2500: 50 50 100 50 100 100 50 100\n"},
        {"difference", "# 1 polygons: 1 ccw, 0 cw; area 7500\n"
                       "ccw area 7500: 0 0 100 0 100 50 50 50 50 100 0 100\n"},
        {"xor", "# 2 polygons: 2 ccw, 0 cw; area 15000\n"
                "ccw area 7500: 0 0 100 0 100 50 50 50 50 100 0 100\n"
                "ccw area 7500: 50 100 100 100 100 50 150 50 150 150 50 150\n"},
        {"none", "# 0 polygons: 0 ccw, 0 cw; area 0\n"},
    };
    for (const auto& c : kCases) {
        CToolRunner runner;
        EXPECT_EQ(RunOk(runner, std::string(kSquares) + "merge " + c.pszOp + "\n"), c.pszResult) << c.pszOp;
    }
}

TEST(RealWorker, OutputFormSeparatesOrJoinsHoles) {
    const char kFrame[] = "polygon A 0 0 300 0 300 300 0 300\n"
                          "polygon A hole 100 100 200 100 200 200 100 200\n"
                          "merge union\n";
    const char kSeparate[] = "# 2 polygons: 1 ccw, 1 cw; area 80000\n"
                             "ccw area 90000: 0 0 300 0 300 300 0 300\n"
                             "cw area -10000: 200 100 100 100 100 200 200 200\n";
    const struct {
        const char* pszParameter;
        const char* pszResult;
    } kCases[] = {
        {"", kSeparate}, // 1 until the host says otherwise
        {"parameter 1\n", kSeparate},
        {"parameter 0\n",
         "# 1 polygons: 1 ccw, 0 cw; area 80000\n"
         "ccw area 80000: 0 0 300 0 300 300 0 300 100 100 100 200 200 200 200 100 100 100 0 300\n"},
        {"parameter 7\n", kSeparate},              // other values act as 1
        {"parameter 0\nparameter 1\n", kSeparate}, // the last one counts
    };
    for (const auto& c : kCases) {
        CToolRunner runner;
        EXPECT_EQ(RunOk(runner, std::string(c.pszParameter) + kFrame), c.pszResult) << c.pszParameter;
    }
}

TEST(RealWorker, ArcsAreFlattenedWithinTheTolerance) {
    {
        // Tolerance 50: chords of 36 degrees (sagitta 49), vertices rounded.
        CToolRunner runner;
        EXPECT_EQ(
            RunOk(runner, "settings 50 0 0 0 0 0 0\n"
                          "polygon A 1000 0 arc ccw 0 0 -1000 0 arc ccw 0 0 1000 0\n"
                          "merge union\n"),
            "# 1 polygons: 1 ccw, 0 cw; area 2939052\n"
            "ccw area 2939052: -1000 0 -809 -588 -309 -951 309 -951 809 -588 1000 0 809 588 309 951 -309 951 "
            "-809 588\n");
    }
    {
        // Tolerance 1: every vertex on the circle (to the grid), chords
        // short enough, area within the tolerance band.
        CToolRunner runner;
        const std::string strText = RunOk(runner, "settings 1 0 0 0 0 0 0\n"
                                                  "polygon A 1000 0 arc ccw 0 0 -1000 0 arc ccw 0 0 1000 0\n"
                                                  "merge union\n");
        EXPECT_THAT(strText, Not(HasSubstr("arc")));
        const std::vector<CRing> arrRings = ParseResult(strText);
        ASSERT_EQ(arrRings.size(), 1u);
        // A sagitta of at most 1 on radius 1000 needs more than 70 chords.
        EXPECT_GT(arrRings[0].m_arrPoints.size(), 70u);
        for (const auto& p : arrRings[0].m_arrPoints)
            EXPECT_NEAR(std::hypot(p.first, p.second), 1000, 1.0) << p.first << " " << p.second;
        EXPECT_LE(arrRings[0].m_dArea, kPi * 1e6);
        EXPECT_GE(arrRings[0].m_dArea, kPi * 1e6 - 2 * kPi * 1000 * 1);
    }
    {
        // A clockwise arc bites a quarter disc out of a square's corner.
        CToolRunner runner;
        const std::vector<CRing> arrRings =
            ParseResult(RunOk(runner, "settings 1 0 0 0 0 0 0\n"
                                      "polygon B 0 0 2000 0 2000 1000 arc cw 2000 2000 1000 2000 0 2000\n"
                                      "merge union\n"));
        ASSERT_EQ(arrRings.size(), 1u);
        EXPECT_NEAR(arrRings[0].m_dArea, 4e6 - kPi * 1e6 / 4, 2 * kPi * 1000 / 4);
        for (const auto& p : arrRings[0].m_arrPoints)
            EXPECT_FALSE(std::hypot(p.first - 2000, p.second - 2000) < 999) << p.first << " " << p.second;
    }
}

TEST(RealWorker, SettingsOffsetAndMinimumArea) {
    // The offset is S2 and the minimum area S3 in record order: these only
    // work when the tool sends the record in the worker's wire order.
    {
        CToolRunner runner;
        EXPECT_EQ(RunOk(runner, "settings 1 -10 0 0 0 0 0\npolygon A 0 0 100 0 100 100 0 100\nmerge union\n"),
                  "# 1 polygons: 1 ccw, 0 cw; area 6400\n"
                  "ccw area 6400: 10 10 90 10 90 90 10 90\n");
    }
    {
        // Growing rounds the corners: 100^2 + 4 * 100 * 10 + pi * 10^2.
        CToolRunner runner;
        const std::vector<CRing> arrRings = ParseResult(
            RunOk(runner, "settings 1 10 0 0 0 0 0\npolygon A 0 0 100 0 100 100 0 100\nmerge union\n"));
        ASSERT_EQ(arrRings.size(), 1u);
        EXPECT_NEAR(arrRings[0].m_dArea, 14000 + kPi * 100, 4 * kPi * 10 / 2);
        long nMin = 0, nMax = 0;
        for (const auto& p : arrRings[0].m_arrPoints) {
            nMin = std::min({nMin, p.first, p.second});
            nMax = std::max({nMax, p.first, p.second});
        }
        EXPECT_EQ(nMin, -10);
        EXPECT_EQ(nMax, 110);
        EXPECT_GT(arrRings[0].m_arrPoints.size(), 8u);
    }
    {
        // Outlines under 1000 go, a ring's hole with it; the big square stays.
        CToolRunner runner;
        EXPECT_EQ(RunOk(runner, "settings 1 0 1000 0 0 0 0\n"
                                "polygon A 0 0 30 0 30 30 0 30\n"
                                "polygon A hole 10 10 20 10 20 20 10 20\n"
                                "polygon B 100 0 200 0 200 100 100 100\n"
                                "merge union\n"),
                  "# 1 polygons: 1 ccw, 0 cw; area 10000\n"
                  "ccw area 10000: 100 0 200 0 200 100 100 100\n");
    }
    {
        // A later settings line replaces the earlier one as a whole.
        CToolRunner runner;
        EXPECT_EQ(RunOk(runner, "settings 1 -10 1000000 0 0 0 0\n"
                                "settings 0 0 0 0 0 0 0\n"
                                "polygon A 0 0 100 0 100 100 0 100\nmerge intersection\n"),
                  "# 0 polygons: 0 ccw, 0 cw; area 0\n");
    }
}

TEST(RealWorker, InvalidInputBlocksGiveOnlyTheClosingWord) {
    const char* const kBadBlocks[] = {
        "words 3 4 0 0\n",                    // set word with an unknown bit
        "words 1 0\n",                        // a set word and no vertex
        "words 11 0 0 0 10 0 5 5 5 0 10 0\n", // arc word 5
        "words 5 0 0 0 10 0\n",               // a vertex cut short
    };
    for (const char* pszBad : kBadBlocks) {
        CToolRunner runner;
        const CToolRun run = runner.RunJob(
            std::string("polygon A 0 0 100 0 100 100 0 100\n") + pszBad + "merge union\n", {"--summary"});
        EXPECT_EQ(run.m_nExit, 0) << pszBad << run.m_strErr;
        EXPECT_EQ(runner.ReadFile("out.txt"), "# 0 polygons: 0 ccw, 0 cw; area 0\n") << pszBad;
        // The answer was the single closing 0 word.
        EXPECT_THAT(run.m_strOut, HasSubstr("out: 1 words, 0 polygons")) << pszBad;
    }
}

TEST(RealWorker, SampleBoard) {
    CToolRunner runner;
    const CToolRun run = runner.Run({"--out", runner.PathOf("board.txt"), "--svg", runner.PathOf("board.svg"),
                                     "--summary", SEAMWRIGHT_HOST_SAMPLE});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_THAT(run.m_strOut, HasSubstr("in: 823 words, 48 polygons (A 36, B 12, holes 2), closing word -2"));
    // Thirteen separate pieces of copper (the bottom trace under the pour
    // joins it), the pour's two cut-outs as holes.
    const std::string strText = runner.ReadFile("board.txt");
    EXPECT_THAT(strText, StartsWith("# 15 polygons: 13 ccw, 2 cw; area "));
    const std::vector<CRing> arrRings = ParseResult(strText);
    double dArea = 0;
    for (const CRing& ring : arrRings)
        dArea += ring.m_dArea;
    EXPECT_NEAR(dArea, 5886420.5, 5886420.5 * 0.001);
    // The pour: 2000 x 2600 less four 200 x 200 / 2 chamfers, then the
    // window, the round cut-out and what reaches into them.
    ASSERT_EQ(arrRings.size(), 15u);
    const CRing& pour =
        *std::max_element(arrRings.begin(), arrRings.end(),
                          [](const CRing& a, const CRing& b) { return a.m_dArea < b.m_dArea; });
    EXPECT_GT(pour.m_dArea, 5120000);
    EXPECT_EQ(
        std::count_if(arrRings.begin(), arrRings.end(), [](const CRing& r) { return r.m_dArea == -480000; }),
        1);

    const std::string strSvg = runner.ReadFile("board.svg");
    const size_t nResult = strSvg.find("<g id=\"result\">");
    const size_t nSetA = strSvg.find("<g id=\"set-a\">");
    ASSERT_NE(nResult, std::string::npos);
    ASSERT_NE(nSetA, std::string::npos);
    // One path per piece of copper, its holes inside it.
    const std::string strResult = strSvg.substr(nResult, nSetA - nResult);
    size_t nPaths = 0;
    for (size_t n = strResult.find("<path"); n != std::string::npos; n = strResult.find("<path", n + 1))
        ++nPaths;
    EXPECT_EQ(nPaths, 13u);
}

} // namespace
