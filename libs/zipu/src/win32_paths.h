// Path helpers of the Win32 side: absolute extended-length paths (so deep
// folders work), case-insensitive comparison, and case folding for matching.
#pragma once

#include <string>

namespace zipu {

// Absolute form with the "\\?\" (or "\\?\UNC\") prefix; false when the path
// cannot be resolved.
bool MakeExtendedPath(const std::wstring& strPath, std::wstring& strOut);

bool SamePath(const std::wstring& strA, const std::wstring& strB);

// Upper case by the system's invariant rules, as file names compare.
std::wstring FoldCase(const std::wstring& str);

std::u16string ToU16(const std::wstring& str);
std::wstring FromU16(const std::u16string& str);

} // namespace zipu
