// The engine's input blocks, kept as they came until the merge reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessaline {

// Blocks back to back in chunks that never move: one array grown block by
// block would copy everything it holds at each doubling and leave fresh
// pages of twice its size behind, a cost paid before the merge even starts
// and on one core whatever the machine has.
class CBlockStore {
  public:
    // Appends a copy of the block; throws std::bad_alloc and then holds
    // what it held before.
    void Add(const int32_t* pWords, size_t nCount);
    void Clear();
    // Gives back the room the lists have grown into and not used: the
    // merge needs it more.
    void Trim();

    size_t Count() const { return m_blocks.size(); }
    size_t Words() const { return m_blocks.empty() ? 0 : m_blocks.back().nEnd; }
    const int32_t* Block(size_t i) const { return m_blocks[i].pWords; }
    size_t BlockSize(size_t i) const { return m_blocks[i].nEnd - WordsBefore(i); }
    // The words of the blocks before block i.
    size_t WordsBefore(size_t i) const { return i == 0 ? 0 : m_blocks[i - 1].nEnd; }
    // The first block that ends after nWords words (Count() if none).
    size_t BlockAfterWords(size_t nWords) const;

  private:
    struct CBlock {
        const int32_t* pWords;
        size_t nEnd; // the words up to the block's end
    };
    std::vector<CBlock> m_blocks;
    std::vector<std::unique_ptr<int32_t[]>> m_chunks;
    size_t m_nChunkSize = 0;  // the last chunk's words
    size_t m_nChunkUsed = 0;  // of them in blocks
    size_t m_nChunkFirst = 0; // the first block in the last chunk
};

} // namespace tessaline
