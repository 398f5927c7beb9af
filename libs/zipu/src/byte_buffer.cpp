/*
 * Grows by allocating a new block, copying the used bytes and replacing the old one, so a failed
 * allocation leaves the content intact. Growing invalidates pointers obtained from Data().
 */
#include "byte_buffer.h"

#include <cstring>
#include <new>

namespace zipu {

bool CByteBuffer::Reserve(size_t nCapacity) {
    if (nCapacity <= m_nCapacity)
        return true;
    std::unique_ptr<uint8_t[]> pNew(new (std::nothrow) uint8_t[nCapacity]);
    if (!pNew)
        return false;
    if (m_nSize > 0)
        std::memcpy(pNew.get(), m_pData.get(), m_nSize);
    m_pData = std::move(pNew);
    m_nCapacity = nCapacity;
    return true;
}

// Bytes gained are uninitialised; shrinking keeps the capacity.
bool CByteBuffer::Resize(size_t nSize) {
    if (!Reserve(nSize))
        return false;
    m_nSize = nSize;
    return true;
}

} // namespace zipu
