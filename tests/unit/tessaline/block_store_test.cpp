#include "block_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace tessaline;

namespace {

// Blocks of every size round the chunks' (small ones filling a chunk's
// end, one bigger than any chunk) come back word for word, where they were
// put, whatever was added after them.
TEST(BlockStore, KeepsEveryBlockWhereItWasPut) {
    const std::vector<size_t> sizes{3, 4096, 4093, 1, 7, 300000, 2, 262144, 262145, 5, 100000, 3};
    std::vector<std::vector<int32_t>> blocks;
    CBlockStore store;
    std::vector<const int32_t*> first;
    int32_t nWord = 0;
    for (size_t nSize : sizes) {
        std::vector<int32_t> block(nSize);
        for (int32_t& w : block)
            w = nWord++;
        store.Add(block.data(), block.size());
        first.push_back(store.Block(store.Count() - 1));
        blocks.push_back(std::move(block));
    }
    ASSERT_EQ(store.Count(), sizes.size());
    size_t nBefore = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(store.Block(i), first[i]) << i;
        ASSERT_EQ(store.BlockSize(i), sizes[i]) << i;
        EXPECT_EQ(store.WordsBefore(i), nBefore) << i;
        EXPECT_EQ(std::vector<int32_t>(store.Block(i), store.Block(i) + sizes[i]), blocks[i]) << i;
        nBefore += sizes[i];
    }
    EXPECT_EQ(store.Words(), nBefore);
    // Trimmed, the last chunk moves; its blocks follow it, and what comes
    // after goes on from there.
    store.Trim();
    store.Add(blocks[0].data(), blocks[0].size());
    blocks.push_back(blocks[0]);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(std::vector<int32_t>(store.Block(i), store.Block(i) + store.BlockSize(i)), blocks[i]) << i;
}

TEST(BlockStore, FindsTheBlockThatHoldsAWord) {
    CBlockStore store;
    EXPECT_EQ(store.BlockAfterWords(0), 0u);
    const int32_t words[5] = {1, 2, 3, 4, 5};
    store.Add(words, 3); // words 0..2
    store.Add(words, 2); // 3..4
    store.Add(words, 5); // 5..9
    const std::pair<size_t, size_t> cases[] = {{0, 0}, {2, 0}, {3, 1},  {4, 1},
                                               {5, 2}, {9, 2}, {10, 3}, {99, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(store.BlockAfterWords(c.first), c.second) << c.first;
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.Words(), 0u);
    store.Add(words + 1, 4);
    EXPECT_EQ(store.Block(0)[0], 2);
    EXPECT_EQ(store.BlockSize(0), 4u);
}

} // namespace
