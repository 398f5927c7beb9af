/*
 * Collects bytes in memory, or buffers them before another sink. The buffer's destructor writes
 * nothing, so callers must end with Flush and check its answer, while the target still exists.
 */
#include "registry/output_sink.h"

#include <cstring>

bool CMemorySink::Write(const void* pData, size_t nSize) {
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    m_vecData.insert(m_vecData.end(), pBytes, pBytes + nSize);
    return true;
}

CBufferedSink::CBufferedSink(IOutputSink& target, size_t nCapacity)
    : m_target(target), m_vecBuffer(nCapacity ? nCapacity : 1) {}

bool CBufferedSink::Write(const void* pData, size_t nSize) {
    if (m_bFailed)
        return false;
    // Compared with the free room: with 65000 of 65536 bytes used, a write of 1000 exceeds the 536
    // left and flushes first.
    if (nSize > m_vecBuffer.size() - m_nUsed) {
        if (!Flush())
            return false;
        // Too big for the buffer even when empty: pass it straight on.
        if (nSize > m_vecBuffer.size()) {
            m_bFailed = !m_target.Write(pData, nSize);
            return !m_bFailed;
        }
    }
    // An empty write may come with a null pointer, which memcpy must not get.
    if (nSize)
        memcpy(m_vecBuffer.data() + m_nUsed, pData, nSize);
    m_nUsed += nSize;
    return true;
}

bool CBufferedSink::Flush() {
    if (m_bFailed)
        return false;
    if (m_nUsed) {
        m_bFailed = !m_target.Write(m_vecBuffer.data(), m_nUsed);
        m_nUsed = 0;
    }
    return !m_bFailed;
}
