// The text view's decoding that needs no platform: UTF-16 little-endian,
// 8-bit text up to a zero byte. Built natively as well.

#include "details/view_text.h"

#include <gtest/gtest.h>

namespace {
// Borrows the string's bytes without a copy, so the string must outlive the use of the pointer.
const unsigned char* Bytes(const std::string& str) {
    return reinterpret_cast<const unsigned char*>(str.data());
}
} // namespace

// Units are read low byte first, so 00 04 is U+0400 and only a pair of zeros ends the text. An odd
// last byte becomes the low half of a unit: the lone B gives U+0042.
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

// The length leaves out the zero byte itself, so "before" gives 6.
TEST(ViewText, AnsiTextEndsAtTheFirstZeroByte) {
    EXPECT_EQ(AnsiTextLength(Bytes(std::string("before\0after", 12)), 12), 6u);
    // The count of 7 leaves out the literal's terminator, so the whole length comes back.
    EXPECT_EQ(AnsiTextLength(Bytes("no zero"), 7), 7u);
    EXPECT_EQ(AnsiTextLength(Bytes(std::string("\0x", 2)), 2), 0u);
    // A null pointer gives 0 even with a count of 5.
    EXPECT_EQ(AnsiTextLength(nullptr, 5), 0u);
}
