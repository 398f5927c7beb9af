// The details viewer's hexadecimal dump and text decoding on arbitrary
// bytes: the dump is read back into the bytes it shows, the text views end
// where their rules say.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "details/hex_dump.h"
#include "details/view_text.h"

namespace {

// The abort is what makes the fuzzer record the input as a failure. The meaning of nAt depends on
// the check: a line, a byte index or a length.
[[noreturn]] void Fail(const char* pszWhat, size_t nAt) {
    std::fprintf(stderr, "file view fuzz: %s (at %zu)\n", pszWhat, nAt);
    std::abort();
}

// Reads the most significant digit first: "1f" gives 1, then 1 * 16 + 15 = 31. Capital letters
// fail, so the dump's letter case is checked too.
unsigned long ReadHex(const std::string& str, size_t nPos, size_t nDigits) {
    unsigned long n = 0;
    for (size_t i = 0; i < nDigits; ++i) {
        const char ch = str[nPos + i];
        int nDigit;
        if (ch >= '0' && ch <= '9')
            nDigit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            nDigit = ch - 'a' + 10;
        else
            Fail("not a lowercase hex digit", nPos + i);
        n = n << 4 | static_cast<unsigned long>(nDigit);
    }
    return n;
}

void CheckHexDump(const unsigned char* pBytes, size_t nCount) {
    const std::string strDump = FormatHexDump(pBytes, nCount);
    // An exact multiple of 16 still gets one more line: 0 bytes give 1 line, 15 give 1 and 16 give
    // 2. The dump then closes with an extra line break, the 2 added below.
    const size_t nLines = nCount / 16 + 1;
    if (strDump.size() != nLines * kHexLineLength + 2 || strDump.compare(strDump.size() - 2, 2, "\r\n") != 0)
        Fail("dump length", strDump.size());
    for (size_t nLine = 0; nLine < nLines; ++nLine) {
        const std::string strLine = strDump.substr(nLine * kHexLineLength, kHexLineLength);
        if (strLine != FormatHexLine(pBytes, nCount, nLine))
            Fail("dump line differs from the line alone", nLine);
        if (strLine.compare(0, 2, "0x") != 0 || strLine.compare(10, 2, ": ") != 0 ||
            strLine.compare(64, 2, "\r\n") != 0)
            Fail("line layout", nLine);
        if (ReadHex(strLine, 2, 8) != ((nLine * 16) & 0xFFFFFFFFu))
            Fail("offset", nLine);
        for (size_t nGroup = 0; nGroup < 4; ++nGroup) {
            // Groups start at columns 12, 21, 30 and 39, each with eight digits and a blank, so
            // the last blank is at 47 and the character column starts at 48.
            const size_t nAt = 12 + nGroup * 9;
            if (strLine[nAt + 8] != ' ')
                Fail("group separator", nLine);
            const unsigned long nValue = ReadHex(strLine, nAt, 8);
            for (size_t i = 0; i < 4; ++i) {
                const size_t nIndex = nLine * 16 + nGroup * 4 + i;
                const unsigned char nExpected = nIndex < nCount ? pBytes[nIndex] : 0;
                // Each group is a little-endian 32-bit value: bytes 01 02 03 04 read as 04030201,
                // and i = 0 picks the lowest byte, 01. Positions past the input must show as zero.
                if (((nValue >> (8 * i)) & 0xFF) != nExpected)
                    Fail("group byte", nIndex);
            }
        }
        for (size_t i = 0; i < 16; ++i) {
            const size_t nIndex = nLine * 16 + i;
            const unsigned char ch = nIndex < nCount ? pBytes[nIndex] : 0;
            const char chShown = strLine[48 + i];
            // The conditional applies to the whole range test: 0x41 must show as "A", 0x0A as a
            // dot, and so must the padding after the input's end.
            if (ch >= 0x20 && ch <= 0x7E ? chShown != static_cast<char>(ch) : chShown != '.')
                Fail("character column", nIndex);
        }
    }
}

void CheckText(const unsigned char* pBytes, size_t nCount) {
    const std::u16string str = Utf16LeText(pBytes, nCount);
    // An odd last byte may form a unit of its own with a zero high half, so 3 bytes allow 2 units.
    // This bound also keeps the index 2 * i in the loop below inside the input.
    if (str.size() > (nCount + 1) / 2)
        Fail("more units than bytes allow", str.size());
    for (size_t i = 0; i < str.size(); ++i) {
        const unsigned nLow = pBytes[2 * i];
        const unsigned nHigh = 2 * i + 1 < nCount ? pBytes[2 * i + 1] : 0;
        if (str[i] == 0 || str[i] != static_cast<char16_t>(nLow | nHigh << 8))
            Fail("unit differs from its bytes", i);
    }
    // It stops only at a zero unit or at the end.
    const size_t nNext = 2 * str.size();
    // A single zero byte left at the end also counts as a zero unit.
    if (nNext < nCount && (pBytes[nNext] != 0 || (nNext + 1 < nCount && pBytes[nNext + 1] != 0)))
        Fail("text stops early", nNext);

    // This check and the loop after it pin the length to the first zero byte, or to nCount when
    // there is none.
    const size_t nAnsi = AnsiTextLength(pBytes, nCount);
    if (nAnsi > nCount || (nAnsi < nCount && pBytes[nAnsi] != 0))
        Fail("8-bit text ends at a non-zero byte", nAnsi);
    for (size_t i = 0; i < nAnsi; ++i)
        if (pBytes[i] == 0)
            Fail("8-bit text runs past a zero byte", i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CheckHexDump(pData, nSize);
    CheckText(pData, nSize);
    // The far end of the offset column: lines past 4 GiB wrap to 32 bits.
    if (nSize >= 8) {
        size_t nLine = 0;
        for (int i = 0; i < 8; ++i)
            nLine = nLine << 8 | pData[i];
        nLine &= (size_t(1) << 40) - 1;
        const std::string strLine = FormatHexLine(pData, nSize, nLine);
        if (strLine.size() != kHexLineLength || ReadHex(strLine, 2, 8) != ((nLine * 16) & 0xFFFFFFFFu))
            Fail("far line", nLine);
    }
    return 0;
}
