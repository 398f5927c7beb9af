// Little-endian fields for zip records, encoded byte by byte so the layout
// never depends on the host's struct packing or byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zipu {

class CLeBuffer {
  public:
    void Put16(uint16_t nValue);
    void Put32(uint32_t nValue);
    void Put64(uint64_t nValue);
    void PutBytes(const void* pData, size_t nSize);
    void PutString(const std::string& str) { PutBytes(str.data(), str.size()); }

    const uint8_t* Data() const { return m_arrBytes.data(); }
    size_t Size() const { return m_arrBytes.size(); }
    void Clear() { m_arrBytes.clear(); }

  private:
    std::vector<uint8_t> m_arrBytes;
};

inline uint16_t GetLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t GetLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t GetLe64(const uint8_t* p) {
    return static_cast<uint64_t>(GetLe32(p)) | (static_cast<uint64_t>(GetLe32(p + 4)) << 32);
}

} // namespace zipu
