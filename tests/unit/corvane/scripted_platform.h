// A scripted pipe platform, so the transport's tests run without pipes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "pipe_platform.h"

// Thrown where the real platform would end the process, so a test can go on
// and look at what happened before.
struct CProcessEnded {
    int nExitCode;
};

// Thrown where the real pipe would block for ever: nothing scripted is left.
struct CWouldBlock {};

// A pipe platform driven by a script: bytes waiting in the incoming pipe,
// scripted outcomes for opens, reads, peeks and writes, and a record of every
// call made.
class CScriptedPlatform final : public CPipePlatform {
  public:
    // One scripted outcome, used nRepeat times in a row.
    struct CStep {
        bool bOk = true;
        uint32_t nError = 0;
        // Most bytes the call moves (reads and writes); all it may by default.
        uint32_t nMaxBytes = UINT32_MAX;
        long nRepeat = 1;
    };

    static PipeHandle ReadHandle() { return reinterpret_cast<PipeHandle>(0x100); }
    static PipeHandle WriteHandle() { return reinterpret_cast<PipeHandle>(0x200); }

    // Script: what the host has sent so far, and how calls turn out. Calls
    // beyond the scripted steps succeed with everything they may move.
    void SendWords(const std::vector<int32_t>& words);
    void SendBytes(size_t nCount, uint8_t nValue = 0xAB);
    // nCount zero bytes, made up as they are read (for streams of gigabytes).
    void SendZeros(uint64_t nCount);
    uint64_t PipeBytesLeft() const;
    std::deque<CStep> m_openReadSteps;
    std::deque<CStep> m_openWriteSteps;
    std::deque<CStep> m_readSteps;
    std::deque<CStep> m_peekSteps;
    std::deque<CStep> m_writeSteps;
    std::deque<int64_t> m_counterValues;
    bool m_bCounterWorks = true;
    bool m_bFrequencyWorks = true;
    int64_t m_nFrequency = 1000000;
    std::deque<uint32_t> m_tickValues;

    // Record.
    std::vector<std::pair<std::string, bool>> m_opened; // name, for writing
    std::vector<uint32_t> m_readSizes;
    int m_nPeeks = 0;
    std::vector<uint32_t> m_writeSizes;
    std::vector<uint8_t> m_written;
    int m_nPipeFlushes = 0;
    std::vector<PipeHandle> m_closed;
    std::vector<std::pair<std::string, uint32_t>> m_waits;
    long m_nPauses = 0;
    std::vector<std::string> m_debugLines;
    std::vector<std::pair<std::string, std::string>> m_boxes;
    std::vector<int> m_exitCodes;
    // Order of pipe-level events: "open-r", "open-w", "read", "peek",
    // "write", "flush", "close-r", "close-w".
    std::vector<std::string> m_events;

    std::vector<int32_t> WrittenWords() const;
    long CountDebugLines(const std::string& strPrefix) const;

    PipeHandle OpenPipe(const char* pszName, bool bForWriting, uint32_t* pnError) override;
    bool ReadPipe(PipeHandle hPipe, void* pBuffer, uint32_t nBytes, uint32_t* pnRead,
                  uint32_t* pnError) override;
    bool PeekPipe(PipeHandle hPipe, uint32_t* pnAvailable) override;
    bool WritePipe(PipeHandle hPipe, const void* pBuffer, uint32_t nBytes, uint32_t* pnWritten,
                   uint32_t* pnError) override;
    bool FlushPipeBuffers(PipeHandle hPipe) override;
    void ClosePipe(PipeHandle hPipe) override;
    void WaitForPipe(const char* pszName, uint32_t nTimeoutMs) override;
    void Pause(uint32_t nMilliseconds) override;
    [[noreturn]] void EndProcess(int nExitCode) override;
    void DebugOutput(const char* pszText) override;
    void ShowMessageBox(const char* pszText, const char* pszCaption) override;
    bool ReadCounter(int64_t* pnValue) override;
    bool ReadCounterFrequency(int64_t* pnValue) override;
    uint32_t TickCount() override;

  private:
    static bool TakeStep(std::deque<CStep>& steps, CStep* pStep);
    size_t TakeBytes(uint8_t* pBuffer, size_t nCount);

    // What the host has sent and the worker not yet read: byte runs, each
    // either real bytes or a count of zeros.
    struct CRun {
        std::deque<uint8_t> bytes;
        uint64_t nZeros = 0;
    };
    std::deque<CRun> m_pipeIn;
};
