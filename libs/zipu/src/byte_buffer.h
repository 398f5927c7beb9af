// A growable byte block that is never zero-filled and reports allocation
// failure as a value, so a failed allocation fails one packing, not the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace zipu {

class CByteBuffer {
  public:
    CByteBuffer() = default;
    CByteBuffer(CByteBuffer&& other) noexcept { Swap(other); }
    CByteBuffer& operator=(CByteBuffer&& other) noexcept {
        CByteBuffer moved(std::move(other));
        Swap(moved);
        return *this;
    }
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    void Swap(CByteBuffer& other) noexcept {
        m_pData.swap(other.m_pData);
        std::swap(m_nCapacity, other.m_nCapacity);
        std::swap(m_nSize, other.m_nSize);
    }

    // Keeps the content up to nCapacity when it has to grow.
    bool Reserve(size_t nCapacity);
    bool Resize(size_t nSize);

    uint8_t* Data() { return m_pData.get(); }
    const uint8_t* Data() const { return m_pData.get(); }
    size_t Size() const { return m_nSize; }
    size_t Capacity() const { return m_nCapacity; }

  private:
    std::unique_ptr<uint8_t[]> m_pData;
    size_t m_nCapacity = 0;
    size_t m_nSize = 0;
};

} // namespace zipu
