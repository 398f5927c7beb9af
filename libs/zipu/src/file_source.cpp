/*
 * Opens files by entry index and hands each out as a reader that owns the handle, so the file
 * stays open as long as its reader lives. The size is taken at opening while reads run to the
 * actual end, so the two can differ if another process is writing. The path list is held by
 * reference and must outlive the source.
 */
#include "file_source.h"

#include "handles/unique_handle.h"

#include <windows.h>

namespace zipu {
namespace {

class CFileReader : public IEntryReader {
  public:
    explicit CFileReader(UniqueFile hFile) : m_hFile(std::move(hFile)) {}

    bool Read(uint8_t* pBuffer, size_t nWanted, size_t& nRead) override {
        // ReadFile's count is 32 bits wide; a request above 1 GiB is answered with a shorter read.
        DWORD nChunk = static_cast<DWORD>(nWanted > 0x40000000u ? 0x40000000u : nWanted);
        DWORD nDone = 0;
        if (!::ReadFile(m_hFile.get(), pBuffer, nChunk, &nDone, nullptr))
            return false;
        nRead = nDone;
        return true;
    }

  private:
    UniqueFile m_hFile;
};

} // namespace

std::unique_ptr<IEntryReader> CFileSource::Open(size_t nEntry, uint64_t& nSize) {
    nSize = 0;
    // WalkFolder records an empty path for a folder entry, which has no data to open.
    if (nEntry >= m_arrPaths.size() || m_arrPaths[nEntry].empty())
        return nullptr;
    // Others may keep the file open for writing (a log still in use).
    UniqueFile hFile(::CreateFileW(m_arrPaths[nEntry].c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!hFile)
        return nullptr;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(hFile.get(), &size) || size.QuadPart < 0)
        return nullptr;
    nSize = static_cast<uint64_t>(size.QuadPart);
    return std::make_unique<CFileReader>(std::move(hFile));
}

} // namespace zipu
