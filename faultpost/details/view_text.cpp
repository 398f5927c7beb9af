/*
 * Finds where a file's text ends, at the first zero character or the end of the data, for 16-bit
 * and for 8-bit text; null input counts as empty.
 */
#include "details/view_text.h"

std::u16string Utf16LeText(const unsigned char* pBytes, size_t nCount) {
    std::u16string strText;
    if (!pBytes)
        return strText;
    strText.reserve(nCount / 2 + 1);
    for (size_t i = 0; i < nCount; i += 2) {
        // An odd last byte gets a zero high byte: 41 00 42 reads as "AB".
        const unsigned int nHigh = i + 1 < nCount ? pBytes[i + 1] : 0;
        const char16_t ch = static_cast<char16_t>(pBytes[i] | (nHigh << 8));
        if (ch == 0)
            break;
        strText += ch;
    }
    return strText;
}

size_t AnsiTextLength(const unsigned char* pBytes, size_t nCount) {
    if (!pBytes)
        return 0;
    size_t n = 0;
    while (n < nCount && pBytes[n] != 0)
        ++n;
    return n;
}
