// Work split into a fixed number of parts run side by side: part 0 on the
// calling thread, the others on threads of their own. The split never
// depends on timing, so whatever the parts write comes out the same for
// every thread count when the caller joins the parts in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessaline {

// The cores this process may run on (its affinity), at least 1.
unsigned UsableCores();

// Parts for a task of nItems: one below nMinItems or on one core, else one
// per usable core, at most 8.
inline unsigned PartsFor(size_t nItems, size_t nMinItems) {
    if (nItems < nMinItems)
        return 1;
    return std::min(UsableCores(), 8u);
}

// Calls part(k) for k in [0, nParts) and waits for all; rethrows the first
// part's exception (by part number) after every part has ended.
void RunParts(unsigned nParts, const std::function<void(unsigned)>& part);

// While one lives on a thread, RunParts called there runs the parts one
// after another on that thread, as it does when no thread can start: the
// split and the answer are the same, without threads. For the fuzzers: a
// sanitizer keeps memory for every thread that ever ran, and a fuzzer that
// starts part threads for each of its inputs runs out of memory in the end.
class CPartsInTurnScope {
  public:
    CPartsInTurnScope();
    ~CPartsInTurnScope();
    CPartsInTurnScope(const CPartsInTurnScope&) = delete;
    CPartsInTurnScope& operator=(const CPartsInTurnScope&) = delete;

  private:
    bool m_bOuter;
};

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

// A stable counting sort of values into buckets: emitAll(emit) calls
// emit(bucket, value) for every value, the same values in the same order
// both times it is called. Afterwards the values of bucket b are
// values[starts[b] .. starts[b + 1]), in the order they were emitted.
template <class Starts, class Values, class EmitAll>
void CountingSort(size_t nBuckets, EmitAll&& emitAll, Starts& starts, Values& values) {
    using Value = typename Values::value_type;
    // The starts count in place, one entry further on: starts[b + 1] is
    // where bucket b's next value goes, and once they are all placed it is
    // where bucket b + 1 starts, with no pass to move the starts back.
    starts.assign(nBuckets + 2, 0);
    emitAll([&](size_t nBucket, const Value&) { ++starts[nBucket + 2]; });
    for (size_t b = 2; b <= nBuckets; ++b)
        starts[b] += starts[b - 1];
    values.resize(starts[nBuckets] + starts[nBuckets + 1]);
    emitAll([&](size_t nBucket, const Value& v) { values[starts[nBucket + 1]++] = v; });
    starts.resize(nBuckets + 1);
}

// CountingSort of the values of nItems items in nParts runs of items side
// by side, with the same result: emitRun(nBegin, nEnd, emit) emits the
// values of items [nBegin, nEnd) in order, and window(nBegin, nEnd) gives a
// range of buckets [first, end) that holds every bucket they go to. Each
// run counts in room for its own window, so runs that lie apart (items in
// sweep order) need little more room than the buckets.
template <class Starts, class Values, class Window, class EmitRun>
void CountingSortInParts(size_t nBuckets, size_t nItems, unsigned nParts, Window&& window, EmitRun&& emitRun,
                         Starts& starts, Values& values) {
    using Value = typename Values::value_type;
    if (nParts <= 1) {
        CountingSort(
            nBuckets, [&](auto&& emit) { emitRun(size_t(0), nItems, emit); }, starts, values);
        return;
    }
    using Start = typename Starts::value_type;
    struct alignas(64) CRun {
        size_t nFirst = 0, nEnd = 0;
        // By bucket of the window: the count, then where the next value
        // goes. On the heap: in the engine's block cache these would leave
        // a hole under the values, which outlive them.
        std::vector<Start> at;
    };
    std::vector<CRun> runs(nParts);
    const auto first = [&](unsigned k) { return nItems * k / nParts; };
    RunParts(nParts, [&](unsigned k) {
        CRun& run = runs[k];
        const size_t nBegin = first(k), nEnd = first(k + 1);
        if (nBegin == nEnd)
            return;
        const std::pair<size_t, size_t> buckets = window(nBegin, nEnd);
        run.nFirst = buckets.first;
        run.nEnd = buckets.second;
        run.at.assign(run.nEnd - run.nFirst, 0);
        Start* const pAt = run.at.data();
        const size_t nFirst = run.nFirst;
        emitRun(nBegin, nEnd, [&](size_t nBucket, const Value&) { ++pAt[nBucket - nFirst]; });
    });
    // The starts in stretches of buckets side by side: each stretch's
    // total, then from the totals before it each bucket's runs in order.
    const auto stretch = [&](unsigned j) { return nBuckets * j / nParts; };
    std::vector<size_t> totals(nParts + 1, 0);
    RunParts(nParts, [&](unsigned j) {
        size_t nTotal = 0;
        for (const CRun& run : runs)
            for (size_t b = std::max(stretch(j), run.nFirst), nEnd = std::min(stretch(j + 1), run.nEnd);
                 b < nEnd; ++b)
                nTotal += run.at[b - run.nFirst];
        totals[j + 1] = nTotal;
    });
    for (unsigned j = 0; j < nParts; ++j)
        totals[j + 1] += totals[j];
    starts.resize(nBuckets + 1);
    RunParts(nParts, [&](unsigned j) {
        Start nNext = Start(totals[j]);
        // The stretch in pieces that the same runs' windows hold, so that
        // each bucket visits only those runs, in order.
        const size_t nBegin = stretch(j), nEnd = stretch(j + 1);
        std::vector<size_t> cuts{nBegin, nEnd};
        for (const CRun& run : runs)
            for (size_t b : {run.nFirst, run.nEnd})
                if (b > nBegin && b < nEnd)
                    cuts.push_back(b);
        std::sort(cuts.begin(), cuts.end());
        std::vector<Start*> in; // each run's count of bucket nLow on
        for (size_t c = 0; c + 1 < cuts.size(); ++c) {
            const size_t nLow = cuts[c], nHigh = cuts[c + 1];
            in.clear();
            for (CRun& run : runs)
                if (run.nFirst <= nLow && nHigh <= run.nEnd && nLow < nHigh)
                    in.push_back(run.at.data() + (nLow - run.nFirst));
            if (in.size() == 1) {
                Start* const pAt = in[0];
                for (size_t b = nLow; b < nHigh; ++b) {
                    starts[b] = nNext;
                    const Start nCount = pAt[b - nLow];
                    pAt[b - nLow] = nNext;
                    nNext += nCount;
                }
                continue;
            }
            for (size_t b = nLow; b < nHigh; ++b) {
                starts[b] = nNext;
                for (Start* pAt : in) {
                    const Start nCount = pAt[b - nLow];
                    pAt[b - nLow] = nNext;
                    nNext += nCount;
                }
            }
        }
    });
    starts[nBuckets] = Start(totals[nParts]);
    values.resize(totals[nParts]);
    RunParts(nParts, [&](unsigned k) {
        CRun& run = runs[k];
        Start* const pAt = run.at.data();
        const size_t nFirst = run.nFirst;
        emitRun(first(k), first(k + 1),
                [&](size_t nBucket, const Value& v) { values[pAt[nBucket - nFirst]++] = v; });
    });
}

} // namespace tessaline
