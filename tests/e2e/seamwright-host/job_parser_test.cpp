/*
 * Checks in memory, without pipes or a worker, how job text becomes a CJob and how arguments
 * become CHostOptions. Accepted input is compared with the parsed fields, using Straight, Arc and
 * VertexIs for polygon points. Refused input must make the parser return false with a message
 * containing the given part, and for jobs also the right line number.
 */
#include "job_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_options.h"

using ::testing::HasSubstr;

namespace {

// The arc fields stay as a new CVertex holds them. VertexIs compares them too, so the parser must
// leave the same values on a straight point.
CVertex Straight(int32_t x, int32_t y) {
    CVertex v;
    v.m_nX = x;
    v.m_nY = y;
    return v;
}

// Takes the end point first and the centre last, the reverse of the job text: "arc ccw 0 -5 5 -5"
// is Arc(5, -5, 1, 0, -5). nArc is 1 for ccw and -1 for cw.
CVertex Arc(int32_t x, int32_t y, int32_t nArc, int32_t cx, int32_t cy) {
    CVertex v = Straight(x, y);
    v.m_nArc = nArc;
    v.m_nCx = cx;
    v.m_nCy = cy;
    return v;
}

// Compares all five fields, so a stray direction or centre on a straight point fails as well as a
// wrong position.
MATCHER_P(VertexIs, expected, "") {
    return arg.m_nX == expected.m_nX && arg.m_nY == expected.m_nY && arg.m_nArc == expected.m_nArc &&
           arg.m_nCx == expected.m_nCx && arg.m_nCy == expected.m_nCy;
}

// The job mixes in a trailing comment, leading blanks and repeated blanks, none of which may
// change the result. The merge line ends up in m_eMerge and not in the command list, which is why
// seven command lines give six commands.
TEST(JobParser, ReadsEveryCommandInOrder) {
    const char* pszJob = "# a comment line\n"
                         "\n"
                         "settings 1 2 3 4 5 6 7   # trailing comment\n"
                         "parameter 0\n"
                         "polygon A 0 0 10 0 10 10\n"
                         "  polygon   B hole -5 -5 arc ccw 0 -5 5 -5 5 5 arc cw 0 0 -5 5\n"
                         "words 3 4 0 0\n"
                         "settings -1 0 0 0 0 0 -2147483648\n"
                         "merge difference\n"
                         "# comments may follow the merge line\n";
    CJob job;
    CJobError error;
    ASSERT_TRUE(ParseJob(pszJob, job, error)) << error.m_nLine << ": " << error.m_strMessage;
    ASSERT_EQ(job.m_arrCommands.size(), 6u);
    EXPECT_EQ(job.m_eMerge, EMergeOp::Difference);

    const CJobCommand& settings = job.m_arrCommands[0];
    EXPECT_EQ(settings.m_eKind, CJobCommand::Settings);
    EXPECT_EQ(settings.m_nLine, 3);
    // The parser keeps the order of the job text; the different wire order only appears when the
    // words are built for sending.
    EXPECT_EQ(settings.m_arrSettings, (std::array<int32_t, 7>{1, 2, 3, 4, 5, 6, 7}));

    EXPECT_EQ(job.m_arrCommands[1].m_eKind, CJobCommand::Parameter);
    EXPECT_EQ(job.m_arrCommands[1].m_nParameter, 0);

    const CJobCommand& a = job.m_arrCommands[2];
    EXPECT_EQ(a.m_eKind, CJobCommand::Polygon);
    EXPECT_FALSE(a.m_bSetB);
    EXPECT_FALSE(a.m_bHole);
    EXPECT_THAT(a.m_polygon.m_arrVertices,
                ::testing::ElementsAre(VertexIs(Straight(0, 0)), VertexIs(Straight(10, 0)),
                                       VertexIs(Straight(10, 10))));

    // An arc token belongs to the segment that ends at the next point.
    const CJobCommand& b = job.m_arrCommands[3];
    EXPECT_TRUE(b.m_bSetB);
    EXPECT_TRUE(b.m_bHole);
    EXPECT_THAT(b.m_polygon.m_arrVertices,
                ::testing::ElementsAre(VertexIs(Straight(-5, -5)), VertexIs(Arc(5, -5, 1, 0, -5)),
                                       VertexIs(Straight(5, 5)), VertexIs(Arc(-5, 5, -1, 0, 0))));

    EXPECT_EQ(job.m_arrCommands[4].m_eKind, CJobCommand::Words);
    // Raw words are stored as written, with no check that they form a sensible block. That lets a
    // job send input the worker should refuse.
    EXPECT_EQ(job.m_arrCommands[4].m_arrWords, (std::vector<int32_t>{3, 4, 0, 0}));
    // The lowest 32-bit value is still accepted; one less, -2147483649, is among the refused cases
    // below.
    EXPECT_EQ(job.m_arrCommands[5].m_arrSettings[6], INT32_MIN);
}

// Follows each name through the whole chain: text to EMergeOp, EMergeOp to closing word, and
// EMergeOp back to the same text. A merge line alone is a valid job, so no polygon is needed.
TEST(JobParser, MapsEachMergeOperation) {
    const struct {
        const char* pszName;
        EMergeOp eOp;
        int32_t nWord;
    } kCases[] = {{"union", EMergeOp::Union, kCommandMergeUnion},
                  {"xor", EMergeOp::Xor, kCommandMergeXor},
                  {"intersection", EMergeOp::Intersection, kCommandMergeIntersection},
                  {"difference", EMergeOp::Difference, kCommandMergeDifference},
                  {"none", EMergeOp::None, kCommandNoMerge}};
    for (const auto& c : kCases) {
        CJob job;
        CJobError error;
        ASSERT_TRUE(ParseJob(std::string("merge ") + c.pszName + "\n", job, error)) << c.pszName;
        EXPECT_EQ(job.m_eMerge, c.eOp) << c.pszName;
        EXPECT_EQ(MergeCommandWord(job.m_eMerge), c.nWord) << c.pszName;
        EXPECT_STREQ(MergeOpName(job.m_eMerge), c.pszName);
    }
}

TEST(JobParser, ReportsTheFirstBadLineWithItsNumber) {
    const struct {
        const char* pszJob;
        int nLine;
        const char* pszMessage;
    } kCases[] = {
        {"frobnicate 1\nmerge union\n", 1, "unknown command 'frobnicate'"},
        {"\n# c\npolygon 0 0 1 0 1 1\nmerge union\n", 3, "set A or B"},
        {"polygon C 0 0 1 0 1 1\nmerge union\n", 1, "set A or B"},
        {"polygon A 0 0 1 0\nmerge union\n", 1, "at least 3 points, found 2"},
        {"polygon A\nmerge union\n", 1, "at least 3 points, found 0"},
        {"polygon A 0 0 1 0 1\nmerge union\n", 1, "has an x but no y"},
        {"polygon A arc ccw 0 0 0 0 1 0 1 1\nmerge union\n", 1, "'arc' before the first point"},
        {"polygon A 0 0 1 0 1 1 arc ccw 0 0\nmerge union\n", 1, "closing segment is always straight"},
        {"polygon A 0 0 arc cw 1 1 arc cw 1 1 1 0 1 1\nmerge union\n", 1, "two 'arc' tokens"},
        {"polygon A 0 0 arc left 1 1 1 0 1 1\nmerge union\n", 1, "must be cw or ccw, not 'left'"},
        {"polygon A 0 0 1 0 arc cw 1\nmerge union\n", 1, "'arc' takes cw or ccw and a centre"},
        {"polygon A 0 0 2147483648 0 1 1\nmerge union\n", 1, "'2147483648' is not a 32-bit integer"},
        {"polygon A 0 0 -2147483649 0 1 1\nmerge union\n", 1, "is not a 32-bit integer"},
        {"polygon A 0 0 1x 0 1 1\nmerge union\n", 1, "'1x' is not a 32-bit integer"},
        {"polygon A 0 0 0x10 0 1 1\nmerge union\n", 1, "'0x10' is not a 32-bit integer"},
        {"settings 1 2 3 4 5 6\nmerge union\n", 1, "takes 7 numbers, found 6"},
        {"settings 1 2 3 4 5 6 7 8\nmerge union\n", 1, "takes 7 numbers, found 8"},
        {"parameter\nmerge union\n", 1, "takes 1 number, found 0"},
        {"parameter one\nmerge union\n", 1, "'one' is not a 32-bit integer"},
        {"words\nmerge union\n", 1, "at least one word"},
        {"merge\n", 1, "takes one of union"},
        {"merge all\n", 1, "unknown merge operation 'all'"},
        {"merge union extra\n", 1, "takes one of union"},
        {"merge union\nmerge xor\n", 2, "nothing may follow the merge line"},
        {"merge union\npolygon A 0 0 1 0 1 1\n", 2, "nothing may follow the merge line"},
        {"polygon A 0 0 1 0 1 1\n", 0, "no merge line"},
        {"", 0, "no merge line"},
    };
    for (const auto& c : kCases) {
        CJob job;
        CJobError error;
        EXPECT_FALSE(ParseJob(c.pszJob, job, error)) << c.pszJob;
        EXPECT_EQ(error.m_nLine, c.nLine) << c.pszJob;
        EXPECT_THAT(error.m_strMessage, HasSubstr(c.pszMessage)) << c.pszJob;
    }
}

// The carriage return has to count as blank space. Left on the last token, it would turn "5" into
// something that is not an integer and "xor" into an unknown operation.
TEST(JobParser, AcceptsWindowsLineEndsAndTabs) {
    CJob job;
    CJobError error;
    ASSERT_TRUE(ParseJob("polygon\tA 0 0\t5 0 5 5\r\nmerge xor\r\n", job, error)) << error.m_strMessage;
    ASSERT_EQ(job.m_arrCommands.size(), 1u);
    EXPECT_EQ(job.m_arrCommands[0].m_polygon.m_arrVertices.size(), 3u);
    EXPECT_EQ(job.m_eMerge, EMergeOp::Xor);
}

// The argument array starts at the first option, without a program name, and the count matches
// that. --summary takes no value, so the job.txt after it is the job file.
TEST(HostOptions, ReadsEveryOption) {
    const char* argv[] = {"--worker",     "w.exe", "--svg",       "o.svg", "--out",     "o.txt",
                          "--timeout-ms", "0",     "--raw-words", "r.bin", "--summary", "job.txt"};
    CHostOptions options;
    std::string strError;
    ASSERT_TRUE(ParseHostOptions(12, argv, options, strError)) << strError;
    EXPECT_EQ(options.m_strWorker, "w.exe");
    EXPECT_EQ(options.m_strSvg, "o.svg");
    EXPECT_EQ(options.m_strOut, "o.txt");
    // Zero is a legal timeout and must not be mistaken for a missing value or replaced by the
    // default.
    EXPECT_EQ(options.m_nTimeoutMs, 0u);
    EXPECT_EQ(options.m_strRawWords, "r.bin");
    EXPECT_TRUE(options.m_bSummary);
    EXPECT_FALSE(options.m_bDryRun);
    EXPECT_EQ(options.m_strJob, "job.txt");

    const char* argvWords[] = {"--send-words", "in.bin"};
    // The same options object is used again on purpose of the check: the parser must start from
    // defaults. A leftover job.txt would clash with --send-words, and the timeout has to go from 0
    // back to 300000.
    ASSERT_TRUE(ParseHostOptions(2, argvWords, options, strError)) << strError;
    EXPECT_EQ(options.m_strSendWords, "in.bin");
    EXPECT_EQ(options.m_nTimeoutMs, 300000u);
}

// A value is taken as it comes, so -5 is read as the timeout and then refused, not treated as an
// option. 99999999999 has only digits but does not fit in 32 bits. A job file and --send-words
// exclude each other, and --dry-run needs --raw-words.
TEST(HostOptions, RejectsBadCommandLines) {
    const struct {
        std::vector<const char*> arrArgs;
        const char* pszMessage;
    } kCases[] = {
        {{}, "no job file"},
        {{"a.job", "b.job"}, "more than one job file"},
        {{"a.job", "--send-words", "w.bin"}, "not both"},
        {{"--svg"}, "--svg needs a value"},
        {{"a.job", "--worker"}, "--worker needs a value"},
        {{"--timeout-ms", "-5", "a.job"}, "--timeout-ms takes milliseconds"},
        {{"--timeout-ms", "soon", "a.job"}, "not 'soon'"},
        {{"--timeout-ms", "99999999999", "a.job"}, "--timeout-ms takes"},
        {{"--colour", "a.job"}, "unknown option --colour"},
        {{"--dry-run", "a.job"}, "--dry-run only makes sense with --raw-words"},
    };
    for (const auto& c : kCases) {
        CHostOptions options;
        std::string strError;
        EXPECT_FALSE(
            ParseHostOptions(static_cast<int>(c.arrArgs.size()), c.arrArgs.data(), options, strError))
            << c.pszMessage;
        EXPECT_THAT(strError, HasSubstr(c.pszMessage));
    }
}

} // namespace
