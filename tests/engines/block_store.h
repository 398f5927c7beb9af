// Input blocks kept back to back in large chunks, each block behind its
// word count: no per-block allocation and no copying of everything kept
// when storage grows, which matters for hundreds of MiB of input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CBlockStore {
  public:
    // False when memory runs out (the store is unchanged then).
    bool Append(const int32_t* pWords, size_t nCount);
    void Clear();
    size_t GetBlockCount() const { return m_nBlocks; }

    // Calls fn(pWords, nCount) for every block in the order they came.
    template <typename Fn> void ForEach(Fn fn) const;

    static const size_t kChunkWords = size_t(4) << 20;

  private:
    struct CChunk {
        std::unique_ptr<int32_t[]> pWords;
        size_t nCapacity;
        size_t nUsed;
    };
    std::vector<CChunk> m_chunks;
    size_t m_nBlocks = 0;
};

template <typename Fn> void CBlockStore::ForEach(Fn fn) const {
    for (const CChunk& chunk : m_chunks) {
        size_t nPos = 0;
        while (nPos < chunk.nUsed) {
            const size_t nCount = static_cast<uint32_t>(chunk.pWords[nPos]);
            fn(chunk.pWords.get() + nPos + 1, nCount);
            nPos += nCount + 1;
        }
    }
}
