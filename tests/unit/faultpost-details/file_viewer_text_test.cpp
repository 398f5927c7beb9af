// The viewer's choice between UTF-16 and 8-bit text, which asks the
// platform's UTF-16 test, on the example files.

#include "details/file_viewer.h"

#include <gtest/gtest.h>

// Zero bytes alone don't decide: "before\0after" stays 8-bit and is cut at its zero. The mark is
// kept in the decoded text as U+FEFF.
TEST(FileViewerText, DecodesUtf16OnlyWhenThePlatformTakesItForUtf16) {
    struct {
        const char* pszName;
        // Strings with zero bytes are built with an explicit length, since a plain literal would
        // stop at the first one.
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
    // The bytes go in with their exact count. In the last row 1F 04 is read low byte first and
    // gives U+041F.
    for (const auto& testCase : cases)
        EXPECT_EQ(DecodeViewText(reinterpret_cast<const BYTE*>(testCase.strBytes.data()),
                                 static_cast<DWORD>(testCase.strBytes.size())),
                  testCase.strText)
            << testCase.pszName;
}
