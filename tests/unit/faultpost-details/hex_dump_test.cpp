// The hexadecimal dump: line layout, byte order inside the groups, the
// character column and the number of lines.

#include "details/hex_dump.h"

#include <gtest/gtest.h>

namespace {
// The pointer is good only while the string lives. A temporary, as in Bytes("Hello"), lasts to the
// end of the full expression, which covers the call it is passed to.
const unsigned char* Bytes(const std::string& str) {
    return reinterpret_cast<const unsigned char*>(str.data());
}
} // namespace

// Each group shows four bytes as one little-endian number, so "Hell", bytes 48 65 6c 6c, prints as
// 6c6c6548. The character column keeps the order of the bytes. Places past the end of the data
// print as zeros and full stops.
TEST(HexDump, LinesOfTheExamples) {
    struct {
        const char* pszName;
        std::string strBytes;
        size_t nLine;
        const char* pszLine;
    } cases[] = {
        {"five bytes", "Hello", 0, "0x00000000: 6c6c6548 0000006f 00000000 00000000 Hello...........\r\n"},
        {"sixteen, first", "0123456789abcdef", 0,
         "0x00000000: 33323130 37363534 62613938 66656463 0123456789abcdef\r\n"},
        {"sixteen, the zero line", "0123456789abcdef", 1,
         "0x00000010: 00000000 00000000 00000000 00000000 ................\r\n"},
        {"0x7F and high bytes", std::string("\x7F\x80\xFF\x20~\x1F", 6), 0,
         "0x00000000: 20ff807f 00001f7e 00000000 00000000 ... ~...........\r\n"},
        {"third line of 40 bytes", std::string(32, 'a') + "ABCDEFGH", 2,
         "0x00000020: 44434241 48474645 00000000 00000000 ABCDEFGH........\r\n"},
    };
    for (const auto& testCase : cases) {
        const std::string strLine =
            FormatHexLine(Bytes(testCase.strBytes), testCase.strBytes.size(), testCase.nLine);
        EXPECT_EQ(strLine, testCase.pszLine) << testCase.pszName;
        // The other tests find a line by multiplying with this length, so every line must have it:
        // 12 characters of offset, 36 of groups, 16 of text and 2 of line end.
        EXPECT_EQ(strLine.size(), kHexLineLength) << testCase.pszName;
    }
}

TEST(HexDump, EveryByteValueMapsToItselfOrAFullStop) {
    std::string strAll(256, '\0');
    for (int i = 0; i < 256; ++i)
        strAll[static_cast<size_t>(i)] = static_cast<char>(i);
    const std::string strDump = FormatHexDump(Bytes(strAll), strAll.size());
    for (size_t nLine = 0; nLine < 16; ++nLine) {
        // The character column starts at 48, after the 12 characters of the offset and four groups
        // of 9 including their spaces.
        const std::string strColumn = strDump.substr(nLine * kHexLineLength + 48, 16);
        for (size_t i = 0; i < 16; ++i) {
            const int nByte = static_cast<int>(nLine * 16 + i);
            // Only 0x20 to 0x7E show as themselves. 0x7F and everything above become full stops,
            // whatever the locale would call printable.
            const char chExpected = nByte >= 0x20 && nByte <= 0x7E ? static_cast<char>(nByte) : '.';
            EXPECT_EQ(strColumn[i], chExpected) << "byte " << nByte;
        }
    }
}

TEST(HexDump, WholeDumpHasOneLineMoreThanTheWholeLinesAndAClosingLineEnd) {
    for (size_t nCount : {1u, 5u, 15u, 16u, 17u, 32u, 131072u}) {
        const std::string strBytes(nCount, 'x');
        const std::string strDump = FormatHexDump(Bytes(strBytes), nCount);
        // A count that is a multiple of 16 still gets a further line of zeros: 15 bytes make one
        // line, 16 make two.
        const size_t nLines = nCount / 16 + 1;
        EXPECT_EQ(HexLineCount(nCount), nLines) << nCount;
        // Stops the test on a wrong size, because the substrings below are cut at places worked
        // out from it.
        ASSERT_EQ(strDump.size(), nLines * kHexLineLength + 2) << nCount;
        EXPECT_EQ(strDump.substr(strDump.size() - 4), "\r\n\r\n") << nCount;
        // Every line starts with its own offset.
        for (size_t nLine = 0; nLine<nLines; nLine += nLines> 100 ? 1000 : 1) {
            // Long dumps are sampled: 131072 bytes make 8193 lines, of which every thousandth is
            // checked. The prefix takes 12 characters and a terminator, so 16 are enough.
            char szOffset[16];
            std::snprintf(szOffset, sizeof(szOffset), "0x%08zx: ", nLine * 16);
            EXPECT_EQ(strDump.substr(nLine * kHexLineLength, 12), szOffset) << nCount << " line " << nLine;
        }
    }
    EXPECT_EQ(FormatHexDump(Bytes("Hello"), 5),
              "0x00000000: 6c6c6548 0000006f 00000000 00000000 Hello...........\r\n\r\n");
}

TEST(HexDump, BytesPastTheCountAreZeroWhateverTheBufferHolds) {
    const std::string strBuffer = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The buffer goes on with D, but the count of 3 ends the data, so the fourth byte prints as
    // 00.
    EXPECT_EQ(FormatHexLine(Bytes(strBuffer), 3, 0),
              "0x00000000: 00434241 00000000 00000000 00000000 ABC.............\r\n");
    // With a count of zero the null pointer must not be read, and one line of zeros still comes
    // out.
    EXPECT_EQ(FormatHexDump(nullptr, 0),
              "0x00000000: 00000000 00000000 00000000 00000000 ................\r\n\r\n");
}
