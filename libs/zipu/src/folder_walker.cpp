/*
 * Walks a folder tree depth first and fills two parallel lists, the planned entries and their disk
 * paths. Each folder taken from the stack is listed and sorted, its files are tested against the
 * patterns, and its subfolders are pushed for later. Names are kept in two forms: the folded one
 * for matching and sorting, the original for entry names and paths. A folder that cannot be listed
 * fails the whole walk and may leave a partial result.
 */
#include "folder_walker.h"

#include "dos_time.h"
#include "file_spec.h"
#include "handles/unique_handle.h"
#include "utf8.h"
#include "win32_paths.h"

#include <windows.h>

#include <algorithm>

namespace zipu {
namespace {

// Other attribute bits, such as compressed or reparse point, are masked out of the entry.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;

struct CListed {
    std::wstring m_strName;
    std::wstring m_strFolded;
    DWORD m_nAttributes = 0;
    FILETIME m_ftWrite{};
};

struct CPendingFolder {
    std::wstring m_strPath;     // extended path
    std::wstring m_strRelative; // '/'-separated, empty for the root
    CListed m_listed;           // how the parent listed it; unused for the root
};

CDosDateTime DosTimeOf(const FILETIME& ftWrite) {
    SYSTEMTIME stUtc, stLocal;
    if (!::FileTimeToSystemTime(&ftWrite, &stUtc) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &stUtc, &stLocal))
        return CDosDateTime{};
    CCalendarTime time;
    time.m_nYear = stLocal.wYear;
    time.m_nMonth = stLocal.wMonth;
    time.m_nDay = stLocal.wDay;
    time.m_nHour = stLocal.wHour;
    time.m_nMinute = stLocal.wMinute;
    time.m_nSecond = stLocal.wSecond;
    return ToDosDateTime(time);
}

bool ListFolder(const std::wstring& strFolder, std::vector<CListed>& arrFiles,
                std::vector<CListed>& arrFolders) {
    WIN32_FIND_DATAW fd;
    std::wstring strPattern = strFolder + L"\\*";
    UniqueFind hFind(::FindFirstFileExW(strPattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                        nullptr, FIND_FIRST_EX_LARGE_FETCH));
    // No match at all is an empty folder, not an error: a drive's root, for instance, has no "."
    // or ".." to find.
    if (!hFind)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        std::wstring strName(fd.cFileName);
        if (strName == L"." || strName == L"..")
            continue;
        CListed listed;
        listed.m_strFolded = FoldCase(strName);
        listed.m_strName = std::move(strName);
        listed.m_nAttributes = fd.dwFileAttributes;
        listed.m_ftWrite = fd.ftLastWriteTime;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            arrFolders.push_back(std::move(listed));
        else
            arrFiles.push_back(std::move(listed));
    } while (::FindNextFileW(hFind.get(), &fd));
    // FindNextFileW returns false both at the end and on an error; only the last error tells them
    // apart, so it is read before any other call can change it.
    if (::GetLastError() != ERROR_NO_MORE_FILES)
        return false;
    // The file system's own order differs between systems; the archive should not.
    auto byName = [](const CListed& a, const CListed& b) {
        // The original name breaks ties, giving a fixed order to names that differ only in case,
        // which a case-sensitive folder can hold.
        return a.m_strFolded != b.m_strFolded ? a.m_strFolded < b.m_strFolded : a.m_strName < b.m_strName;
    };
    std::sort(arrFiles.begin(), arrFiles.end(), byName);
    std::sort(arrFolders.begin(), arrFolders.end(), byName);
    return true;
}

bool Selected(const std::vector<std::u16string>& arrSpecs, const std::u16string& strFoldedName,
              const std::u16string& strFoldedRelative) {
    // The first match decides, so a file that fits several patterns is still listed once. An empty
    // pattern list selects nothing.
    for (const std::u16string& spec : arrSpecs)
        if (MatchesFileSpec(spec, SpecHasFolder(spec) ? strFoldedRelative : strFoldedName))
            return true;
    return false;
}

