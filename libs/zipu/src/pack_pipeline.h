// Packs planned entries into a zip writer: the calling thread reads pieces in
// entry order and writes results in that same order, while a pool of threads
// compresses them. The archive is the same whatever the thread count.
#pragma once

#include "entry_source.h"
#include "zip_writer.h"

#include <cstddef>
#include <vector>

namespace zipu {

constexpr size_t kDefaultChunkSize = size_t(1) << 20;
constexpr size_t kMinChunkSize = size_t(1) << 10;
constexpr size_t kMaxChunkSize = size_t(1) << 30;
// Pieces read but not yet written, per worker thread: enough to keep every
// worker busy while the oldest piece waits to be written.
constexpr size_t kChunksPerThread = 3;

struct CPackOptions {
    int m_nLevel = 9;        // 0 stores
    unsigned m_nThreads = 1; // worker threads, at least 1
    size_t m_nChunkSize = kDefaultChunkSize;
};

// False when any open, read, allocation, compression or write failed; every
// worker thread has ended by the time it returns. The writer is finished on success.
bool PackEntries(const std::vector<CPlannedEntry>& arrEntries, IEntrySource& source, CZipWriter& writer,
                 const CPackOptions& options);

} // namespace zipu
