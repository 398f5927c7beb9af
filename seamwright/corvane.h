#pragma once

#include <cstdint>
#include <memory>

#include "pipe_platform.h"

// The worker's client side of the host's two named pipes: opens them, moves
// 32-bit words through them (read-ahead on the way in, collecting on the way
// out) and keeps the seconds clock. One set of state per process; all calls
// come from the worker's single thread.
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

    static void CreateClientPipeIn(const char* pszName);
    static void CreateClientPipeOut(const char* pszName);

    static bool IsIncomingOpen() { return static_cast<bool>(s_hIncoming); }
    static bool IsOutgoingOpen() { return static_cast<bool>(s_hOutgoing); }

    // Delivers exactly nCount words in the order sent, or ends the process.
    static bool ReadFromPipe(int32_t* pWords, uint32_t nCount);
    static bool WriteToPipe(const int32_t* pWords, uint32_t nCount, bool bFlush);
    static bool FlushPipe();

    static double ElapsedSeconds();

    // The debug channel, for the driver's progress and failure lines.
    static void DebugOutput(const char* pszText);

    // The block array lent to the merge driver.
    static int32_t* GetBlockArray() { return s_pBlockArray.get(); }
    static int32_t GetBlockCapacity() { return s_nBlockCapacity; }
    // Replaces the block array by one of nWords words (contents not kept).
    // On failure (too large, out of memory) the old array stays and false
    // comes back.
    static bool ReplaceBlockArray(int64_t nWords);

    // Closes the incoming pipe, writes out what is collected, flushes and
    // closes the outgoing pipe, frees the transfer buffer.
    static void Shutdown();

    static bool HasTransferBuffer() { return s_pTransfer != nullptr; }
    // True once a write loop gave up: every later write is dropped.
    static bool IsOutputDropped() { return s_bOutputDropped; }

    // For tests: route every platform call through pPlatform (null restores
    // the Win32 calls).
    static void SetPlatform(CPipePlatform* pPlatform);
    // For tests: closes the pipes and returns every piece of state to its
    // start value, the block array and the clock included.
    static void ResetForTests();

  private:
    static bool OpenPipe(const char* pszName, bool bForWriting, const char* pszWho, CPipeHandle& hPipe);
    static void ReadDirect(uint8_t* pBytes, uint64_t nBytes);
    static void ReadAhead();
    static void WriteLoop(uint32_t nBytes);

    static CPipePlatform* s_pPlatform;
    static CPipeHandle s_hIncoming;
    static CPipeHandle s_hOutgoing;
    static std::unique_ptr<int32_t[]> s_pTransfer;
    static uint32_t s_nReadPos;
    static uint32_t s_nReadEnd;
    static uint32_t s_nWriteCount;
    static std::unique_ptr<int32_t[]> s_pBlockArray;
    static int32_t s_nBlockCapacity;
    static int64_t s_nClockBase;
    static int64_t s_nClockFrequency;
    static bool s_bOutputDropped;
};
