// Lists what a packing takes from the source folder, in archive order: the
// files of a folder sorted by name, then each subfolder (its own entry first
// when asked for) with everything below it. The specifications select files
// and folder entries alike; recursion enters every subfolder regardless.
#pragma once

#include "entry_source.h"

#include <string>
#include <vector>

namespace zipu {

struct CWalkOptions {
    bool m_bRecurse = false;
    bool m_bFolderEntries = false; // needs recursion and stored paths
    bool m_bStorePaths = true;
    std::vector<std::wstring> m_arrSpecs;
    std::wstring m_strExclude; // extended path of the archive itself, never packed
};

struct CWalkResult {
    std::vector<CPlannedEntry> m_arrEntries;
    std::vector<std::wstring> m_arrPaths; // extended path of each entry; empty for folders
};

// strRoot is an extended path (MakeExtendedPath). False when a folder cannot
// be listed; folders that are reparse points are not entered.
bool WalkFolder(const std::wstring& strRoot, const CWalkOptions& options, CWalkResult& result);

} // namespace zipu
