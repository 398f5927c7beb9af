/*
 * Provides the file system steps of building a report: code page conversion, backup rotation,
 * unique names, and creating and deleting folder trees. The folder functions first pass their path
 * through Canonicalize, so they work in buffers of MAX_PATH characters and give up on longer
 * paths. Failures come back as an empty optional or FALSE, except in DeleteTree, which carries on
 * with the next entry.
 */
#include "report/file_utils.h"

#include "handles/unique_handle.h"
#include "paths/system_paths.h"

#include <objbase.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Resolves "." and ".." within the platform's fixed path buffer; false for a
// path that does not fit it.
bool Canonicalize(const std::wstring& strPath, wchar_t (&szOut)[MAX_PATH]) {
    if (strPath.empty() || strPath.size() >= MAX_PATH)
        return false;
    return PathCanonicalizeW(szOut, strPath.c_str()) != FALSE;
}

} // namespace

std::optional<std::string> ToMultiByte(const std::wstring& strText, unsigned int nCodePage) {
    // WideCharToMultiByte rejects a length of 0, which would look like a failed conversion.
    if (strText.empty())
        return std::string();
    // Strict for UTF-8: a replacement character would name another file.
    const DWORD dwFlags = nCodePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0;
    const int nLength = static_cast<int>(strText.size());
    const int nSize =
        WideCharToMultiByte(nCodePage, dwFlags, strText.data(), nLength, nullptr, 0, nullptr, nullptr);
    if (nSize <= 0)
        return std::nullopt;
    std::string strOut(static_cast<size_t>(nSize), '\0');
    // The second call must produce exactly the size measured by the first; the length is passed
    // explicitly, so neither size counts a terminator.
    if (WideCharToMultiByte(nCodePage, dwFlags, strText.data(), nLength, &strOut[0], nSize, nullptr,
                            nullptr) != nSize)
        return std::nullopt;
    return strOut;
}

BOOL RotateBackups(const std::wstring& strPath) {
    if (strPath.empty())
        return FALSE;
    if (!FileExists(strPath))
        return TRUE;

    auto generation = [&strPath](int n) {
        if (n == 0)
            return strPath;
        wchar_t szSuffix[16];
        swprintf(szSuffix, 16, L".%03d", n);
        return strPath + szSuffix;
    };

    BOOL bResult = TRUE;
    // Oldest first, so that each file is copied on before its name is overwritten: .002 to .003,
    // .001 to .002, then the file itself to .001. The loop stops at the first failed copy, since
    // going on would overwrite the generation that could not be moved up.
    for (int n = 2; n >= 0 && bResult; --n) {
        const std::wstring strSource = generation(n);
        if (FileExists(strSource))
            bResult = CopyFileW(strSource.c_str(), generation(n + 1).c_str(), FALSE);
    }
    DeleteFileW(strPath.c_str());
    return bResult;
}

std::wstring MakeRandomLetters() {
    srand(static_cast<unsigned>(_time64(nullptr)));
    std::wstring strName;
    // Ends because 26 letters exceed the 16 needed; a repeated letter is drawn again.
    while (strName.size() < 16) {
        const wchar_t ch = static_cast<wchar_t>(L'A' + rand() % 26);
        if (strName.find(ch) == std::wstring::npos)
            strName += ch;
    }
    // Fisher-Yates, driven by the same generator.
    for (size_t i = strName.size() - 1; i > 0; --i) {
        const size_t j = static_cast<size_t>(rand()) % (i + 1);
        std::swap(strName[i], strName[j]);
    }
    return strName;
}

std::wstring MakeUniqueName() {
    GUID guid;
    LPOLESTR pszGuid = nullptr;
    if (SUCCEEDED(CoCreateGuid(&guid)) && SUCCEEDED(StringFromIID(guid, &pszGuid)) && pszGuid) {
        std::wstring strName;
        // The text has 38 characters; dropping two braces and four hyphens leaves 32.
        for (const wchar_t* p = pszGuid; *p; ++p) {
            if (*p != L'-' && *p != L'{' && *p != L'}')
                strName += *p;
        }
        CoTaskMemFree(pszGuid);
        return strName;
    }
    return MakeRandomLetters();
}

