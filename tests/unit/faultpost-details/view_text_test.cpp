// The text view's decoding: UTF-16 little-endian, 8-bit text up to a zero
// byte, the platform's UTF-16 test on the example files.

#include "details/file_viewer.h"
#include "details/view_text.h"

#include <gtest/gtest.h>

namespace {
const unsigned char* Bytes(const std::string& str) {
    return reinterpret_cast<const unsigned char*>(str.data());
}
} // namespace

TEST(ViewText, Utf16LittleEndianUnits) {
    struct {
        const char* pszName;
        std::string strBytes;
        std::u16string strText;
    } cases[] = {
        {"with byte-order mark", std::string("\xFF\xFEH\0i\0", 6), u"\xFEFFHi"},
        {"ends at a zero unit", std::string("A\0\0\0B\0", 6), u"A"},
        {"a zero byte inside a unit is no end",
         std::string("\0\x04"
                     "A\0",
                     4),
         u"\x0400"
         u"A"},
        {"final odd byte completed by zero", std::string("A\0B", 3), u"AB"},
        {"empty", std::string(), u""},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(Utf16LeText(Bytes(testCase.strBytes), testCase.strBytes.size()), testCase.strText)
            << testCase.pszName;
}

TEST(ViewText, AnsiTextEndsAtTheFirstZeroByte) {
    EXPECT_EQ(AnsiTextLength(Bytes(std::string("before\0after", 12)), 12), 6u);
    EXPECT_EQ(AnsiTextLength(Bytes("no zero"), 7), 7u);
    EXPECT_EQ(AnsiTextLength(Bytes(std::string("\0x", 2)), 2), 0u);
    EXPECT_EQ(AnsiTextLength(nullptr, 5), 0u);
}

TEST(ViewText, DecodesUtf16OnlyWhenThePlatformTakesItForUtf16) {
    struct {
        const char* pszName;
        std::string strBytes;
        std::wstring strText;
    } cases[] = {
        {"UTF-16 with its mark",
         std::string("\xFF\xFE"
                     "H\0e\0l\0l\0o\0",
                     12),
         L"\xFEFFHello"},
        {"8-bit text", "Hello, world. Plain text here.", L"Hello, world. Plain text here."},
        {"8-bit text with a zero byte", std::string("before\0after", 12), L"before"},
        {"five bytes", "Hello", L"Hello"},
        {"starts with a zero byte", std::string("\0abc", 4), L""},
        {"UTF-16 without a mark", std::string("H\0e\0l\0l\0o\0", 10), L"Hello"},
        {"UTF-16 lines without a mark", std::string("\x1F\x04\r\0\n\0\x20\x04", 8), L"\x041F\r\n\x0420"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(DecodeViewText(Bytes(testCase.strBytes), static_cast<DWORD>(testCase.strBytes.size())),
                  testCase.strText)
            << testCase.pszName;
}
