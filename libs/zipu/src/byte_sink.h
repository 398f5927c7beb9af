// Where the zip writer puts its bytes: a file for the library, memory for tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zipu {

class IByteSink {
  public:
    virtual ~IByteSink() = default;
    // Appends at the end.
    virtual bool Write(const uint8_t* pData, size_t nSize) = 0;
    // Overwrites bytes written earlier: a local header is completed once its data is out.
    virtual bool WriteAt(uint64_t nOffset, const uint8_t* pData, size_t nSize) = 0;
};

} // namespace zipu
