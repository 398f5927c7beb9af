// An output sink on a new file: created (or replaced) for reading and
// writing, not shared while it is open.
#pragma once

#include "registry/output_sink.h"

#include "handles/unique_handle.h"

#include <windows.h>

#include <memory>
#include <string>

class CFileSink : public IOutputSink {
  public:
    // Null when the file cannot be created.
    static std::unique_ptr<CFileSink> Create(const std::wstring& strPath);

    CFileSink(const CFileSink&) = delete;
    CFileSink& operator=(const CFileSink&) = delete;

    bool Write(const void* pData, size_t nSize) override;

  private:
    explicit CFileSink(UniqueFile hFile) : m_hFile(std::move(hFile)) {}

    UniqueFile m_hFile;
};
