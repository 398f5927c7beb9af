#include "parallel_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tessaline;

namespace {

// Parts run on the thread so far (counted by every part but part 0).
thread_local int t_nPartsRun = 0;

// Calls of several sizes, with and without a scope: every part runs once,
// part 0 on the calling thread and the others on threads of their own;
// within a scope the threads the first calls started serve the later ones,
// without one every call starts threads anew.
TEST(RunParts, RunsEveryPartOnceAndKeepsTheScopesThreads) {
    for (const bool bScope : {false, true}) {
        SCOPED_TRACE(bScope ? "in a scope" : "without a scope");
        std::unique_ptr<CPartThreadsScope> pScope(bScope ? new CPartThreadsScope : nullptr);
        int nMostRun = 0;
        for (const unsigned nParts : {1u, 4u, 2u, 7u, 3u, 7u}) {
            std::vector<std::atomic<int>> runs(nParts);
            std::vector<std::thread::id> threads(nParts);
            std::vector<int> partsRun(nParts, 0);
            RunParts(nParts, [&](unsigned k) {
                ++runs[k];
                threads[k] = std::this_thread::get_id();
                if (k > 0)
                    partsRun[k] = ++t_nPartsRun;
            });
            for (unsigned k = 0; k < nParts; ++k)
                EXPECT_EQ(runs[k], 1) << nParts << " parts, part " << k;
            EXPECT_EQ(threads[0], std::this_thread::get_id());
            EXPECT_EQ(std::set<std::thread::id>(threads.begin(), threads.end()).size(), nParts);
            for (int n : partsRun)
                nMostRun = std::max(nMostRun, n);
        }
        // Part 1 alone ran in five of the calls.
        EXPECT_EQ(nMostRun, bScope ? 5 : 1);
    }
}

// The first failing part's exception (by part number) comes out after every
// part has ended, and the scope's threads go on serving calls.
TEST(RunParts, RethrowsTheFirstPartsExceptionAfterAllEnded) {
    const CPartThreadsScope scope;
    for (int nRound = 0; nRound < 3; ++nRound) {
        std::atomic<int> nEnded{0};
        try {
            RunParts(5, [&](unsigned k) {
                ++nEnded;
                if (k == 1 || k == 3)
                    throw std::runtime_error(k == 1 ? "one" : "three");
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "one");
        }
        EXPECT_EQ(nEnded, 5);
    }
    std::atomic<int> nRun{0};
    RunParts(5, [&](unsigned) { ++nRun; });
    EXPECT_EQ(nRun, 5);
}

// A part may run parts of its own, on the calling thread (part 0) as on the
// others: each inner call runs in full.
TEST(RunParts, PartsMayRunPartsOfTheirOwn) {
    const CPartThreadsScope scope;
    std::vector<std::atomic<int>> runs(4 * 3);
    RunParts(4, [&](unsigned k) { RunParts(3, [&](unsigned j) { ++runs[3 * k + j]; }); });
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], 1) << "outer part " << i / 3 << ", inner part " << i % 3;
}

} // namespace