// The caller supplies the full entry name, including the final "/" of a folder.
CPlannedEntry MakeEntry(const std::wstring& strName, const CListed& listed) {
    CPlannedEntry entry;
    entry.m_strName = Utf16ToUtf8(ToU16(strName));
    entry.m_bFolder = (listed.m_nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CDosDateTime dos = DosTimeOf(listed.m_ftWrite);
    entry.m_nDosDate = dos.m_nDate;
    entry.m_nDosTime = dos.m_nTime;
    entry.m_nExternalAttributes = listed.m_nAttributes & kKeptAttributes;
    return entry;
}

} // namespace

bool WalkFolder(const std::wstring& strRoot, const CWalkOptions& options, CWalkResult& result) {
    result = CWalkResult{};
    std::vector<std::u16string> arrSpecs;
    // Patterns are folded once here with the same FoldCase as the names, because MatchesFileSpec
    // itself folds only a-z.
    for (const std::wstring& strSpec : options.m_arrSpecs)
        arrSpecs.push_back(ToU16(FoldCase(strSpec)));
    const bool bFolderEntries = options.m_bRecurse && options.m_bFolderEntries && options.m_bStorePaths;

    // An explicit stack: folder depth is limited only by the path length.
    std::vector<CPendingFolder> arrStack{CPendingFolder{strRoot, std::wstring(), CListed{}}};
    while (!arrStack.empty()) {
        // Moved out before popping, since the pushes below may reallocate the stack.
        CPendingFolder folder = std::move(arrStack.back());
        arrStack.pop_back();

        std::vector<CListed> arrFiles, arrFolders;
        if (!ListFolder(folder.m_strPath, arrFiles, arrFolders))
            return false;
        const std::wstring strPrefix =
            folder.m_strRelative.empty() ? std::wstring() : folder.m_strRelative + L"/";
        const std::wstring strFoldedPrefix = FoldCase(strPrefix);
        // The root gets no entry, having no relative name. A folder is matched without a trailing
        // "/": "docs" fits "*" or "d*" but not "*.txt".
        if (bFolderEntries && !folder.m_strRelative.empty() &&
            Selected(arrSpecs, ToU16(folder.m_listed.m_strFolded), ToU16(FoldCase(folder.m_strRelative)))) {
            // Right before the folder's content.
            result.m_arrEntries.push_back(MakeEntry(strPrefix, folder.m_listed));
            // The empty path keeps both lists aligned by index.
            result.m_arrPaths.emplace_back();
        }

        for (const CListed& file : arrFiles) {
            std::wstring strPath = folder.m_strPath + L"\\" + file.m_strName;
            // This one path is left out even when a pattern selects it.
            if (!options.m_strExclude.empty() && SamePath(strPath, options.m_strExclude))
                continue;
            // Patterns with a separator see the relative path even when m_bStorePaths is off; that
            // option changes only the entry's name.
            if (!Selected(arrSpecs, ToU16(file.m_strFolded), ToU16(strFoldedPrefix + file.m_strFolded)))
                continue;
            // For "c.txt" in "a/b" the name is "a/b/c.txt" with stored paths, else "c.txt".
            result.m_arrEntries.push_back(
                MakeEntry(options.m_bStorePaths ? strPrefix + file.m_strName : file.m_strName, file));
            result.m_arrPaths.push_back(std::move(strPath));
        }
        if (!options.m_bRecurse)
            continue;
        // Pushed in reverse so that the first subfolder is walked first.
        for (auto it = arrFolders.rbegin(); it != arrFolders.rend(); ++it) {
            if (it->m_nAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                continue; // a link could lead back up the tree
            // Subfolders are pushed whether or not they match a pattern, since files inside may:
            // "*.txt" still finds "docs/a.txt". The listing goes along for the folder's own entry.
            arrStack.push_back(
                CPendingFolder{folder.m_strPath + L"\\" + it->m_strName, strPrefix + it->m_strName, *it});
        }
    }
    return true;
}

} // namespace zipu
