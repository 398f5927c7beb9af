/*
 * Appends each block to the last chunk as a count word followed by its data, and opens a new chunk
 * when the room left is too small; ForEach steps from count to count.
 */
#include "block_store.h"

#include <algorithm>
#include <cstring>
#include <new>

bool CBlockStore::Append(const int32_t* pWords, size_t nCount) {
    if (nCount > 0x7fffffffu) {
        return false;
    }
    const size_t nNeed = nCount + 1;
    if (m_chunks.empty() || m_chunks.back().nCapacity - m_chunks.back().nUsed < nNeed) {
        // A block of 5,000,000 words exceeds kChunkWords (4,194,304), so it gets a chunk of
        // exactly 5,000,001 words.
        const size_t nCapacity = std::max(kChunkWords, nNeed);
        CChunk chunk{std::unique_ptr<int32_t[]>(new (std::nothrow) int32_t[nCapacity]), nCapacity, 0};
        if (!chunk.pWords) {
            return false;
        }
        try {
            m_chunks.push_back(std::move(chunk));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    CChunk& chunk = m_chunks.back();
    chunk.pWords[chunk.nUsed] = static_cast<int32_t>(nCount);
    if (nCount > 0) {
        std::memcpy(chunk.pWords.get() + chunk.nUsed + 1, pWords, nCount * sizeof(int32_t));
    }
    chunk.nUsed += nNeed;
    ++m_nBlocks;
    return true;
}

void CBlockStore::Clear() {
    m_chunks.clear();
    m_nBlocks = 0;
}
