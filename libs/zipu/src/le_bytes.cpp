/*
 * Appends integers lowest byte first, and raw bytes as they come, to one growing buffer, so the
 * order of calls fixes the record's layout.
 */
#include "le_bytes.h"

namespace zipu {

void CLeBuffer::Put16(uint16_t nValue) {
    // 0x1234 goes in as 0x34, then 0x12.
    m_arrBytes.push_back(static_cast<uint8_t>(nValue));
    m_arrBytes.push_back(static_cast<uint8_t>(nValue >> 8));
}

void CLeBuffer::Put32(uint32_t nValue) {
    for (int i = 0; i < 4; ++i)
        m_arrBytes.push_back(static_cast<uint8_t>(nValue >> (8 * i)));
}

void CLeBuffer::Put64(uint64_t nValue) {
    for (int i = 0; i < 8; ++i)
        m_arrBytes.push_back(static_cast<uint8_t>(nValue >> (8 * i)));
}

void CLeBuffer::PutBytes(const void* pData, size_t nSize) {
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    m_arrBytes.insert(m_arrBytes.end(), p, p + nSize);
}

} // namespace zipu
