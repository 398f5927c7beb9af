// Frames the worker's answer as it arrives: result blocks (a size word s
// followed by s words) up to the closing 0 word. Bytes may come in pieces
// of any length, words split across pieces included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CResultStream {
  public:
    // Without keeping, only counts are collected (for long benchmark runs).
    explicit CResultStream(bool bKeepWords = true);

    void Feed(const uint8_t* pBytes, size_t nBytes);
    // Call once the pipe has ended; false with an error text when the
    // stream was not a well-formed answer.
    bool Finish(std::string& strError);

    bool IsClosed() const { return m_bClosed; }
    bool HasError() const { return !m_strError.empty(); }
    // Size words and block words in arrival order, without the closing 0.
    const std::vector<int32_t>& Words() const { return m_arrWords; }
    uint64_t BlockCount() const { return m_nBlocks; }
    uint64_t WordsReceived() const { return m_nWordsReceived; }
    uint64_t TrailingBytes() const { return m_nTrailingBytes; }

  private:
    void TakeWord(int32_t nWord);

    bool m_bKeepWords;
    bool m_bClosed = false;
    std::string m_strError;
    uint8_t m_arrPartial[4] = {};
    size_t m_nPartial = 0;
    uint64_t m_nBlockRemaining = 0; // words still due in the current block
    uint64_t m_nBlockSizeAt = 0;    // word index of the current block's size word
    int32_t m_nBlockSize = 0;
    uint64_t m_nBlocks = 0;
    uint64_t m_nWordsReceived = 0;
    uint64_t m_nTrailingBytes = 0;
    std::vector<int32_t> m_arrWords;
};
