// Work split into a fixed number of parts run side by side: part 0 on the
// calling thread, the others on threads of their own. The split never
// depends on timing, so whatever the parts write comes out the same for
// every thread count when the caller joins the parts in order.
#pragma once

#include <cstddef>
#include <exception>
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
template <class F> void RunParts(unsigned nParts, F&& part) {
    std::vector<std::exception_ptr> errors(nParts);
    std::vector<std::thread> threads;
    const auto run = [&](unsigned k) {
        try {
            part(k);
        } catch (...) {
            errors[k] = std::current_exception();
        }
    };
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
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

// Appends the lists of parts 1 .. nParts - 1 to out (where part 0 wrote
// its own), in order and with one allocation, freeing each; listOf(k) is
// part k's list.
template <class List, class ListOf> void JoinParts(List& out, unsigned nParts, ListOf&& listOf) {
    size_t nTotal = out.size();
    for (unsigned k = 1; k < nParts; ++k)
        nTotal += listOf(k).size();
    out.reserve(nTotal);
    for (unsigned k = 1; k < nParts; ++k) {
        List& list = listOf(k);
        out.insert(out.end(), list.begin(), list.end());
        List().swap(list);
    }
}

} // namespace tessaline
