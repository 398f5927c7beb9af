#include "block_store.h"

#include <algorithm>
#include <new>

namespace tessaline {

namespace {

// Chunks start small for the many small jobs and double up to a size whose
// unused end is small beside the memory of a merge.
const size_t kFirstChunkWords = size_t(4) << 10;
const size_t kLargestChunkWords = size_t(256) << 10;

} // namespace

void CBlockStore::Add(const int32_t* pWords, size_t nCount) {
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(std::max<size_t>(64, 2 * m_blocks.size()));
    if (m_chunks.empty() || m_nChunkSize - m_nChunkUsed < nCount) {
        // A block bigger than any chunk gets one of its own size.
        const size_t nSize = std::max(
            nCount, m_chunks.empty() ? kFirstChunkWords : std::min(2 * m_nChunkSize, kLargestChunkWords));
        if (m_chunks.size() == m_chunks.capacity())
            m_chunks.reserve(std::max<size_t>(8, 2 * m_chunks.size()));
        m_chunks.emplace_back(new int32_t[nSize]);
        m_nChunkSize = nSize;
        m_nChunkUsed = 0;
        m_nChunkFirst = m_blocks.size();
    }
    // Nothing below throws.
    int32_t* pTo = m_chunks.back().get() + m_nChunkUsed;
    std::copy(pWords, pWords + nCount, pTo);
    m_nChunkUsed += nCount;
    m_blocks.push_back(CBlock{pTo, Words() + nCount});
}

void CBlockStore::Clear() {
    *this = CBlockStore();
}

void CBlockStore::Trim() {
    m_blocks.shrink_to_fit();
    if (m_chunks.empty() || m_nChunkUsed == m_nChunkSize)
        return;
    // The last chunk moves to one of the size it uses; without memory for
    // that, it stays.
    std::unique_ptr<int32_t[]> exact(new (std::nothrow) int32_t[m_nChunkUsed]);
    if (!exact)
        return;
    const int32_t* const pOld = m_chunks.back().get();
    std::copy(pOld, pOld + m_nChunkUsed, exact.get());
    for (size_t i = m_nChunkFirst; i < m_blocks.size(); ++i)
        m_blocks[i].pWords = exact.get() + (m_blocks[i].pWords - pOld);
    m_chunks.back() = std::move(exact);
    m_nChunkSize = m_nChunkUsed;
}

size_t CBlockStore::BlockAfterWords(size_t nWords) const {
    return size_t(std::upper_bound(m_blocks.begin(), m_blocks.end(), nWords,
                                   [](size_t n, const CBlock& block) { return n < block.nEnd; }) -
                  m_blocks.begin());
}

} // namespace tessaline
