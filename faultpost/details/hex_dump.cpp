/*
 * Formats bytes as fixed-width dump lines. FormatHexDump asks for one line after another, and each
 * line computes its own offset and reads through ByteAt, so a line that runs past the data needs
 * no special case.
 */
#include "details/hex_dump.h"

namespace {
const char kDigits[] = "0123456789abcdef";

// Goes from the highest digit down, so leading zeros stay: 0x1f gives 0000001f.
void AppendHex32(std::string& strOut, unsigned long nValue) {
    for (int nShift = 28; nShift >= 0; nShift -= 4)
        strOut += kDigits[(nValue >> nShift) & 0xF];
}

unsigned char ByteAt(const unsigned char* pBytes, size_t nCount, size_t nIndex) {
    return pBytes && nIndex < nCount ? pBytes[nIndex] : 0;
}
} // namespace

std::string FormatHexLine(const unsigned char* pBytes, size_t nCount, size_t nLine) {
    const size_t nFirst = nLine * kHexBytesPerLine;
    std::string strLine;
    strLine.reserve(kHexLineLength);
    strLine += "0x";
    AppendHex32(strLine, static_cast<unsigned long>(nFirst & 0xFFFFFFFFu));
    strLine += ": ";
    for (size_t nGroup = 0; nGroup < 4; ++nGroup) {
        // Little-endian: the group's first byte is its lowest two digits.
        unsigned long nValue = 0;
        // The bytes 01 02 03 04 become 0x04030201 and are printed as 04030201.
        for (size_t i = 0; i < 4; ++i)
            nValue |= static_cast<unsigned long>(ByteAt(pBytes, nCount, nFirst + nGroup * 4 + i)) << (8 * i);
        AppendHex32(strLine, nValue);
        strLine += ' ';
    }
    for (size_t i = 0; i < kHexBytesPerLine; ++i) {
        const unsigned char ch = ByteAt(pBytes, nCount, nFirst + i);
        // Other bytes become dots, which keeps the dump pure ASCII and its line breaks its own.
        strLine += ch >= 0x20 && ch <= 0x7E ? static_cast<char>(ch) : '.';
    }
    strLine += "\r\n";
    return strLine;
}

std::string FormatHexDump(const unsigned char* pBytes, size_t nCount) {
    const size_t nLines = HexLineCount(nCount);
    std::string strDump;
    // For 20 bytes: two lines of 66 and the closing line break, 134 characters.
    strDump.reserve(nLines * kHexLineLength + 2);
    for (size_t nLine = 0; nLine < nLines; ++nLine)
        strDump += FormatHexLine(pBytes, nCount, nLine);
    strDump += "\r\n";
    return strDump;
}
