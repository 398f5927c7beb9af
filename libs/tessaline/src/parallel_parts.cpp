#include "parallel_parts.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaline {

// Threads that wait for the parts of one call after another. Worker i runs
// part i of each call that has more than i parts.
class CPartThreadsScope::CThreads {
  public:
    ~CThreads() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // Starts threads until there are nCount; false when no more can start.
    bool Reserve(size_t nCount) {
        try {
            while (m_threads.size() < nCount)
                m_threads.emplace_back(&CThreads::Work, this, unsigned(m_threads.size()) + 1);
        } catch (...) {
            return false;
        }
        return true;
    }

    void Run(unsigned nParts, const std::function<void(unsigned)>& part) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pPart = &part;
            m_nParts = nParts;
            m_nRunning = nParts - 1;
            ++m_nCall;
        }
        m_wake.notify_all();
        part(0);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return m_nRunning == 0; });
    }

  private:
    void Work(unsigned nIndex) {
        uint64_t nSeen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_bStop || m_nCall != nSeen; });
            if (m_bStop)
                return;
            nSeen = m_nCall;
            if (nIndex >= m_nParts)
                continue;
            const std::function<void(unsigned)>& part = *m_pPart;
            lock.unlock();
            part(nIndex);
            lock.lock();
            if (--m_nRunning == 0)
                m_done.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(unsigned)>* m_pPart = nullptr;
    unsigned m_nParts = 0;   // of the current call
    unsigned m_nRunning = 0; // its parts not yet done on the threads
    uint64_t m_nCall = 0;    // calls so far: each worker sees each call once
    bool m_bStop = false;
};

namespace {

thread_local CPartThreadsScope* t_pScope = nullptr;

} // namespace

CPartThreadsScope::CPartThreadsScope() : m_pOuter(t_pScope) {
    t_pScope = this;
}

CPartThreadsScope::~CPartThreadsScope() {
    t_pScope = m_pOuter;
}

bool CPartThreadsScope::Run(unsigned nParts, const std::function<void(unsigned)>& part) {
    CPartThreadsScope* pScope = t_pScope;
    // A part that runs parts of its own (on this thread, part 0) starts
    // threads for them.
    if (!pScope || pScope->m_bBusy)
        return false;
    try {
        if (!pScope->m_pThreads)
            pScope->m_pThreads.reset(new CThreads);
    } catch (...) {
        return false;
    }
    if (!pScope->m_pThreads->Reserve(nParts - 1))
        return false;
    pScope->m_bBusy = true;
    pScope->m_pThreads->Run(nParts, part);
    pScope->m_bBusy = false;
    return true;
}

void RunParts(unsigned nParts, const std::function<void(unsigned)>& part) {
    std::vector<std::exception_ptr> errors(nParts);
    const std::function<void(unsigned)> run = [&](unsigned k) {
        try {
            part(k);
        } catch (...) {
            errors[k] = std::current_exception();
        }
    };
    if (nParts <= 1 || !CPartThreadsScope::Run(nParts, run)) {
        std::vector<std::thread> threads;
        try {
            for (unsigned k = 1; k < nParts; ++k)
                threads.emplace_back(run, k);
        } catch (...) {
            // No thread to be had: the parts not started run here.
            for (unsigned k = unsigned(threads.size()) + 1; k < nParts; ++k)
                run(k);
        }
        run(0);
        for (std::thread& thread : threads)
            thread.join();
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace tessaline