BOOL CreateDirectoryTree(const std::wstring& strPath) {
    wchar_t szFull[MAX_PATH];
    if (!Canonicalize(strPath, szFull))
        return FALSE;
    std::wstring strFull = szFull;
    if (strFull.empty())
        return FALSE;
    // The closing backslash lets the loop below find the last component like the others.
    if (strFull.back() != L'\\') {
        if (strFull.size() + 1 >= MAX_PATH)
            return FALSE;
        strFull += L'\\';
    }
    if (IsDirectory(strFull))
        return TRUE;

    wchar_t szRoot[MAX_PATH];
    wcscpy_s(szRoot, strFull.c_str());
    std::wstring strCurrent;
    if (PathStripToRootW(szRoot))
        strCurrent = szRoot;
    else // a relative path starts with its first component
        strCurrent = strFull.substr(0, strFull.find(L'\\'));

    while (!strCurrent.empty()) {
        // A folder made meanwhile by someone else still counts as made.
        if (!IsDirectory(strCurrent) && !CreateDirectoryW(strCurrent.c_str(), nullptr) &&
            !IsDirectory(strCurrent))
            return FALSE;
        // For "C:\a\b\" the steps are "C:\", "C:\a" and "C:\a\b". The search starts one past the
        // current end to skip the backslash that follows a component, and finding none ends the
        // loop.
        const size_t nNext = strFull.find(L'\\', strCurrent.size() + 1);
        strCurrent = nNext == std::wstring::npos ? std::wstring() : strFull.substr(0, nNext);
    }
    return TRUE;
}

void DeleteTree(const std::wstring& strPath, const std::wstring& strPattern, BOOL bRecurse,
                BOOL bRemoveEmptyFolder) {
    wchar_t szBase[MAX_PATH];
    if (!Canonicalize(strPath, szBase))
        return;
    const bool bFolder = IsDirectory(szBase);

    // Entries are named relative to the folder searched: base itself, or the
    // folder part of a file or wildcard path.
    wchar_t szFolder[MAX_PATH];
    // For "C:\t\*.log" this leaves "C:\t", because the find data holds bare names without a
    // folder.
    wcscpy_s(szFolder, szBase);
    if (!bFolder)
        PathRemoveFileSpecW(szFolder);

    // A folder is listed whole: subfolders are entered whatever their names,
    // and files are chosen by matching the pattern against their full paths.
    wchar_t szSpec[MAX_PATH];
    if (bFolder) {
        if (!PathCombineW(szSpec, szBase, L"*"))
            return;
    } else {
        wcscpy_s(szSpec, szBase);
    }

    WIN32_FIND_DATAW findData;
    UniqueFind hFind(FindFirstFileW(szSpec, &findData));
    if (!hFind)
        return;
    do {
        const wchar_t* pszName = findData.cFileName;
        if (wcscmp(pszName, L".") == 0 || wcscmp(pszName, L"..") == 0)
            continue;
        wchar_t szEntry[MAX_PATH];
        if (!PathCombineW(szEntry, szFolder, pszName))
            continue;
        const DWORD dwAttributes = GetFileAttributesW(szEntry);
        if (dwAttributes != INVALID_FILE_ATTRIBUTES) {
            // DeleteFileW refuses a read-only file, so the bit is cleared first. Read-only plus
            // archive, 0x21, becomes 0x20; read-only alone becomes 0, and FILE_ATTRIBUTE_NORMAL
            // stands for no attributes.
            DWORD dwCleared =
                dwAttributes &
                ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
            if (dwCleared != dwAttributes)
                SetFileAttributesW(szEntry, dwCleared ? dwCleared : FILE_ATTRIBUTE_NORMAL);
        }
        const bool bDirectory = (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool bLink = (findData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (bRecurse && bDirectory) {
            // A linked folder is removed as a link; what it points to is not ours.
            if (bLink) {
                if (bRemoveEmptyFolder)
                    RemoveDirectoryW(szEntry);
            } else {
                // The subfolder gets the same pattern and flags and, if asked, removes itself once
                // empty, before this folder is checked after the loop.
                DeleteTree(szEntry, strPattern, bRecurse, bRemoveEmptyFolder);
            }
        } else if (PathMatchSpecW(szEntry, strPattern.c_str())) {
            DeleteFileW(szEntry);
        }
    } while (FindNextFileW(hFind.get(), &findData));

    // Files the pattern spared keep the folder from being empty, so it stays.
    if (bRemoveEmptyFolder && bFolder && PathIsDirectoryEmptyW(szBase))
        RemoveDirectoryW(szBase);
}
