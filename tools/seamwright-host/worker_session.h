// The host's side of one worker run over the two named pipes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "handles/unique_handle.h"
#include "result_stream.h"

// Seconds since Start was called.
struct CSessionTimes {
    double m_dConnected = 0; // both pipes opened by the worker
    double m_dSent = 0;      // last byte of the input written
    double m_dClosed = 0;    // closing 0 word received
    double m_dEnded = 0;     // worker process ended
};

// The host's side of one worker run: it creates the two pipes, starts the
// worker with their base name as its whole command line, sends the input on
// "<base>_forward" while a second thread drains "<base>_backward" (the
// worker blocks after each write until the host has read it), and waits for
// the worker to end. A worker that is still running when the session dies
// is ended.
class CWorkerSession {
  public:
    CWorkerSession();
    ~CWorkerSession();
    CWorkerSession(const CWorkerSession&) = delete;
    CWorkerSession& operator=(const CWorkerSession&) = delete;

    // nTimeoutMs bounds the whole session from here on (0: no bound).
    bool Start(const std::string& strWorkerPath, uint32_t nTimeoutMs, std::string& strError);
    // Sends the bytes (whole words, little-endian) and collects the answer.
    // False when sending, receiving or the worker's end went wrong; the
    // stream keeps whatever arrived.
    bool Exchange(const uint8_t* pBytes, size_t nBytes, CResultStream& result, std::string& strError);

    uint32_t ExitCode() const { return m_nExitCode; }
    const CSessionTimes& Times() const { return m_times; }
    const std::string& PipeBase() const { return m_strBase; }

    // Seamwright.exe in the folder of the running program.
    static std::string DefaultWorkerPath();
    // "\\.\pipe\seamwright-<pid>-<tick>-<counter>": unique per call.
    static std::string UniquePipeBase();

  private:
    double Now() const;
    DWORD RemainingMs() const;
    // Completes one overlapped read or write; 0 or the error code, with
    // ERROR_TIMEOUT when the session's time ran out.
    DWORD FinishIo(HANDLE hPipe, OVERLAPPED& ov, BOOL bDone, DWORD& nBytes);
    bool Connect(HANDLE hPipe, const char* pszWhich, std::string& strError);
    void ReadAnswer(CResultStream& result, std::string& strError);
    void EndWorker();

    std::string m_strBase;
    UniqueFile m_hForward;
    UniqueFile m_hBackward;
    UniqueKernelHandle m_hProcess;
    UniqueKernelHandle m_hAbort;
    LARGE_INTEGER m_liStart{};
    LARGE_INTEGER m_liFrequency{};
    ULONGLONG m_nDeadline = 0; // GetTickCount64 value; 0: none
    uint32_t m_nExitCode = 0;
    CSessionTimes m_times;
};
