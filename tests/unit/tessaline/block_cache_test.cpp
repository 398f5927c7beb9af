#include "block_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace tessaline;

namespace {

const size_t kMiB = size_t(1) << 20;

// Skips a test about where blocks come from when the build keeps the
// engine's blocks on the heap (a 32-bit process, or a sanitizer that cannot
// shadow the reserved region).
#define REQUIRE_REGION(p, n)                                                                                 \
    if (!BlockCacheStats().bHoldsMemory) {                                                                   \
        FreeBlock(p, n);                                                                                     \
        GTEST_SKIP() << "this build keeps big blocks on the heap";                                           \
    }

TEST(BlockCache, FreedNeighboursAreJoinedForALargerBlock) {
    const CBlockCacheScope scope;
    void* a = AllocateBlock(kMiB);
    REQUIRE_REGION(a, kMiB);
    void* b = AllocateBlock(kMiB);
    void* c = AllocateBlock(kMiB);
    void* fence = AllocateBlock(kMiB);
    const size_t nTouched = BlockCacheStats().nTouchedBytes;
    // Freed out of order: c and a first, then b between them.
    FreeBlock(c, kMiB);
    FreeBlock(a, kMiB);
    FreeBlock(b, kMiB);
    void* abc = AllocateBlock(3 * kMiB);
    EXPECT_EQ(abc, a);
    EXPECT_EQ(BlockCacheStats().nTouchedBytes, nTouched);
    // A smaller block takes the lowest free range that holds it.
    FreeBlock(abc, 3 * kMiB);
    void* big = AllocateBlock(5 * kMiB); // beyond the fence, at the top
    FreeBlock(big, 5 * kMiB);
    void* small = AllocateBlock(2 * kMiB);
    EXPECT_EQ(small, a);
    FreeBlock(small, 2 * kMiB);
    FreeBlock(fence, kMiB);
}

TEST(BlockCache, SizesAreRoundedTheSameWayWhenFreed) {
    const CBlockCacheScope scope;
    const size_t nOdd = kCachedBlockFrom + 12345;
    void* a = AllocateBlock(nOdd);
    REQUIRE_REGION(a, nOdd);
    void* b = AllocateBlock(nOdd);
    EXPECT_GE(static_cast<char*>(b) - static_cast<char*>(a), ptrdiff_t(nOdd));
    FreeBlock(a, nOdd);
    FreeBlock(b, nOdd);
    EXPECT_EQ(BlockCacheStats().nLiveBytes, 0u);
    void* c = AllocateBlock(2 * nOdd);
    EXPECT_EQ(c, a);
    FreeBlock(c, 2 * nOdd);
}

TEST(BlockCache, OnlyBigBlocksInAScopeComeFromTheRegion) {
    // Outside a scope: the heap.
    void* p = AllocateBlock(kMiB);
    EXPECT_FALSE(BlockCacheStats().bHoldsMemory);
    FreeBlock(p, kMiB);
    const CBlockCacheScope scope;
    void* big = AllocateBlock(kMiB);
    REQUIRE_REGION(big, kMiB);
    const CBlockCacheStats before = BlockCacheStats();
    void* small = AllocateBlock(kCachedBlockFrom - 1);
    std::memset(small, 1, kCachedBlockFrom - 1);
    // Nor do the largest: the heap's limits hold for them.
    void* huge = AllocateBlock(kCachedBlockTo + 1);
    EXPECT_EQ(BlockCacheStats().nLiveBytes, before.nLiveBytes);
    FreeBlock(huge, kCachedBlockTo + 1);
    FreeBlock(small, kCachedBlockFrom - 1);
    FreeBlock(big, kMiB);
}

TEST(BlockCache, TheRegionGoesBackWhenTheLastScopeAndBlockAreDone) {
    void* outliving = nullptr;
    {
        const CBlockCacheScope outer;
        {
            const CBlockCacheScope inner;
            outliving = AllocateBlock(kMiB);
            REQUIRE_REGION(outliving, kMiB);
        }
        EXPECT_TRUE(BlockCacheStats().bHoldsMemory);
    }
    // The block outlives the scopes and stays usable.
    EXPECT_TRUE(BlockCacheStats().bHoldsMemory);
    std::memset(outliving, 7, kMiB);
    EXPECT_EQ(static_cast<unsigned char*>(outliving)[kMiB - 1], 7);
    FreeBlock(outliving, kMiB);
    EXPECT_FALSE(BlockCacheStats().bHoldsMemory);
}

// Blocks of several threads in one scope, each filled with its own pattern
// and checked before it is freed: two blocks sharing memory show up as a
// broken pattern.
TEST(BlockCache, BlocksOfConcurrentThreadsNeverOverlap) {
    const CBlockCacheScope scope;
    const auto run = [](unsigned nThread, bool* pOk) {
        std::mt19937 random(nThread);
        struct CLive {
            uint32_t* p;
            size_t nWords;
            uint32_t nMark;
        };
        std::vector<CLive> live;
        uint32_t nSerial = 0;
        for (int nStep = 0; nStep < 400; ++nStep) {
            if (live.size() < 6 && (live.empty() || random() % 2)) {
                const size_t nBytes = kCachedBlockFrom / 2 + random() % (3 * kMiB);
                CLive block{static_cast<uint32_t*>(AllocateBlock(nBytes)), nBytes / 4,
                            nThread << 24 | ++nSerial};
                for (size_t i = 0; i < block.nWords; i += 97)
                    block.p[i] = block.nMark;
                live.push_back(block);
                continue;
            }
            const size_t k = random() % live.size();
            for (size_t i = 0; i < live[k].nWords; i += 97)
                *pOk = *pOk && live[k].p[i] == live[k].nMark;
            FreeBlock(live[k].p, live[k].nWords * 4);
            live[k] = live.back();
            live.pop_back();
        }
        for (const CLive& block : live)
            FreeBlock(block.p, block.nWords * 4);
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < 4; ++k)
        threads.emplace_back(run, k + 1, &ok[k]);
    for (std::thread& thread : threads)
        thread.join();
    for (bool bOk : ok)
        EXPECT_TRUE(bOk);
    EXPECT_EQ(BlockCacheStats().nLiveBytes, 0u);
}

TEST(BlockCache, ArraysKeepTheirItemsAsTheyGrow) {
    const CBlockCacheScope scope;
    CArray<uint64_t> a, b;
    for (uint64_t i = 0; i < 300000; ++i) {
        a.push_back(i * 3);
        if (i % 2)
            b.push_back(~i);
    }
    a.shrink_to_fit();
    CArray<uint64_t>().swap(b);
    a.resize(600000, 5);
    for (uint64_t i = 0; i < 300000; ++i)
        ASSERT_EQ(a[i], i * 3) << i;
    EXPECT_EQ(a[599999], 5u);
}

} // namespace
