// The archive file: appends go through a buffer, so the many small headers
// of small entries do not each cost a system call.
#pragma once

#include "byte_sink.h"
#include "handles/unique_handle.h"

#include <string>
#include <vector>

namespace zipu {

class CFileSink : public IByteSink {
  public:
    // Creates the file, replacing one of that name.
    bool Create(const std::wstring& strPath);
    bool Write(const uint8_t* pData, size_t nSize) override;
    bool WriteAt(uint64_t nOffset, const uint8_t* pData, size_t nSize) override;
    // Writes what is buffered and closes; false when anything failed.
    bool Close();

  private:
    bool Flush();
    bool WriteAll(const uint8_t* pData, size_t nSize);

    UniqueFile m_hFile;
    std::vector<uint8_t> m_arrPending;
    uint64_t m_nFlushed = 0; // bytes already in the file
    bool m_bFailed = false;
};

} // namespace zipu
