// Entry naming: UTF-8 conversion, file specifications, DOS time stamps.
#include "dos_time.h"
#include "file_spec.h"
#include "utf8.h"

#include <gtest/gtest.h>

using namespace zipu;

TEST(Utf8, ConvertsBothWaysIncludingSurrogatePairs) {
    struct Case {
        std::u16string wide;
        std::string narrow;
    };
    // The last case covers the edges of the encoded lengths: U+07FF is the last character of two
    // bytes, U+0800 the first of three, and U+FFFF the last of three. U+1F600 takes two UTF-16
    // units and four UTF-8 bytes.
    const Case cases[] = {
        {u"", ""},
        {u"Crash.dmp", "Crash.dmp"},
        {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
        {u"\u03a3\u03cd\u03bd\u03bf\u03c8\u03b7", "\xce\xa3\xcf\x8d\xce\xbd\xce\xbf\xcf\x88\xce\xb7"},
        {u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {u"\u07ff\u0800\uffff", "\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.wide), c.narrow);
        std::u16string back;
        // Converting the expected bytes, not the result of the first call, keeps the two
        // directions independent of each other.
        EXPECT_TRUE(Utf8ToUtf16(c.narrow, back)) << c.narrow;
        EXPECT_EQ(back, c.wide) << c.narrow;
    }
}

TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacters) {
    // The "a" after the lone high surrogate must survive. It stands in a literal of its own
    // because \xbd followed directly by a would be read as one longer hex escape.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"), "\xef\xbf\xbd"
                                                                       "a");
    EXPECT_EQ(Utf16ToUtf8(u"a" + std::u16string(1, char16_t(0xDC00))), "a\xef\xbf\xbd");
}

TEST(Utf8, RejectsMalformedInput) {
    // An overlong form spends more bytes than needed: "/" is 2F, yet C0 AF would decode to the
    // same value and so must be refused.
    const char* const bad[] = {
        "\x80",             // continuation byte alone
        "\xc3",             // cut sequence
        "\xe6\x97",         // cut sequence
        "\xc0\xaf",         // overlong '/'
        "\xe0\x80\xaf",     // overlong '/'
        "\xed\xa0\x80",     // encoded surrogate
        "\xf4\x90\x80\x80", // above U+10FFFF
        "\xff",
        "ab\xc4z", // a code-page byte, not UTF-8
    };
    for (const char* psz : bad) {
        // Filled beforehand so that the check below proves a failed conversion clears the output.
        std::u16string out = u"stale";
        EXPECT_FALSE(Utf8ToUtf16(psz, out)) << testing::PrintToString(std::string(psz));
        EXPECT_TRUE(out.empty());
    }
}

TEST(FileSpec, MatchesWildcardsIgnoringAsciiCase) {
    struct Case {
        const char16_t* spec;
        const char16_t* name;
        bool bMatch;
    };
    // "*.*" also matches a name without a dot, whereas "*.txt" needs the dot and refuses "txt".
    // "*a*b" refuses "ab_a" because the name has to end in b. The comparison covers the whole
    // name, and a backslash in the specification matches a slash in the name.
    const Case cases[] = {
        {u"*", u"Crash.dmp", true},
        {u"*", u"README", true},
        {u"*.*", u"README", true},
        {u"*.*", u"a.b.c", true},
        {u"*.txt", u"Log.TXT", true},
        {u"*.txt", u"Log.txt.bak", false},
        {u"*.txt", u"txt", false},
        {u"a?c.log", u"abc.log", true},
        {u"a?c.log", u"ac.log", false},
        {u"a?c.log", u"abbc.log", false},
        {u"*(1)*", u"CrashLog(1).txt", true},
        {u"Crash*.dmp", u"crash.dmp", true},
        {u"*a*b*", u"xxaYYbzz", true},
        {u"*a*b", u"ab_a", false},
        {u"exact", u"exact", true},
        {u"exact", u"exactly", false},
        {u"", u"", true},
        {u"", u"x", false},
        {u"sub/*.log", u"SUB/x.log", true},
        {u"sub\\*.log", u"sub/x.log", true},
        {u"sub/*.log", u"other/x.log", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileSpec(c.spec, c.name), c.bMatch)
            << testing::PrintToString(std::u16string(c.spec)) << " vs "
            << testing::PrintToString(std::u16string(c.name));
}

// Either separator marks a specification as having a folder part; a wildcard alone does not.
TEST(FileSpec, FolderPartDecidesWhatIsMatched) {
    EXPECT_FALSE(SpecHasFolder(u"*.txt"));
    EXPECT_TRUE(SpecHasFolder(u"logs/*.txt"));
    EXPECT_TRUE(SpecHasFolder(u"logs\\*.txt"));
}

// The date packs year - 1980, month and day as 7, 4 and 5 bits; the time packs hour, minute and
// half the seconds as 5, 6 and 5 bits.
TEST(DosTime, PacksAndClampsCalendarTimes) {
    struct Case {
        CCalendarTime time;
        uint16_t nDate;
        uint16_t nTime;
    };
    // Seconds 58 and 59 both store 29, since the format counts in steps of two. 1980-01-01 gives
    // (0 << 9) | (1 << 5) | 1 = 0x0021. Times outside 1980 to 2107 move to the nearest end as a
    // whole: noon in 1970 becomes midnight on 1980-01-01, and the first day of 2200 becomes
    // 2107-12-31 23:59:58.
    const Case cases[] = {
        {{1980, 1, 1, 0, 0, 0}, 0x0021, 0x0000},
        {{2024, 2, 29, 13, 45, 58},
         static_cast<uint16_t>((44 << 9) | (2 << 5) | 29),
         static_cast<uint16_t>((13 << 11) | (45 << 5) | 29)},
        {{2024, 2, 29, 13, 45, 59},
         static_cast<uint16_t>((44 << 9) | (2 << 5) | 29),
         static_cast<uint16_t>((13 << 11) | (45 << 5) | 29)},
        {{2107, 12, 31, 23, 59, 59},
         static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
         static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)},
        {{1970, 6, 1, 12, 0, 0}, 0x0021, 0x0000},
        {{2200, 1, 1, 0, 0, 0},
         static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
         static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)},
    };
    for (const Case& c : cases) {
        CDosDateTime dos = ToDosDateTime(c.time);
        EXPECT_EQ(dos.m_nDate, c.nDate) << c.time.m_nYear << "-" << c.time.m_nMonth << "-" << c.time.m_nDay;
        EXPECT_EQ(dos.m_nTime, c.nTime)
            << c.time.m_nHour << ":" << c.time.m_nMinute << ":" << c.time.m_nSecond;
    }
}
