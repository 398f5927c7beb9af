/*
 * Wraps the platform's path and attribute queries, turning their failures into an empty string or
 * false.
 */
#include "paths/system_paths.h"

#include "paths/path_parts.h"

#include <vector>

std::wstring ModulePath(HMODULE hModule) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD nLength = ::GetModuleFileNameW(hModule, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (nLength == 0)
            return std::wstring();
        // A full buffer may hold a cut path: try again with more room.
        if (nLength < buffer.size())
            return std::wstring(buffer.data(), nLength);
        // A path of 300 characters fills the first 260, so the second round, with 520, returns it
        // whole.
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring ProgramFolder() {
    return FolderOfPath(ModulePath());
}

std::wstring TempFolderPath() {
    wchar_t szTemp[MAX_PATH + 1] = {};
    const DWORD nLength = ::GetTempPathW(MAX_PATH + 1, szTemp);
    // A buffer that is too small makes the call answer the size it needs, which the upper bound
    // rejects.
    return nLength > 0 && nLength < MAX_PATH ? std::wstring(szTemp, nLength) : std::wstring();
}

bool FileExists(const std::wstring& strPath) {
    // Any failure of the query counts as not found.
    return ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::wstring& strPath) {
    const DWORD dwAttributes = ::GetFileAttributesW(strPath.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
