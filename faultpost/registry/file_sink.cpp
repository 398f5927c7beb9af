/*
 * Creates a file, emptying an existing one, and writes byte blocks to it until all are taken or a
 * write fails.
 */
#include "registry/file_sink.h"

#include <algorithm>

std::unique_ptr<CFileSink> CFileSink::Create(const std::wstring& strPath) {
    UniqueFile hFile(CreateFileW(strPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return nullptr;
    return std::unique_ptr<CFileSink>(new CFileSink(std::move(hFile)));
}

bool CFileSink::Write(const void* pData, size_t nSize) {
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    while (nSize) {
        // WriteFile takes a 32-bit count, so larger blocks go out in pieces of at most 1 GiB.
        const DWORD nChunk = static_cast<DWORD>(std::min<size_t>(nSize, 1u << 30));
        DWORD nWritten = 0;
        // A write without progress counts as failure; otherwise the loop might not end.
        if (!WriteFile(m_hFile.get(), pBytes, nChunk, &nWritten, nullptr) || nWritten == 0)
            return false;
        pBytes += nWritten;
        nSize -= nWritten;
    }
    return true;
}
