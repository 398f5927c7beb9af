/*
 * Runs one packing from a copy of the settings: check them, list the source folder, create the
 * archive, pack into it and close it. Each stage has its own error code. Everything that can fail
 * without touching the target comes before the file is created, and from then on a guard object
 * deletes it unless the job reaches the end.
 */
#include "zip_job.h"

#include "file_sink.h"
#include "file_source.h"
#include "folder_walker.h"
#include "pack_pipeline.h"
#include "win32_paths.h"
#include "zip_writer.h"
#include "zipu/zipu.h"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace zipu {
namespace {

// A request of 100 gives 64, and 0 asks for the hardware's count, which the standard library may
// report as 0 when unknown; that gives 1.
unsigned ThreadsFor(unsigned nAsked) {
    if (nAsked > 0)
        return std::min(nAsked, 64u);
    unsigned nHardware = std::thread::hardware_concurrency();
    return nHardware > 0 ? std::min(nHardware, 64u) : 1u;
}

// Closes and deletes a partly written archive on every way out but success,
// exceptions included: no partial archive may pass for a good one.
class CRemoveUnlessKept {
  public:
    CRemoveUnlessKept(CFileSink& sink, const std::wstring& strPath) : m_sink(sink), m_strPath(strPath) {}
    ~CRemoveUnlessKept() {
        if (m_bKeep)
            return;
        // Closed before deleting, since Windows does not remove a file while a handle to it is
        // open.
        m_sink.Close();
        ::DeleteFileW(m_strPath.c_str());
    }
    CRemoveUnlessKept(const CRemoveUnlessKept&) = delete;
    CRemoveUnlessKept& operator=(const CRemoveUnlessKept&) = delete;
    void Keep() { m_bKeep = true; }

  private:
    // Both are references, so the guard must be declared after the sink and the path, as RunZipJob
    // does.
    CFileSink& m_sink;
    const std::wstring& m_strPath;
    bool m_bKeep = false;
};

} // namespace

int RunZipJob(const CZipSettings& settings) {
    // Without a target or a source nothing may be written anywhere.
    if (settings.m_strZipFile.empty() || settings.m_strSourceDir.empty() || settings.m_arrSpecs.empty())
        return PZ_ERR_SETTINGS;
    std::wstring strZip, strSource;
    if (!MakeExtendedPath(settings.m_strZipFile, strZip))
        return PZ_ERR_SETTINGS;
    if (!MakeExtendedPath(settings.m_strSourceDir, strSource))
        return PZ_ERR_SOURCE;
    DWORD nAttributes = ::GetFileAttributesW(strSource.c_str());
    // The source must exist and be a folder; a plain file is refused.
    if (nAttributes == INVALID_FILE_ATTRIBUTES || !(nAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return PZ_ERR_SOURCE;

    CWalkOptions walk;
    walk.m_bRecurse = settings.m_bRecurse;
    walk.m_bFolderEntries = settings.m_bFolderEntries;
    walk.m_bStorePaths = settings.m_bStorePaths;
    walk.m_arrSpecs = settings.m_arrSpecs;
    // An archive left in the source folder by an earlier run would otherwise be listed as input.
    walk.m_strExclude = strZip;
    CWalkResult listed;
    if (!WalkFolder(strSource, walk, listed))
        return PZ_ERR_SOURCE;
    if (listed.m_arrEntries.empty())
        return PZ_ERR_NOTHING;

    CFileSink sink;
    // The guard does not exist yet, so a failed creation deletes nothing.
    if (!sink.Create(strZip))
        return PZ_ERR_CREATE;
    // From here on the archive is ours: whatever goes wrong, it goes again.
    CRemoveUnlessKept removal(sink, strZip);
    CPackOptions options;
    options.m_nLevel = settings.m_nLevel;
    options.m_nThreads = ThreadsFor(settings.m_nThreads);
    options.m_nChunkSize = settings.m_nChunkSize > 0 ? settings.m_nChunkSize : kDefaultChunkSize;
    // PackEntries opens files by entry index, so the paths must stay in step with m_arrEntries.
    CFileSource source(listed.m_arrPaths);
    CZipWriter writer(sink);
    // Closing counts as part of the job: if it fails, the archive is deleted although packing
    // succeeded.
    if (!PackEntries(listed.m_arrEntries, source, writer, options) || !sink.Close())
        return PZ_ERR_PACK;
    removal.Keep();
    return PZ_OK;
}

} // namespace zipu
