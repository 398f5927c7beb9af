/*
 * Appends to a byte vector and overwrites ranges already in it, turning a reached limit or a
 * failed allocation into false.
 */
#include "memory_sink.h"

#include <cstring>
#include <new>

namespace zipu {

bool CMemorySink::Write(const uint8_t* pData, size_t nSize) {
    if (m_arrBytes.size() + nSize > m_nFailAfter)
        return false;
    try {
        m_arrBytes.insert(m_arrBytes.end(), pData, pData + nSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CMemorySink::WriteAt(uint64_t nOffset, const uint8_t* pData, size_t nSize) {
    // Subtracting after the offset check cannot wrap. Patching never extends the archive: 4 bytes
    // at offset 8 need 12 present.
    if (nOffset > m_arrBytes.size() || nSize > m_arrBytes.size() - nOffset)
        return false;
    if (nSize > 0)
        std::memcpy(m_arrBytes.data() + nOffset, pData, nSize);
    return true;
}

} // namespace zipu
