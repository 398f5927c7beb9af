/*
 * Assembles little-endian words from bytes that arrive in pieces of any length and follows the
 * block structure as they come. Feed builds the words and TakeWord interprets them, using
 * m_nBlockRemaining to tell block content from a size word. Errors are recorded rather than
 * returned, so Finish must be called after the last Feed to learn whether the stream was whole.
 */
#include "result_stream.h"

#include "protocol_words.h"

CResultStream::CResultStream(bool bKeepWords) : m_bKeepWords(bKeepWords) {}

void CResultStream::Feed(const uint8_t* pBytes, size_t nBytes) {
    size_t i = 0;
    while (i < nBytes) {
        if (m_bClosed || HasError()) {
            // The worker writes nothing after the closing 0.
            m_nTrailingBytes += nBytes - i;
            return;
        }
        // The direct path is right only on a word boundary; with bytes held over, it would join
        // the wrong four. If 6 bytes arrive and then 2, the first word is read here and the second
        // is completed in m_arrPartial.
        if (m_nPartial == 0 && nBytes - i >= 4) {
            const uint8_t* p = pBytes + i;
            TakeWord(static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                          static_cast<uint32_t>(p[2]) << 16 |
                                          static_cast<uint32_t>(p[3]) << 24));
            i += 4;
            continue;
        }
        m_arrPartial[m_nPartial++] = pBytes[i++];
        if (m_nPartial == 4) {
            m_nPartial = 0;
            const uint8_t* p = m_arrPartial;
            TakeWord(static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                          static_cast<uint32_t>(p[2]) << 16 |
                                          static_cast<uint32_t>(p[3]) << 24));
        }
    }
}

void CResultStream::TakeWord(int32_t nWord) {
    const uint64_t nIndex = m_nWordsReceived++;
    // Must come before the tests below: inside a block, zero and negative words are ordinary data
    // such as coordinates.
    if (m_nBlockRemaining > 0) {
        --m_nBlockRemaining;
        if (m_bKeepWords)
            m_arrWords.push_back(nWord);
        return;
    }
    if (nWord == kResultEnd) {
        m_bClosed = true;
        return;
    }
    if (nWord < 0) {
        m_strError = "negative size word " + std::to_string(nWord) + " at word " + std::to_string(nIndex);
        return;
    }
    // Position and size are kept for the message in Finish. The index counts from 0 over the whole
    // stream, size words included.
    m_nBlockSizeAt = nIndex;
    m_nBlockSize = nWord;
    m_nBlockRemaining = static_cast<uint64_t>(nWord);
    ++m_nBlocks;
    if (m_bKeepWords)
        m_arrWords.push_back(nWord);
}

bool CResultStream::Finish(std::string& strError) {
    if (HasError()) {
        strError = m_strError;
        return false;
    }
    // Tested before the stray bytes, so a stream cut inside a block is reported by its block: size
    // 8 with 5 words received leaves 3 missing.
    if (m_nBlockRemaining > 0) {
        strError = "size word " + std::to_string(m_nBlockSize) + " at word " +
                   std::to_string(m_nBlockSizeAt) + " runs past the end of the stream (" +
                   std::to_string(m_nBlockRemaining) + " words missing)";
        return false;
    }
    if (m_nPartial != 0) {
        strError = "the stream ends inside a word (" + std::to_string(m_nPartial) + " stray bytes)";
        return false;
    }
    if (!m_bClosed) {
        strError = "the stream ended without the closing 0 word";
        return false;
    }
    if (m_nTrailingBytes != 0) {
        strError = std::to_string(m_nTrailingBytes) + " bytes arrived after the closing 0 word";
        return false;
    }
    return true;
}
