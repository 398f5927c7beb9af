#include "parallel_parts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace tessaline {

unsigned UsableCores() {
    // A process kept to some cores (by its starter or the user) would lose
    // more to threads taking turns on them than it gains from the parts.
#ifdef _WIN32
    DWORD_PTR nProcess = 0, nSystem = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &nProcess, &nSystem) && nProcess != 0)
        return unsigned(__builtin_popcountll(uint64_t(nProcess)));
#else
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// How long a thread that has run its part, or the caller waiting for the
// parts, watches for what comes next before it sleeps. A merge calls for
// parts dozens of times in a row, and waking a sleeping thread costs tens
// of microseconds (more in a virtual machine), each time.
const std::chrono::microseconds kWatchFor(200);

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Watches until ready() holds or the watch ends; whether it holds. With
// more threads than cores, a watching thread would hold up one that works:
// then it does not watch at all.
template <class Ready> bool Watch(bool bWatch, Ready&& ready) {
    if (!bWatch)
        return ready();
    const auto tEnd = std::chrono::steady_clock::now() + kWatchFor;
    for (unsigned n = 1;; ++n) {
        if (ready())
            return true;
        Relax();
        if (n % 64 == 0 && std::chrono::steady_clock::now() >= tEnd)
            return false;
    }
}

} // namespace

// Threads that wait for the parts of one call after another. Worker i runs
// part i of each call that has more than i parts. A call is published as
// one word, its number and its count of parts, so a worker that sits a
// call out reads nothing the next call writes.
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
        if (m_threads.size() >= nCount)
            return true;
        bool bStarted = true;
        try {
            while (m_threads.size() < nCount)
                m_threads.emplace_back(&CThreads::Work, this, unsigned(m_threads.size()) + 1);
        } catch (...) {
            bStarted = false;
        }
        m_bWatch.store(m_threads.size() < UsableCores(), std::memory_order_relaxed);
        return bStarted;
    }

    void Run(unsigned nParts, const std::function<void(unsigned)>& part) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pPart = &part;
            m_nRunning.store(nParts - 1, std::memory_order_relaxed);
            m_nCallCount += uint64_t(1) << kCountBits;
            m_call.store(m_nCallCount | nParts, std::memory_order_release);
        }
        m_wake.notify_all();
        part(0);
        const auto done = [&] { return m_nRunning.load(std::memory_order_acquire) == 0; };
        if (!Watch(m_bWatch.load(std::memory_order_relaxed), done)) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait(lock, done);
        }
    }

  private:
    static const int kCountBits = 16; // the parts of a call, below its number

    void Work(unsigned nIndex) {
        uint64_t nSeen = 0;
        for (;;) {
            const auto called = [&] { return m_call.load(std::memory_order_acquire) != nSeen; };
            if (!Watch(m_bWatch.load(std::memory_order_relaxed), called)) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_bStop || called(); });
                if (m_bStop)
                    return;
            }
            nSeen = m_call.load(std::memory_order_acquire);
            if (nIndex >= (nSeen & ((uint64_t(1) << kCountBits) - 1)))
                continue;
            (*m_pPart)(nIndex);
            if (m_nRunning.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                // The caller may sleep: it checks under the lock.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_done.notify_one();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(unsigned)>* m_pPart = nullptr;
    std::atomic<unsigned> m_nRunning{0}; // the call's parts not yet done on the threads
    std::atomic<uint64_t> m_call{0};     // the current call: its number, then its parts
    std::atomic<bool> m_bWatch{true};    // no more threads than cores
    uint64_t m_nCallCount = 0;           // the caller's own count, in the number's bits
    bool m_bStop = false;
};

namespace {

thread_local CPartThreadsScope* t_pScope = nullptr;
thread_local bool t_bInTurn = false;

} // namespace

CPartsInTurnScope::CPartsInTurnScope() : m_bOuter(t_bInTurn) {
    t_bInTurn = true;
}

CPartsInTurnScope::~CPartsInTurnScope() {
    t_bInTurn = m_bOuter;
}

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
    if (nParts <= 1 || t_bInTurn || !CPartThreadsScope::Run(nParts, run)) {
        std::vector<std::thread> threads;
        try {
            for (unsigned k = 1; k < nParts && !t_bInTurn; ++k)
                threads.emplace_back(run, k);
        } catch (...) {
            // Fewer threads than parts: the rest run here, below.
        }
        run(0);
        // The parts no thread took (none to be had, or parts in turn).
        for (unsigned k = unsigned(threads.size()) + 1; k < nParts; ++k)
            run(k);
        for (std::thread& thread : threads)
            thread.join();
    }
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace tessaline
