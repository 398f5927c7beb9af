// UTF-8 <-> UTF-16 for texts crossing into the library and for entry names.
#pragma once

#include <string>
#include <string_view>

namespace zipu {

// Unpaired surrogates (possible in file names) become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view str);

// Strict: overlong forms, encoded surrogates, values above U+10FFFF and cut
// sequences make it fail, leaving out empty.
bool Utf8ToUtf16(std::string_view str, std::u16string& out);

} // namespace zipu
