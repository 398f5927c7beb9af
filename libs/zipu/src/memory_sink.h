// A sink that keeps the archive in memory; it can be told to fail after a
// number of bytes, to exercise the writer's error paths.
#pragma once

#include "byte_sink.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace zipu {

class CMemorySink : public IByteSink {
  public:
    bool Write(const uint8_t* pData, size_t nSize) override;
    bool WriteAt(uint64_t nOffset, const uint8_t* pData, size_t nSize) override;

    void FailAfter(uint64_t nBytes) { m_nFailAfter = nBytes; }
    const std::vector<uint8_t>& Bytes() const { return m_arrBytes; }

  private:
    std::vector<uint8_t> m_arrBytes;
    uint64_t m_nFailAfter = std::numeric_limits<uint64_t>::max();
};

} // namespace zipu
