// Worker threads that compress pieces of entries. Each thread keeps its own
// deflate state; jobs are taken first in, first out.
#pragma once

#include "byte_buffer.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zipu {

struct CChunkJob {
    size_t m_nEntry = 0;
    bool m_bFirst = false;
    bool m_bLast = false;
    bool m_bStore = false;
    CByteBuffer m_bufInput; // the priming dictionary, then the piece itself
    size_t m_nDictionary = 0;
    size_t m_nDataSize = 0;

    CByteBuffer m_bufOutput; // the compressed (or stored) piece
    uint32_t m_nCrc = 0;     // CRC-32 of the piece alone
    bool m_bOk = false;
    bool m_bDone = false; // guarded by the pool's lock once submitted
};

// Does the work of one job on the calling thread; pCompressor may be null for
// stored jobs.
class CChunkCompressor;
void ProcessChunkJob(CChunkCompressor* pCompressor, CChunkJob& job);

class CChunkPool {
  public:
    // Throws std::system_error when a thread cannot be started (after
    // stopping the ones already running).
    CChunkPool(unsigned nThreads, int nLevel);
    // Abandons queued jobs and joins every thread.
    ~CChunkPool();
    CChunkPool(const CChunkPool&) = delete;
    CChunkPool& operator=(const CChunkPool&) = delete;

    void Submit(std::shared_ptr<CChunkJob> pJob);
    bool IsDone(const CChunkJob& job);
    void WaitFor(const CChunkJob& job);

  private:
    void WorkerMain();
    void Stop();

    const int m_nLevel;
    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::condition_variable m_cvDone;
    std::deque<std::shared_ptr<CChunkJob>> m_queJobs;
    bool m_bStop = false;
    std::vector<std::thread> m_arrThreads;
};

} // namespace zipu
