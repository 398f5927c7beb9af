/*
 * Hands the pipe transport's system calls straight to Win32 and reports failures as return values
 * instead of exceptions. The pipe calls pass no OVERLAPPED structure, so each blocks its thread
 * until Windows has finished it. Open, read and write also deliver an error code, 0 on success,
 * which the transport compares with the codes in the header. The class has no fields, so one
 * shared object serves the whole process.
 */
#include "pipe_platform.h"

#include <windows.h>

namespace {

class CWin32PipePlatform final : public CPipePlatform {
  public:
    PipeHandle OpenPipe(const char* pszName, bool bForWriting, uint32_t* pnError) override {
        // The share mode of 0 and OPEN_EXISTING mean the name must already exist as a pipe, and
        // the handle works in one direction.
        HANDLE hPipe = ::CreateFileA(pszName, bForWriting ? GENERIC_WRITE : GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        *pnError = hPipe == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        return hPipe;
    }

    bool ReadPipe(PipeHandle hPipe, void* pBuffer, uint32_t nBytes, uint32_t* pnRead,
                  uint32_t* pnError) override {
        DWORD dwRead = 0;
        // A pipe read may succeed with fewer bytes than asked for, so callers must go by *pnRead
        // and not by the return value alone.
        const BOOL bOk = ::ReadFile(hPipe, pBuffer, nBytes, &dwRead, nullptr);
        *pnRead = dwRead;
        *pnError = bOk ? 0 : ::GetLastError();
        return bOk != FALSE;
    }

    bool PeekPipe(PipeHandle hPipe, uint32_t* pnAvailable) override {
        DWORD dwAvailable = 0;
        const BOOL bOk = ::PeekNamedPipe(hPipe, nullptr, 0, nullptr, &dwAvailable, nullptr);
        *pnAvailable = dwAvailable;
        return bOk != FALSE;
    }

    bool WritePipe(PipeHandle hPipe, const void* pBuffer, uint32_t nBytes, uint32_t* pnWritten,
                   uint32_t* pnError) override {
        DWORD dwWritten = 0;
        const BOOL bOk = ::WriteFile(hPipe, pBuffer, nBytes, &dwWritten, nullptr);
        *pnWritten = dwWritten;
        *pnError = bOk ? 0 : ::GetLastError();
        return bOk != FALSE;
    }

    bool FlushPipeBuffers(PipeHandle hPipe) override { return ::FlushFileBuffers(hPipe) != FALSE; }

    void ClosePipe(PipeHandle hPipe) override { ::CloseHandle(hPipe); }

    void WaitForPipe(const char* pszName, uint32_t nTimeoutMs) override {
        ::WaitNamedPipeA(pszName, nTimeoutMs);
    }

    void Pause(uint32_t nMilliseconds) override { ::Sleep(nMilliseconds); }

    // ExitProcess does not unwind the stack, so destructors of live locals, such as a CPipeHandle,
    // do not run.
    [[noreturn]] void EndProcess(int nExitCode) override { ::ExitProcess(static_cast<UINT>(nExitCode)); }

    void DebugOutput(const char* pszText) override { ::OutputDebugStringA(pszText); }

    void ShowMessageBox(const char* pszText, const char* pszCaption) override {
        ::MessageBoxA(nullptr, pszText, pszCaption, MB_OK);
    }

    bool ReadCounter(int64_t* pnValue) override {
        LARGE_INTEGER li;
        if (!::QueryPerformanceCounter(&li))
            return false;
        *pnValue = li.QuadPart;
        return true;
    }

    bool ReadCounterFrequency(int64_t* pnValue) override {
        LARGE_INTEGER li;
        if (!::QueryPerformanceFrequency(&li))
            return false;
        *pnValue = li.QuadPart;
        return true;
    }

    // The millisecond count wraps to 0 after about 49.7 days. Unsigned subtraction still gives the
    // right span: from 0xFFFFFFFB to 5 is 10 ms.
    uint32_t TickCount() override { return ::GetTickCount(); }
};

} // namespace

CPipePlatform& GetWin32PipePlatform() {
    // No state and no destructor to run: usable until the process ends.
    static CWin32PipePlatform s_platform;
    return s_platform;
}
