// Work split into a fixed number of parts run side by side: part 0 on the
// calling thread, the others on threads of their own. The split never
// depends on timing, so whatever the parts write comes out the same for
// every thread count when the caller joins the parts in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tessaline {

// Parts for a task of nItems: one below nMinItems or on one core, else one
// per core, at most 8.
inline unsigned PartsFor(size_t nItems, size_t nMinItems) {
    if (nItems < nMinItems)
        return 1;
    const unsigned nCores = std::thread::hardware_concurrency();
    return nCores < 1 ? 1 : (nCores > 8 ? 8 : nCores);
}

// Calls part(k) for k in [0, nParts) and waits for all; rethrows the first
// part's exception (by part number) after every part has ended.
void RunParts(unsigned nParts, const std::function<void(unsigned)>& part);

// While a scope lives on a thread, RunParts called there hands the parts to
// threads that wait for work from one call to the next, instead of starting
// threads for every call: a merge runs a dozen steps in parts, and starting
// and joining a thread costs about a millisecond under Wine. The threads
// start when a call first needs them and end with the scope.
class CPartThreadsScope {
  public:
    CPartThreadsScope();
    ~CPartThreadsScope();
    CPartThreadsScope(const CPartThreadsScope&) = delete;
    CPartThreadsScope& operator=(const CPartThreadsScope&) = delete;

  private:
    friend void RunParts(unsigned nParts, const std::function<void(unsigned)>& part);
    // Runs part(0) here and part(k), 0 < k < nParts, on the scope's
    // threads, and returns when all have ended; the parts must not throw.
    // False (nothing run) without a scope on this thread, from inside a
    // part, or when the threads cannot start.
    static bool Run(unsigned nParts, const std::function<void(unsigned)>& part);

    class CThreads;
    CPartThreadsScope* m_pOuter;
    std::unique_ptr<CThreads> m_pThreads;
    bool m_bBusy = false;
};

// The first item of each of nParts runs of items of about equal weight,
// then the number of items: starts[i] is the weight of the items before
// item i, and its last entry the whole weight (the starts of a counting
// sort). A run may hold no item.
template <class Starts> std::vector<size_t> RunFirsts(const Starts& starts, unsigned nParts) {
    std::vector<size_t> firsts(nParts + 1, starts.size() - 1);
    for (unsigned k = 0; k < nParts; ++k)
        firsts[k] =
            size_t(std::lower_bound(starts.begin(), starts.end() - 1, uint64_t(starts.back()) * k / nParts) -
                   starts.begin());
    return firsts;
}

// Appends the lists of parts 1 .. nParts - 1 to out (where part 0 wrote
// its own), in order and with one allocation, freeing each; listOf(k) is
// part k's list. Long lists are copied in parts as well: the room they go
// to is mostly fresh pages, and those fault in side by side.
template <class List, class ListOf> void JoinParts(List& out, unsigned nParts, ListOf&& listOf) {
    // Where list k goes: [at[k], at[k + 1]); part 0's list is in place.
    std::vector<size_t> at(nParts + 1, 0);
    at[1] = out.size();
    for (unsigned k = 1; k < nParts; ++k)
        at[k + 1] = at[k] + listOf(k).size();
    const size_t nFirst = at[1], nCopied = at[nParts] - nFirst;
    // Sized first: the engine's allocator leaves plain data unset.
    out.resize(at[nParts]);
    const unsigned nCopyParts = nCopied >= (size_t(1) << 16) ? nParts : 1;
    RunParts(nCopyParts, [&](unsigned j) {
        const size_t nBegin = nFirst + nCopied * j / nCopyParts;
        const size_t nEnd = nFirst + nCopied * (j + 1) / nCopyParts;
        for (unsigned k = 1; k < nParts; ++k) {
            const size_t nLow = std::max(nBegin, at[k]), nHigh = std::min(nEnd, at[k + 1]);
            if (nLow < nHigh)
                std::copy(listOf(k).begin() + std::ptrdiff_t(nLow - at[k]),
                          listOf(k).begin() + std::ptrdiff_t(nHigh - at[k]),
                          out.begin() + std::ptrdiff_t(nLow));
        }
    });
    for (unsigned k = 1; k < nParts; ++k)
        List().swap(listOf(k));
}

} // namespace tessaline
