// Byte sinks for text writers: the interface, a memory sink and a buffer in
// front of any other sink, so that small writes cost no system call each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IOutputSink {
  public:
    virtual ~IOutputSink() = default;
    // True when all nSize bytes were taken.
    virtual bool Write(const void* pData, size_t nSize) = 0;
};

class CMemorySink : public IOutputSink {
  public:
    bool Write(const void* pData, size_t nSize) override;
    const std::vector<uint8_t>& Data() const { return m_vecData; }

  private:
    std::vector<uint8_t> m_vecData;
};

// Collects writes and hands them on in large blocks. Once the target has
// refused a block, every later write and flush fails too: what follows a lost
// block is worthless.
class CBufferedSink : public IOutputSink {
  public:
    explicit CBufferedSink(IOutputSink& target, size_t nCapacity = 64 * 1024);
    ~CBufferedSink() override = default;
    CBufferedSink(const CBufferedSink&) = delete;
    CBufferedSink& operator=(const CBufferedSink&) = delete;

    bool Write(const void* pData, size_t nSize) override;
    // Hands on what is buffered; false when anything was ever refused.
    bool Flush();
    bool Failed() const { return m_bFailed; }

  private:
    IOutputSink& m_target;
    std::vector<uint8_t> m_vecBuffer;
    size_t m_nUsed = 0;
    bool m_bFailed = false;
};
