// The operating-system calls the pipe transport makes, behind one small
// interface so the transport itself stays free of windows.h and can be driven
// by a scripted platform in tests. The Win32 implementation is
// pipe_platform_win32.cpp.
#pragma once

#include <cstdint>

using PipeHandle = void*;

// Same value as the platform's invalid file handle.
inline PipeHandle InvalidPipeHandle() {
    return reinterpret_cast<PipeHandle>(static_cast<intptr_t>(-1));
}

// Error codes the transport tells apart.
enum : uint32_t {
    kErrorInvalidHandle = 6,
    kErrorBrokenPipe = 109,
    kErrorPipeBusy = 231,
    kErrorNoData = 232,
    kErrorPipeNotConnected = 233,
};

class CPipePlatform {
  public:
    // Opens a named pipe (read or write access, no sharing, existing pipe
    // only). Returns InvalidPipeHandle() and sets *pnError on failure.
    virtual PipeHandle OpenPipe(const char* pszName, bool bForWriting, uint32_t* pnError) = 0;
    // Synchronous read; *pnRead holds the bytes read even when it fails.
    virtual bool ReadPipe(PipeHandle hPipe, void* pBuffer, uint32_t nBytes, uint32_t* pnRead,
                          uint32_t* pnError) = 0;
    // Total bytes waiting in the pipe, without reading them.
    virtual bool PeekPipe(PipeHandle hPipe, uint32_t* pnAvailable) = 0;
    // Synchronous write; *pnWritten holds the bytes written even when it fails.
    virtual bool WritePipe(PipeHandle hPipe, const void* pBuffer, uint32_t nBytes, uint32_t* pnWritten,
                           uint32_t* pnError) = 0;
    // Returns when the reader has taken what was written.
    virtual bool FlushPipeBuffers(PipeHandle hPipe) = 0;
    virtual void ClosePipe(PipeHandle hPipe) = 0;
    virtual void WaitForPipe(const char* pszName, uint32_t nTimeoutMs) = 0;
    virtual void Pause(uint32_t nMilliseconds) = 0;
    [[noreturn]] virtual void EndProcess(int nExitCode) = 0;
    virtual void DebugOutput(const char* pszText) = 0;
    // A modal box with one OK button and no owner window.
    virtual void ShowMessageBox(const char* pszText, const char* pszCaption) = 0;
    virtual bool ReadCounter(int64_t* pnValue) = 0;
    virtual bool ReadCounterFrequency(int64_t* pnValue) = 0;
    virtual uint32_t TickCount() = 0;

  protected:
    // Never deleted through this interface: the Win32 one is a process-wide
    // object, scripted ones belong to their tests.
    ~CPipePlatform() = default;
};

// The real calls; one object for the whole process.
CPipePlatform& GetWin32PipePlatform();

// Owner of one pipe handle; closes it through the platform that opened it.
class CPipeHandle {
  public:
    CPipeHandle() = default;
    CPipeHandle(const CPipeHandle&) = delete;
    CPipeHandle& operator=(const CPipeHandle&) = delete;
    ~CPipeHandle() { Reset(); }

    PipeHandle Get() const { return m_hPipe; }
    explicit operator bool() const { return m_hPipe != InvalidPipeHandle(); }

    // Closes the held handle (if any) and takes hPipe.
    void Reset(PipeHandle hPipe = InvalidPipeHandle(), CPipePlatform* pPlatform = nullptr) {
        if (m_hPipe != InvalidPipeHandle() && m_pPlatform != nullptr)
            m_pPlatform->ClosePipe(m_hPipe);
        m_hPipe = hPipe;
        m_pPlatform = pPlatform;
    }

  private:
    PipeHandle m_hPipe = InvalidPipeHandle();
    CPipePlatform* m_pPlatform = nullptr;
};
