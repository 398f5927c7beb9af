/*
 * Converts between UTF-8 and UTF-16 one code point at a time. The two directions treat bad input
 * differently: Utf16ToUtf8 replaces it and always gives a result, while Utf8ToUtf16 rejects the
 * whole text.
 */
#include "utf8.h"

#include <cstdint>

namespace zipu {
namespace {

// The lead byte carries the length and the top bits, and each following byte six more. U+20AC
// becomes E2 82 AC.
void AppendCodePoint(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsHighSurrogate(uint32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view str) {
    std::string out;
    out.reserve(str.size());
    for (size_t i = 0; i < str.size(); ++i) {
        uint32_t c = str[i];
        if (IsHighSurrogate(c) && i + 1 < str.size() && IsLowSurrogate(str[i + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(str[i + 1]) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = 0xFFFD;
        }
        AppendCodePoint(out, c);
    }
    return out;
}

bool Utf8ToUtf16(std::string_view str, std::u16string& out) {
    out.clear();
    // Built apart and swapped in at the end, so a failure halfway leaves out empty.
    std::u16string result;
    result.reserve(str.size());
    size_t i = 0;
    while (i < str.size()) {
        uint8_t b = static_cast<uint8_t>(str[i]);
        uint32_t cp;
        size_t nMore;
        // Smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        uint32_t nMin;
        if (b < 0x80) {
            cp = b;
            nMore = 0;
            nMin = 0;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            nMore = 1;
            nMin = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            nMore = 2;
            nMin = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            nMore = 3;
            nMin = 0x10000;
        } else {
            // A continuation byte without a lead, or F8 and above.
            return false;
        }
        // Cannot wrap, since i is below the size. E2 82 alone wants 2 more bytes but has 1, so it
        // fails.
        if (nMore > str.size() - i - 1)
            return false;
        for (size_t k = 1; k <= nMore; ++k) {
            uint8_t c = static_cast<uint8_t>(str[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < nMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // Splits the value into two halves of ten bits: 0x1F600 leaves 0xF600, giving D83D and
            // DE00.
            result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(cp));
        }
        i += nMore + 1;
    }
    out.swap(result);
    return true;
}

} // namespace zipu
