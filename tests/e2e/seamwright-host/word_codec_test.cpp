/*
 * Checks the translations between job text, 32-bit words and bytes, in both directions. Jobs are
 * parsed from text, encoded to words and decoded again; answers go as bytes through CResultStream,
 * which cuts them into blocks, and as words through DecodeResultBlocks, which turns blocks into
 * polygons. The expected words are written out by hand, so an error made alike in encoder and
 * decoder still shows. Failure cases match only part of the message, enough to pin down the reason
 * and often the position.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "input_scan.h"
#include "job_encoder.h"
#include "job_parser.h"
#include "protocol_words.h"
#include "result_decoder.h"
#include "result_stream.h"
#include "word_file.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a parse error the test goes on with whatever the job holds.
CJob Parse(const std::string& strJob) {
    CJob job;
    CJobError error;
    EXPECT_TRUE(ParseJob(strJob, job, error)) << error.m_nLine << ": " << error.m_strMessage;
    return job;
}

std::vector<uint8_t> Bytes(const std::vector<int32_t>& arrWords) {
    return WordsToBytes(arrWords.data(), arrWords.size());
}

// Seven different values make any two swapped settings visible.
TEST(JobEncoder, SendsSettingsInWireOrder) {
    // Record S1..S7 = 1..7 travels as S1, S5, S6, S7, S2, S3, S4.
    EXPECT_THAT(EncodeJob(Parse("settings 1 2 3 4 5 6 7\nmerge none\n")),
                ElementsAre(kCommandSettings, 1, 5, 6, 7, 2, 3, 4, kCommandNoMerge));
}

TEST(JobEncoder, EncodesBlocksParameterWordsAndClosingWord) {
    const CJob job = Parse("parameter 0\n"
                           "polygon A 0 0 100 0 100 100 0 100 0 50\n"
                           "polygon B hole 1 2 arc ccw 5 6 3 4 7 8\n"
                           "polygon B 0 0 arc cw -1 -2 10 0 10 10\n"
                           "words 3 4 0 0 -7\n"
                           "merge intersection\n");
    // A size word counts what follows it, not itself. The first vertex is x and y alone; later
    // ones add an arc word, and an arc adds its centre too. The hole is 1 set word + 2 + 5 for the
    // arc + 3 for the straight vertex = 11. In the job text the centre stands before the end
    // point, in the words after it. Counter-clockwise is 1, clockwise -1. The raw words are copied
    // as they stand, bad set word included.
    EXPECT_THAT(EncodeJob(job),
                ElementsAreArray<int32_t>({kCommandParameter, 0,
                                           // five straight vertices: set word, 2 + 4 * 3 words
                                           15, 0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0, 0, 50, 0,
                                           // hole of set B: set word 3; the arc comes with its centre
                                           11, 3, 1, 2, 3, 4, 1, 5, 6, 7, 8, 0, 11, 1, 0, 0, 10, 0, -1, -1,
                                           -2, 10, 10, 0, 3, 4, 0, 0, -7, kCommandMergeIntersection}));
}

// Set B adds 1 and a hole adds 2, so a hole of set B is 3.
TEST(JobEncoder, SetWordMarksSetAndHole) {
    EXPECT_EQ(SetWord(false, false), 0);
    EXPECT_EQ(SetWord(true, false), 1);
    EXPECT_EQ(SetWord(false, true), 2);
    EXPECT_EQ(SetWord(true, true), 3);
}

TEST(InputWords, DecodeGivesBackTheEncodedJob) {
    const CJob job = Parse("settings 10 20 30 40 50 60 70\n"
                           "parameter 0\n"
                           "polygon B hole 1 2 arc ccw 5 6 3 4 7 8\n"
                           "words 2 9 9\n"
                           "merge xor\n");
    const std::vector<int32_t> arrWords = EncodeJob(job);
    CJob back;
    std::string strError;
    ASSERT_TRUE(DecodeInputWords(arrWords, back, strError)) << strError;
    EXPECT_EQ(back.m_eMerge, EMergeOp::Xor);
    // The merge is held in m_eMerge and not as a command, hence four commands from five lines. The
    // size must be right before the elements below are indexed.
    ASSERT_EQ(back.m_arrCommands.size(), 4u);
    EXPECT_EQ(back.m_arrCommands[0].m_arrSettings, job.m_arrCommands[0].m_arrSettings);
    EXPECT_EQ(back.m_arrCommands[1].m_nParameter, 0);
    EXPECT_TRUE(back.m_arrCommands[2].m_bSetB);
    EXPECT_TRUE(back.m_arrCommands[2].m_bHole);
    // A block with a bad set word stays raw words.
    EXPECT_EQ(back.m_arrCommands[3].m_eKind, CJobCommand::Words);
    // Encoding again also covers what is not compared above, such as the vertices, the arc centre
    // and the raw words.
    EXPECT_EQ(EncodeJob(back), arrWords);
}

TEST(InputWords, ScanFindsTheClosingCommand) {
    // Words after the closing command are never used by the worker.
    const std::vector<int32_t> arrWords = {kCommandParameter, 0, -9, 3, 1, 0, 0, kCommandMergeXor,
                                           kCommandSettings,  4, 5};
    CInputScan scan;
    std::string strError;
    ASSERT_TRUE(ScanInputWords(arrWords, scan, strError)) << strError;
    // The parameter takes 2 words, -9 stands alone and is not counted as a block or parameter, the
    // block takes 1 + 3 and the closing command 1: 8 in all. The settings command after it is cut
    // short, which would be an error if the scan went on.
    EXPECT_EQ(scan.m_nBlocks, 1u);
    EXPECT_EQ(scan.m_nSetB, 1u);
    EXPECT_EQ(scan.m_nParameters, 1u);
    EXPECT_EQ(scan.m_nClosingWord, kCommandMergeXor);
    EXPECT_EQ(scan.m_nWordsUsed, 8u);
}

// The first three streams end inside a command. The fourth holds one complete block and the last
// nothing, so there only the closing command is missing.
TEST(InputWords, ScanRejectsCutStreams) {
    const struct {
        std::vector<int32_t> arrWords;
        const char* pszMessage;
    } kCases[] = {
        {{5, 0, 1, 2}, "command word 5 at word 0 needs 5 more words, only 3 follow"},
        {{kCommandSettings, 1, 2, 3}, "command word -1 at word 0 needs 7"},
        {{kCommandParameter}, "command word -6"},
        {{3, 0, 1, 2}, "without a closing command"},
        {{}, "without a closing command"},
    };
    for (const auto& c : kCases) {
        CInputScan scan;
        std::string strError;
        EXPECT_FALSE(ScanInputWords(c.arrWords, scan, strError)) << c.pszMessage;
        EXPECT_THAT(strError, HasSubstr(c.pszMessage));
    }
}

TEST(ResultStream, FramesBlocksWhateverThePieceSize) {
    // A 0 inside a block is a coordinate, not the closing word.
    const std::vector<int32_t> arrAnswer = {8, 0, 0, 10, 0, 0, 0, 10, 0, 2, -5, 7, 0};
    const std::vector<uint8_t> arrBytes = Bytes(arrAnswer);
    // The answer is 13 words or 52 bytes. The odd sizes and 2 split words between two calls, so
    // the stream has to carry partial words over; 64 delivers everything at once.
    for (size_t nPiece : {1u, 2u, 3u, 5u, 7u, 64u}) {
        CResultStream stream;
        for (size_t i = 0; i < arrBytes.size(); i += nPiece)
            stream.Feed(arrBytes.data() + i, std::min(nPiece, arrBytes.size() - i));
        std::string strError;
        EXPECT_TRUE(stream.Finish(strError)) << nPiece << ": " << strError;
        EXPECT_TRUE(stream.IsClosed());
        EXPECT_EQ(stream.BlockCount(), 2u);
        // The closing 0 counts as received but is left out of Words(), which does keep the size
        // words.
        EXPECT_EQ(stream.WordsReceived(), arrAnswer.size());
        EXPECT_EQ(stream.Words(), std::vector<int32_t>(arrAnswer.begin(), arrAnswer.end() - 1)) << nPiece;
    }
}

// With false the stream still frames and checks the answer, but stores none of its words.
TEST(ResultStream, WithoutKeepingOnlyCounts) {
    const std::vector<uint8_t> arrBytes = Bytes({2, 1, 1, 2, 3, 3, 0});
    CResultStream stream(false);
    stream.Feed(arrBytes.data(), arrBytes.size());
    std::string strError;
    EXPECT_TRUE(stream.Finish(strError)) << strError;
    EXPECT_EQ(stream.BlockCount(), 2u);
    EXPECT_TRUE(stream.Words().empty());
}

// Feed reports nothing itself; the verdict comes from Finish. Missing words are the size less what
// followed: 8 - 3 = 5 and 300 - 1 = 299.
TEST(ResultStream, ReportsMalformedAnswers) {
    const struct {
        std::vector<uint8_t> arrBytes;
        const char* pszMessage;
    } kCases[] = {
        {Bytes({8, 0, 0, 10}), "size word 8 at word 0 runs past the end of the stream (5 words missing)"},
        {Bytes({2, 1, 1, 300, 5}),
         "size word 300 at word 3 runs past the end of the stream (299 words missing)"},
        {Bytes({2, 1, 1}), "without the closing 0 word"},
        {{}, "without the closing 0 word"},
        {Bytes({-4, 1, 1, 0}), "negative size word -4 at word 0"},
        {Bytes({2, 1, 1, 0, 9}), "4 bytes arrived after the closing 0 word"},
        {[] {
             // Bytes yields whole words only, so the two stray bytes are added by hand. The
             // closing word is missing here as well, but the broken word is what gets reported.
             std::vector<uint8_t> b = Bytes({2, 1, 1});
             b.push_back(0);
             b.push_back(0);
             return b;
         }(),
         "inside a word (2 stray bytes)"},
    };
    for (const auto& c : kCases) {
        CResultStream stream;
        stream.Feed(c.arrBytes.data(), c.arrBytes.size());
        std::string strError;
        EXPECT_FALSE(stream.Finish(strError)) << c.pszMessage;
        EXPECT_THAT(strError, HasSubstr(c.pszMessage));
    }
}

TEST(ResultDecoder, DecodesStraightArcAndSinglePointPolygons) {
    // Three vertices whose second segment is an arc: s = 2 + 3 + 5 = 10.
    const std::vector<int32_t> arrWords = {10, 0, 0, 10, 0, 0, 10, 10, 1, 5, 5, 2, 7, -7};
    std::vector<CPolygon> arrPolygons;
    std::string strError;
    ASSERT_TRUE(DecodeResultBlocks(arrWords, arrPolygons, strError)) << strError;
    ASSERT_EQ(arrPolygons.size(), 2u);
    const auto& v = arrPolygons[0].m_arrVertices;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].m_nX, 10);
    EXPECT_EQ(v[1].m_nArc, 0);
    EXPECT_EQ(v[2].m_nX, 10);
    EXPECT_EQ(v[2].m_nY, 10);
    EXPECT_EQ(v[2].m_nArc, 1);
    EXPECT_EQ(v[2].m_nCx, 5);
    EXPECT_EQ(v[2].m_nCy, 5);
    ASSERT_EQ(arrPolygons[1].m_arrVertices.size(), 1u);
    EXPECT_EQ(arrPolygons[1].m_arrVertices[0].m_nY, -7);
}

// In the second case the first vertex uses 2 of the 4 words and leaves 2 for a vertex that needs
// 3. In the third, arc word 1 calls for a centre of two words and only one is left. A 0 is refused
// too, because the decoder expects blocks without the closing word, as Words() gives them.
TEST(ResultDecoder, RejectsSizesThatDoNotFitTheEncoding) {
    const struct {
        std::vector<int32_t> arrWords;
        const char* pszMessage;
    } kCases[] = {
        {{1, 5}, "result block 0 (size 1): a polygon encoding needs at least 2 words, found 1"},
        {{4, 0, 0, 1, 1}, "result block 0 (size 4): vertex 1 is cut off after 2 of 3 words"},
        {{2, 0, 0, 6, 0, 0, 1, 1, 1, 5}, "result block 1 (size 6): the arc point of vertex 1 is cut off"},
        {{5, 0, 0, 1}, "result block 0: size word 5 does not fit the 3 words that follow"},
        {{0}, "size word 0 does not fit"},
    };
    for (const auto& c : kCases) {
        std::vector<CPolygon> arrPolygons;
        std::string strError;
        EXPECT_FALSE(DecodeResultBlocks(c.arrWords, arrPolygons, strError)) << c.pszMessage;
        EXPECT_THAT(strError, HasSubstr(c.pszMessage));
    }
}

TEST(WordFile, BytesAreLittleEndian) {
    const std::vector<uint8_t> arrBytes = Bytes({1, -2, 0x01020304});
    EXPECT_THAT(arrBytes, ElementsAre(1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1));
    std::vector<int32_t> arrWords;
    ASSERT_TRUE(BytesToWords(arrBytes.data(), arrBytes.size(), arrWords));
    EXPECT_THAT(arrWords, ElementsAre(1, -2, 0x01020304));
    // Seven bytes are not a whole number of words, so the conversion is refused rather than
    // rounded down to one word.
    EXPECT_FALSE(BytesToWords(arrBytes.data(), 7, arrWords));
}

} // namespace
