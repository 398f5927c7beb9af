// The pieces of the text view that need no platform: UTF-16 little-endian
// bytes read as text, and the extent of an 8-bit text.
#pragma once

#include <cstddef>
#include <string>

// The bytes as little-endian 16-bit units, up to the first zero unit or the
// end; a final odd byte is completed by a zero byte. A byte-order mark stays.
std::u16string Utf16LeText(const unsigned char* pBytes, size_t nCount);

// The number of bytes before the first zero byte, or nCount when there is none.
size_t AnsiTextLength(const unsigned char* pBytes, size_t nCount);
