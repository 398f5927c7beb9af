#include "parallel_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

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

// Threads watch for the next call for a while, then sleep; the caller
// likewise waits for slow parts. Calls that come after a pause, and parts
// that outlast the watch, still run once each, whichever side slept.
TEST(RunParts, ThreadsThatSleptServeTheNextCall) {
    const CPartThreadsScope scope;
    for (int nRound = 0; nRound < 6; ++nRound) {
        const bool bSlowPart = nRound % 2 == 0;
        std::vector<std::atomic<int>> runs(3);
        RunParts(3, [&](unsigned k) {
            if (bSlowPart && k == 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++runs[k];
        });
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_EQ(runs[k], 1) << "round " << nRound << ", part " << k;
        if (!bSlowPart)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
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

// Under a scope of parts in turn, every part runs on the calling thread,
// also inside a scope of part threads, an exception still waits for the
// other parts, and the threads serve again once the scope has ended.
TEST(RunParts, PartsInTurnRunOnTheCallingThread) {
    const CPartThreadsScope threads;
    const std::thread::id caller = std::this_thread::get_id();
    {
        const CPartsInTurnScope inTurn;
        { const CPartsInTurnScope nested; }
        std::vector<std::thread::id> ran(5);
        std::vector<unsigned> order;
        try {
            RunParts(5, [&](unsigned k) {
                ran[k] = std::this_thread::get_id();
                order.push_back(k);
                if (k == 2)
                    throw std::runtime_error("two");
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "two");
        }
        EXPECT_EQ(order, (std::vector<unsigned>{0, 1, 2, 3, 4}));
        for (const std::thread::id& id : ran)
            EXPECT_EQ(id, caller);
    }
    std::vector<std::thread::id> ran(3);
    RunParts(3, [&](unsigned k) { ran[k] = std::this_thread::get_id(); });
    EXPECT_EQ(ran[0], caller);
    EXPECT_NE(ran[1], caller);
    EXPECT_NE(ran[2], caller);
}

// Lists of parts joined in order, short and long (the long ones are copied
// in parts, each copy spanning one list or several), with empty lists among
// them: the joined list is every element once, in part order, and each
// list of a part after the first is freed.
TEST(JoinParts, AppendsThePartsListsInOrder) {
    const CPartThreadsScope scope;
    const std::vector<std::vector<size_t>> cases = {
        {0, 0, 0}, {5, 0, 7, 1}, {1, 200000}, {70000, 0, 3, 90000, 1, 0, 65536}, {0, 300000}, {100000}};
    for (const std::vector<size_t>& sizes : cases) {
        const unsigned nParts = unsigned(sizes.size());
        std::vector<std::vector<uint32_t>> lists(nParts);
        std::vector<uint32_t> expected;
        uint32_t nNext = 0;
        for (unsigned k = 0; k < nParts; ++k)
            for (size_t i = 0; i < sizes[k]; ++i) {
                lists[k].push_back(nNext * 2654435761u);
                expected.push_back(nNext++ * 2654435761u);
            }
        std::vector<uint32_t> out = lists[0];
        JoinParts(out, nParts, [&](unsigned k) -> std::vector<uint32_t>& { return lists[k]; });
        SCOPED_TRACE(testing::Message() << nParts << " parts, " << expected.size() << " elements");
        EXPECT_EQ(out, expected);
        for (unsigned k = 1; k < nParts; ++k)
            EXPECT_EQ(lists[k].capacity(), 0u) << "part " << k;
    }
}

// The cores this process may run on, as a list; and keeping it to some.
#ifdef _WIN32
std::vector<unsigned> AllowedCores() {
    DWORD_PTR nProcess = 0, nSystem = 0;
    EXPECT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &nProcess, &nSystem));
    std::vector<unsigned> cores;
    for (unsigned i = 0; i < 64; ++i)
        if (uint64_t(nProcess) >> i & 1)
            cores.push_back(i);
    return cores;
}
void AllowOnly(const std::vector<unsigned>& cores) {
    DWORD_PTR nMask = 0;
    for (unsigned i : cores)
        nMask |= DWORD_PTR(1) << i;
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), nMask));
}
#else
std::vector<unsigned> AllowedCores() {
    cpu_set_t set;
    EXPECT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    std::vector<unsigned> cores;
    for (unsigned i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            cores.push_back(i);
    return cores;
}
void AllowOnly(const std::vector<unsigned>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned i : cores)
        CPU_SET(i, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
}
#endif

// A process kept to some cores splits its work into as many parts (at most
// 8); small tasks stay in one part whatever the cores.
TEST(PartsFor, FollowsTheCoresTheProcessMayRunOn) {
    const std::vector<unsigned> all = AllowedCores();
    ASSERT_FALSE(all.empty());
    for (const size_t nCores : {size_t(1), size_t(2), size_t(3), all.size()}) {
        if (nCores > all.size())
            continue;
        AllowOnly(std::vector<unsigned>(all.begin(), all.begin() + std::ptrdiff_t(nCores)));
        EXPECT_EQ(UsableCores(), nCores);
        EXPECT_EQ(PartsFor(1000, 100), std::min<size_t>(nCores, 8)) << nCores << " cores";
        EXPECT_EQ(PartsFor(99, 100), 1u) << nCores << " cores";
    }
    AllowOnly(all);
}

} // namespace
