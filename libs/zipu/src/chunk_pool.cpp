/*
 * Runs jobs on a fixed set of threads. Submit queues a shared job and wakes a worker, which
 * processes it without the lock and then sets m_bDone under the lock. Seeing that flag through
 * IsDone or WaitFor is what makes the job's results readable, so a submitter leaves the job alone
 * until then. One mutex guards the queue, the stop flag and the done flags.
 */
#include "chunk_pool.h"

#include "chunk_compressor.h"

#include <zlib.h>

#include <utility>

namespace zipu {

void ProcessChunkJob(CChunkCompressor* pCompressor, CChunkJob& job) {
    job.m_bOk = false;
    // An exception that escaped a worker's thread function would end the process, so it becomes a
    // failed job.
    try {
        job.m_nCrc =
            static_cast<uint32_t>(crc32_z(0, job.m_bufInput.Data() + job.m_nDictionary, job.m_nDataSize));
        if (job.m_bStore) {
            // Stored pieces are never primed, so the input becomes the output.
            if (job.m_nDictionary != 0)
                return;
            // Swapping hands the piece over without copying it.
            job.m_bufInput.Swap(job.m_bufOutput);
            job.m_bOk = true;
        } else {
            job.m_bOk = pCompressor && pCompressor->Compress(job.m_bufInput.Data(), job.m_nDictionary,
                                                             job.m_bufInput.Data() + job.m_nDictionary,
                                                             job.m_nDataSize, job.m_bLast, job.m_bufOutput);
        }
    } catch (...) {
        job.m_bOk = false;
    }
}

CChunkPool::CChunkPool(unsigned nThreads, int nLevel) : m_nLevel(nLevel) {
    try {
        for (unsigned i = 0; i < nThreads; ++i)
            m_arrThreads.emplace_back(&CChunkPool::WorkerMain, this);
    } catch (...) {
        // The destructor does not run when the constructor throws, and destroying a joinable
        // std::thread terminates the process.
        Stop();
        throw;
    }
}

CChunkPool::~CChunkPool() {
    Stop();
}

void CChunkPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        // Jobs dropped here never become done, so nobody may still be waiting for one. A job
        // already taken is finished before its thread is joined.
        m_queJobs.clear();
    }
    m_cvWork.notify_all();
    for (std::thread& thread : m_arrThreads)
        if (thread.joinable())
            thread.join();
    m_arrThreads.clear();
}

void CChunkPool::Submit(std::shared_ptr<CChunkJob> pJob) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pJob->m_bDone = false;
        m_queJobs.push_back(std::move(pJob));
    }
    m_cvWork.notify_one();
}

bool CChunkPool::IsDone(const CChunkJob& job) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return job.m_bDone;
}

void CChunkPool::WaitFor(const CChunkJob& job) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cvDone.wait(lock, [&] { return job.m_bDone; });
}

void CChunkPool::WorkerMain() {
    // Level 0 stores everything and needs no deflate state.
    std::unique_ptr<CChunkCompressor> pCompressor;
    if (m_nLevel > 0)
        pCompressor.reset(new (std::nothrow) CChunkCompressor(m_nLevel));
    // With a null pointer the thread still serves its jobs: stored ones succeed, others are marked
    // failed.
    CChunkCompressor* pReady = (pCompressor && pCompressor->IsReady()) ? pCompressor.get() : nullptr;

    for (;;) {
        std::shared_ptr<CChunkJob> pJob;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cvWork.wait(lock, [&] { return m_bStop || !m_queJobs.empty(); });
            if (m_bStop)
                return;
            pJob = std::move(m_queJobs.front());
            m_queJobs.pop_front();
        }
        ProcessChunkJob(pReady, *pJob);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pJob->m_bDone = true;
        }
        // Waiters may be waiting for different jobs, so all of them must recheck.
        m_cvDone.notify_all();
    }
}

} // namespace zipu
