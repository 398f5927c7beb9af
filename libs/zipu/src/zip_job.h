// One run of PZ_Add: checks the settings, walks the source folder, writes
// the archive and removes it again when anything failed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zipu {

struct CZipSettings {
    std::wstring m_strZipFile;   // empty = not set
    std::wstring m_strSourceDir; // empty = not set
    int m_nLevel = 6;
    bool m_bRecurse = false;
    bool m_bFolderEntries = false;
    bool m_bStorePaths = true;
    std::vector<std::wstring> m_arrSpecs;
    unsigned m_nThreads = 0; // 0 = one per hardware thread
    size_t m_nChunkSize = 0; // 0 = default
};

// Returns PZ_OK or a PZ_ERR_ code of zipu.h.
int RunZipJob(const CZipSettings& settings);

} // namespace zipu
