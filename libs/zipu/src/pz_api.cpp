// The exported PZ_ functions: one set of settings for the whole process,
// texts copied in, no exception let out.
#include "zipu/zipu.h"

#include "utf8.h"
#include "win32_paths.h"
#include "zip_job.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace {

// The two mutexes let settings change while a packing runs. PZ_Add takes m_mutexRun first and
// m_mutexSettings inside it; the setters take only the latter.
struct CLibraryState {
    std::mutex m_mutexSettings;
    std::mutex m_mutexRun; // one packing at a time: the settings are process-wide
    zipu::CZipSettings m_settings;
};

CLibraryState& State() {
    // Built on the first call, and the language makes that safe when several threads arrive
    // together.
    static CLibraryState state;
    return state;
}

// Null, "" and text that is not UTF-8 all leave the setting empty, so that a
// later PZ_Add fails instead of writing somewhere unintended.
int SetPath(std::wstring zipu::CZipSettings::*pMember, const char* pszText) {
    try {
        std::u16string strWide;
        // Null counts as valid and clears the setting with PZ_OK, whereas malformed text clears it
        // with PZ_ERR_ARGUMENT.
        bool bValid = pszText == nullptr || zipu::Utf8ToUtf16(pszText, strWide);
        std::wstring strValue = bValid ? zipu::FromU16(strWide) : std::wstring();
        // Taken only after the conversion, so the lock covers just the assignment.
        std::lock_guard<std::mutex> lock(State().m_mutexSettings);
        State().m_settings.*pMember = std::move(strValue);
        return bValid ? PZ_OK : PZ_ERR_ARGUMENT;
    } catch (...) {
        // Unwinding has already released a lock taken in the try block, so locking again here
        // cannot deadlock.
        std::lock_guard<std::mutex> lock(State().m_mutexSettings);
        (State().m_settings.*pMember).clear();
        return PZ_ERR_ARGUMENT;
    }
}

// Runs fn with the settings locked. An exception from fn passes through, so a caller whose fn can
// throw must catch it.
template <class Fn> int Change(Fn fn) {
    std::lock_guard<std::mutex> lock(State().m_mutexSettings);
    fn(State().m_settings);
    return PZ_OK;
}

} // namespace

extern "C" {

ZIPU_API int PZ_SetZipFileName(const char* pszPath) {
    return SetPath(&zipu::CZipSettings::m_strZipFile, pszPath);
}

ZIPU_API int PZ_SetSourceDirectory(const char* pszPath) {
    return SetPath(&zipu::CZipSettings::m_strSourceDir, pszPath);
}

ZIPU_API int PZ_SetCompressionLevel(int nLevel) {
    // Any negative level selects 6, and 12 becomes 9.
    return Change([&](zipu::CZipSettings& s) { s.m_nLevel = nLevel < 0 ? 6 : std::min(nLevel, 9); });
}

ZIPU_API int PZ_SetRecurseSubDirectories(int bRecurse) {
    return Change([&](zipu::CZipSettings& s) { s.m_bRecurse = bRecurse != 0; });
}

ZIPU_API int PZ_SetIncludeDirectoryEntries(int bInclude) {
    return Change([&](zipu::CZipSettings& s) { s.m_bFolderEntries = bInclude != 0; });
}

ZIPU_API int PZ_SetStorePaths(int bStore) {
    return Change([&](zipu::CZipSettings& s) { s.m_bStorePaths = bStore != 0; });
}

// Adds to the list rather than replacing it, and repeated texts are kept. Null, empty or malformed
// text is refused and leaves the list as it was.
ZIPU_API int PZ_AddFilesToProcess(const char* pszSpec) {
    try {
        std::u16string strWide;
        if (pszSpec == nullptr || !zipu::Utf8ToUtf16(pszSpec, strWide) || strWide.empty())
            return PZ_ERR_ARGUMENT;
        std::wstring strSpec = zipu::FromU16(strWide);
        return Change([&](zipu::CZipSettings& s) { s.m_arrSpecs.push_back(std::move(strSpec)); });
    } catch (...) {
        return PZ_ERR_ARGUMENT;
    }
}

ZIPU_API int PZ_SetThreadCount(int nThreads) {
    // Zero or less is kept as 0, which makes RunZipJob choose the count from the hardware.
    return Change(
        [&](zipu::CZipSettings& s) { s.m_nThreads = nThreads > 0 ? static_cast<unsigned>(nThreads) : 0; });
}

ZIPU_API int PZ_SetChunkSize(int nBytes) {
    // Zero or less is kept as 0 and becomes kDefaultChunkSize in RunZipJob.
    return Change(
        [&](zipu::CZipSettings& s) { s.m_nChunkSize = nBytes > 0 ? static_cast<size_t>(nBytes) : 0; });
}

ZIPU_API int PZ_Add(void) {
    try {
        std::lock_guard<std::mutex> run(State().m_mutexRun);
        zipu::CZipSettings settings;
        {
            std::lock_guard<std::mutex> lock(State().m_mutexSettings);
            // Packing works on a copy, so setters called meanwhile do not wait and affect the next
            // run only. The list is emptied even if this run then fails.
            settings = State().m_settings;
            // The specifications serve one run; the other settings stay.
            State().m_settings.m_arrSpecs.clear();
        }
        return zipu::RunZipJob(settings);
    } catch (...) {
        return PZ_ERR_INTERNAL;
    }
}

} // extern "C"
