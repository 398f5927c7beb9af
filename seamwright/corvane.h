// The worker's client side of the host's two named pipes: opens them, moves
// 32-bit words through them (read-ahead on the way in, collecting on the way
// out) and keeps the seconds clock. One object holds all of that state and
// the platform it calls; the worker runs on the process's one instance, over
// the Win32 calls. All calls come from one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "pipe_platform.h"

class Corvane {
  public:
    static constexpr int kOpenTries = 1000;
    static constexpr uint32_t kBusyWaitMs = 1000;
    static constexpr uint32_t kBufferWords = 0x40000;
    static constexpr uint32_t kChunkBytes = 0x100000;
    static constexpr int kReadRetries = 100000;
    // Failed writes tolerated in one write loop before output is dropped.
    static constexpr int kWriteRetries = 100000;
    static constexpr uint32_t kRetryPauseMs = 10;
    static constexpr int kMessageChars = 256;
    // Pipe names are formatted into buffers of this size, terminator included.
    static constexpr int kNameChars = 260;

    // Every platform call goes through platform, which must outlive this.
    explicit Corvane(CPipePlatform& platform);
    Corvane(const Corvane&) = delete;
    Corvane& operator=(const Corvane&) = delete;

    // The worker's transport, over the Win32 calls.
    static Corvane& ProcessInstance();

    void CreateClientPipeIn(const char* pszName);
    void CreateClientPipeOut(const char* pszName);

    bool IsIncomingOpen() const { return static_cast<bool>(m_hIncoming); }
    bool IsOutgoingOpen() const { return static_cast<bool>(m_hOutgoing); }

    // Delivers exactly nCount words in the order sent, or ends the process.
    bool ReadFromPipe(int32_t* pWords, uint32_t nCount);
    bool WriteToPipe(const int32_t* pWords, uint32_t nCount, bool bFlush);
    bool FlushPipe();

    double ElapsedSeconds();

    // The debug channel, for the driver's progress and failure lines.
    void DebugOutput(const char* pszText);

    // The block array lent to the merge driver.
    int32_t* GetBlockArray() const { return m_pBlockArray.get(); }
    int32_t GetBlockCapacity() const { return m_nBlockCapacity; }
    // Replaces the block array by one of nWords words (contents not kept).
    // On failure (too large, out of memory) the old array stays and false
    // comes back.
    bool ReplaceBlockArray(int64_t nWords);

    // Closes the incoming pipe, writes out what is collected, flushes and
    // closes the outgoing pipe, frees the transfer buffer.
    void Shutdown();

    bool HasTransferBuffer() const { return m_pTransfer != nullptr; }
    // True once a write loop gave up: every later write is dropped.
    bool IsOutputDropped() const { return m_bOutputDropped; }

  private:
    bool OpenPipe(const char* pszName, bool bForWriting, const char* pszWho, CPipeHandle& hPipe);
    void ReadDirect(uint8_t* pBytes, uint64_t nBytes);
    void ReadAhead();
    void WriteLoop(uint32_t nBytes);

    CPipePlatform& m_platform;
    CPipeHandle m_hIncoming;
    CPipeHandle m_hOutgoing;
    std::unique_ptr<int32_t[]> m_pTransfer;
    uint32_t m_nReadPos = 0;
    uint32_t m_nReadEnd = 0;
    uint32_t m_nWriteCount = 0;
    std::unique_ptr<int32_t[]> m_pBlockArray;
    int32_t m_nBlockCapacity = 0;
    int64_t m_nClockBase = 0;
    int64_t m_nClockFrequency = 0;
    bool m_bOutputDropped = false;
};
