/*
 * Wraps Win32 and C file calls for the zip tests and reports failure through return values, not
 * exceptions. A temporary folder object creates a unique directory and, when destroyed, hands it
 * to the recursive removal, which walks the tree by means of the folder listing. Text is written
 * through the byte writer, so line ends reach the disk unchanged. Thread counting and UTF-8
 * conversion stand apart and share no state with the rest.
 */
#include "test_support.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>

int CountProcessThreads() {
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // check in the loop.
    HANDLE hSnap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 te;
    // Thread32First fails unless dwSize is set beforehand.
    te.dwSize = sizeof te;
    int nCount = 0;
    DWORD nPid = ::GetCurrentProcessId();
    for (BOOL b = ::Thread32First(hSnap, &te); b; b = ::Thread32Next(hSnap, &te))
        if (te.th32OwnerProcessID == nPid)
            ++nCount;
    ::CloseHandle(hSnap);
    return nCount;
}

// Tries names with a rising counter until one can be created. After the attempt with i = 1001 it
// gives up and leaves m_strPath empty.
CTempFolder::CTempFolder(const std::wstring& strTag) {
    wchar_t szTemp[MAX_PATH + 1];
    DWORD n = ::GetTempPathW(MAX_PATH + 1, szTemp);
    // GetTempPathW returns a path that ends in a backslash, so none is added before the name.
    std::wstring strBase(szTemp, n);
    for (unsigned i = 0;; ++i) {
        std::wstring strTry = strBase + L"zipu_" + strTag + L"_" + std::to_wstring(::GetCurrentProcessId()) +
                              L"_" + std::to_wstring(::GetTickCount()) + L"_" + std::to_wstring(i);
        if (::CreateDirectoryW(strTry.c_str(), nullptr)) {
            m_strPath = strTry;
            return;
        }
        if (i > 1000)
            return;
    }
}

CTempFolder::~CTempFolder() {
    // The check matters: with an empty path, RemoveTree would list "\*", the root of the current
    // drive, and start deleting there.
    if (!m_strPath.empty())
        RemoveTree(m_strPath);
}

bool WriteBytes(const std::wstring& strPath, const std::vector<uint8_t>& arrBytes) {
    HANDLE h = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD nDone = 0;
    // An empty file is complete once created, so no write is needed. Otherwise a short write
    // counts as failure.
    bool bOk = arrBytes.empty() ||
               (::WriteFile(h, arrBytes.data(), static_cast<DWORD>(arrBytes.size()), &nDone, nullptr) &&
                nDone == arrBytes.size());
    ::CloseHandle(h);
    return bOk;
}

bool WriteText(const std::wstring& strPath, const std::string& strText) {
    return WriteBytes(strPath, std::vector<uint8_t>(strText.begin(), strText.end()));
}

bool MakeFolder(const std::wstring& strPath) {
    return ::CreateDirectoryW(strPath.c_str(), nullptr) != FALSE;
}

bool PathExists(const std::wstring& strPath) {
    return ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Returns an empty list for a folder that cannot be listed as well as for an empty one. Sorting
// removes the dependence on the file system's own order.
std::vector<std::wstring> ListFolder(const std::wstring& strPath) {
    std::vector<std::wstring> arr;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((strPath + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return arr;
    do {
        std::wstring strName(fd.cFileName);
        if (strName != L"." && strName != L"..")
            arr.push_back(strName);
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    std::sort(arr.begin(), arr.end());
    return arr;
}

void RemoveTree(const std::wstring& strPath) {
    for (const std::wstring& strName : ListFolder(strPath)) {
        std::wstring strChild = strPath + L"\\" + strName;
        // Read before the attributes are reset; the reset clears the read-only flag, which would
        // block deletion.
        DWORD nAttributes = ::GetFileAttributesW(strChild.c_str());
        ::SetFileAttributesW(strChild.c_str(), FILE_ATTRIBUTE_NORMAL);
        // INVALID_FILE_ATTRIBUTES has all bits set and would pass for a directory, so it is ruled
        // out first.
        if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY))
            RemoveTree(strChild);
        else
            ::DeleteFileW(strChild.c_str());
    }
    ::RemoveDirectoryW(strPath.c_str());
}

std::string ToUtf8(const std::wstring& str) {
    if (str.empty())
        return std::string();
    // The first call only measures. As the length is passed explicitly, no terminator is counted
    // in n.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), static_cast<int>(str.size()), nullptr, 0, nullptr,
                                  nullptr);
    std::string out(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), static_cast<int>(str.size()), &out[0], n, nullptr,
                          nullptr);
    return out;
}

bool ReadWholeFile(const std::wstring& strPath, std::vector<uint8_t>& arrBytes) {
    arrBytes.clear();
    FILE* f = _wfopen(strPath.c_str(), L"rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t n;
    // fread returns 0 both at the end and on an error; ferror tells them apart afterwards.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        arrBytes.insert(arrBytes.end(), buf, buf + n);
    bool bOk = !ferror(f);
    fclose(f);
    return bOk;
}
