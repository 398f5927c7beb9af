// The parts of a path by the platform's rules: '\\' and '/' both separate,
// and a drive ("C:") not followed by a separator ends the folder part too.
// Plain text work, free of the platform, so the windows-free cores use it.
#pragma once

#include <string>

// Where the name of the path starts.
inline size_t NameStartOfPath(const std::wstring& strPath) {
    const size_t nSeparator = strPath.find_last_of(L"\\/");
    if (nSeparator != std::wstring::npos)
        return nSeparator + 1;
    return strPath.size() >= 2 && strPath[1] == L':' ? 2 : 0;
}

// The folder part with its closing separator ("C:\\a\\" of "C:\\a\\b.txt");
// empty for a bare name.
inline std::wstring FolderOfPath(const std::wstring& strPath) {
    return strPath.substr(0, NameStartOfPath(strPath));
}

// The name: what follows the folder part; empty when the path ends in a separator.
inline std::wstring NameOfPath(const std::wstring& strPath) {
    return strPath.substr(NameStartOfPath(strPath));
}

// The extension of the name, dot included (".txt"); empty when the name has no dot.
inline std::wstring ExtensionOfPath(const std::wstring& strPath) {
    const size_t nStart = NameStartOfPath(strPath);
    const size_t nDot = strPath.rfind(L'.');
    return nDot == std::wstring::npos || nDot < nStart ? std::wstring() : strPath.substr(nDot);
}

// The name without its extension ("b" of "C:\\a.d\\b.txt").
inline std::wstring StemOfPath(const std::wstring& strPath) {
    const std::wstring strName = NameOfPath(strPath);
    return strName.substr(0, strName.size() - ExtensionOfPath(strName).size());
}
