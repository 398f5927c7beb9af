/*
 * Gathers appends in memory and writes them out when the next one would exceed the 256 KiB limit.
 * The archive's logical end is m_nFlushed plus the pending bytes, and WriteAt uses that boundary
 * to patch either the buffer or the file. Once a disk write fails, m_bFailed makes later writes
 * and Close report failure until Create is called again.
 */
#include "file_sink.h"

#include <cstring>

namespace zipu {
namespace {
constexpr size_t kPendingLimit = size_t(256) << 10;
}

bool CFileSink::Create(const std::wstring& strPath) {
    m_hFile.reset(::CreateFileW(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    m_arrPending.clear();
    m_nFlushed = 0;
    m_bFailed = !m_hFile;
    return !m_bFailed;
}

bool CFileSink::WriteAll(const uint8_t* pData, size_t nSize) {
    while (nSize > 0) {
        // WriteFile takes a 32-bit count, so large blocks go out in steps of at most 1 GiB.
        DWORD nChunk = static_cast<DWORD>(nSize > 0x40000000u ? 0x40000000u : nSize);
        DWORD nDone = 0;
        if (!::WriteFile(m_hFile.get(), pData, nChunk, &nDone, nullptr) || nDone != nChunk) {
            m_bFailed = true;
            return false;
        }
        pData += nDone;
        nSize -= nDone;
    }
    return true;
}

bool CFileSink::Flush() {
    if (m_arrPending.empty())
        return true;
    if (!WriteAll(m_arrPending.data(), m_arrPending.size()))
        return false;
    m_nFlushed += m_arrPending.size();
    m_arrPending.clear();
    return true;
}

bool CFileSink::Write(const uint8_t* pData, size_t nSize) {
    if (m_bFailed || !m_hFile)
        return false;
    if (m_arrPending.size() + nSize <= kPendingLimit) {
        m_arrPending.insert(m_arrPending.end(), pData, pData + nSize);
        return true;
    }
    // Older bytes must reach the file first to keep the order. With 200 KiB pending, a 100 KiB
    // append flushes the 200 and buffers the 100.
    if (!Flush())
        return false;
    if (nSize < kPendingLimit) {
        m_arrPending.insert(m_arrPending.end(), pData, pData + nSize);
        return true;
    }
    if (!WriteAll(pData, nSize))
        return false;
    m_nFlushed += nSize;
    return true;
}

bool CFileSink::WriteAt(uint64_t nOffset, const uint8_t* pData, size_t nSize) {
    if (m_bFailed || !m_hFile)
        return false;
    const uint64_t nEnd = m_nFlushed + m_arrPending.size();
    // Only bytes already appended can be overwritten. Comparing with nEnd - nOffset avoids an
    // overflow in nOffset + nSize.
    if (nOffset > nEnd || nSize > nEnd - nOffset)
        return false;
    if (nOffset >= m_nFlushed) {
        std::memcpy(m_arrPending.data() + (nOffset - m_nFlushed), pData, nSize);
        return true;
    }
    // The range may start in the file and end in the buffer; after flushing, one write covers it.
    if (!Flush())
        return false;
    LARGE_INTEGER pos;
    pos.QuadPart = static_cast<LONGLONG>(nOffset);
    LARGE_INTEGER zero{};
    // The file pointer must return to the end, because later appends write wherever it stands.
    if (!::SetFilePointerEx(m_hFile.get(), pos, nullptr, FILE_BEGIN) || !WriteAll(pData, nSize) ||
        !::SetFilePointerEx(m_hFile.get(), zero, nullptr, FILE_END)) {
        m_bFailed = true;
        return false;
    }
    return true;
}

bool CFileSink::Close() {
    bool bOk = !m_bFailed && m_hFile && Flush();
    // Released so that the handle is closed just once and the result of closing can be checked.
    if (m_hFile && !::CloseHandle(m_hFile.release()))
        bOk = false;
    return bOk;
}

} // namespace zipu
