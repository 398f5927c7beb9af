// The hexadecimal view of a file's first bytes: one 66-character line per 16
// bytes, the offset, four little-endian 32-bit groups and a character column.
// Plain C++ so that it can be tested and fuzzed without the platform.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kHexBytesPerLine = 16;
constexpr size_t kHexLineLength = 66; // including the "\r\n"

// Line nLine of the dump; byte positions at or past nCount count as zero.
std::string FormatHexLine(const unsigned char* pBytes, size_t nCount, size_t nLine);

// The number of lines of the dump: one more than the whole lines, so a count
// that is a multiple of 16 ends with a line of zero bytes.
inline size_t HexLineCount(size_t nCount) {
    return nCount / kHexBytesPerLine + 1;
}

// Every line of the dump followed by one more "\r\n": the whole view text.
std::string FormatHexDump(const unsigned char* pBytes, size_t nCount);
