/*
 * Wraps the Win32 calls that resolve, compare and upper-case paths, and copies text between the
 * two UTF-16 string types. MakeExtendedPath reports failure with false, while FoldCase falls back
 * to its input.
 */
#include "win32_paths.h"

#include <windows.h>

#include <vector>

namespace zipu {

bool MakeExtendedPath(const std::wstring& strPath, std::wstring& strOut) {
    strOut.clear();
    if (strPath.empty())
        return false;
    // With no buffer the call returns the size needed, terminator included.
    DWORD nNeeded = ::GetFullPathNameW(strPath.c_str(), 0, nullptr, nullptr);
    if (nNeeded == 0)
        return false;
    std::vector<wchar_t> arrBuffer(nNeeded + 1);
    DWORD nLength =
        ::GetFullPathNameW(strPath.c_str(), static_cast<DWORD>(arrBuffer.size()), arrBuffer.data(), nullptr);
    // On success the length excludes the terminator. A value as large as the buffer means the path
    // no longer fits, as when the current directory changed between the calls.
    if (nLength == 0 || nLength >= arrBuffer.size())
        return false;
    std::wstring strFull(arrBuffer.data(), nLength);
    // Trailing separators would make "C:\dir\" and "C:\dir" differ.
    while (strFull.size() > 3 && (strFull.back() == L'\\' || strFull.back() == L'/'))
        strFull.pop_back();
    // A prefixed path stays as it is, \\server\share becomes \\?\UNC\server\share, and C:\dir
    // becomes \\?\C:\dir.
    if (strFull.compare(0, 4, L"\\\\?\\") == 0 || strFull.compare(0, 4, L"\\\\.\\") == 0)
        strOut = strFull;
    else if (strFull.compare(0, 2, L"\\\\") == 0)
        strOut = L"\\\\?\\UNC\\" + strFull.substr(2);
    else
        strOut = L"\\\\?\\" + strFull;
    return true;
}

bool SamePath(const std::wstring& strA, const std::wstring& strB) {
    // Ordinal comparison ignoring case, independent of the user's locale.
    return ::CompareStringOrdinal(strA.c_str(), static_cast<int>(strA.size()), strB.c_str(),
                                  static_cast<int>(strB.size()), TRUE) == CSTR_EQUAL;
}

std::wstring FoldCase(const std::wstring& str) {
    // The mapping call fails on a length of 0.
    if (str.empty())
        return str;
    std::wstring strOut(str);
    int nDone =
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, str.c_str(), static_cast<int>(str.size()),
                        &strOut[0], static_cast<int>(strOut.size()), nullptr, nullptr, 0);
    if (nDone != static_cast<int>(str.size()))
        return str;
    return strOut;
}

std::u16string ToU16(const std::wstring& str) {
    // Units are copied one by one, so unpaired surrogates pass through unchanged.
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows texts are UTF-16");
    return std::u16string(str.begin(), str.end());
}

std::wstring FromU16(const std::u16string& str) {
    return std::wstring(str.begin(), str.end());
}

} // namespace zipu
