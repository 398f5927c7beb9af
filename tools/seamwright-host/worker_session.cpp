/*
 * Runs a worker process and trades bytes with it over two overlapped named pipes. Start must
 * succeed before Exchange is called: it sets the deadline, creates the pipes, launches the process
 * and waits for both connections. Exchange then sends on the calling thread while ReadAnswer
 * receives on a second one, and both complete their operations through FinishIo. The two threads
 * share the deadline and the m_hAbort event, by which one that fails stops the other. EndWorker is
 * the common way out and records the exit code.
 */
#include "worker_session.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Size asked for the pipe buffers and upper limit of one read or write: 1048576 bytes, or 262144
// words.
const DWORD kChunkBytes = 0x100000;

std::string ErrorText(DWORD nError) {
    char szBuf[32];
    std::snprintf(szBuf, sizeof szBuf, "error %lu", static_cast<unsigned long>(nError));
    return szBuf;
}

// These codes mean that the other end has closed. ReadAnswer takes that as the end of the answer,
// and Exchange forgives it when the answer is complete.
bool IsPipeGone(DWORD nError) {
    return nError == ERROR_BROKEN_PIPE || nError == ERROR_NO_DATA || nError == ERROR_PIPE_NOT_CONNECTED;
}

// An event for one overlapped operation.
struct COverlapped {
    OVERLAPPED m_ov{};
    // Manual reset, so the event stays set after a wait has seen it; Rearm clears it for the next
    // operation.
    UniqueKernelHandle m_hEvent{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    COverlapped() { m_ov.hEvent = m_hEvent.get(); }
    // Call only when no operation is pending, because the system uses the structure until the
    // operation is complete. The event handle is carried over the zeroing.
    void Rearm() {
        const HANDLE hEvent = m_ov.hEvent;
        m_ov = OVERLAPPED{};
        m_ov.hEvent = hEvent;
        ::ResetEvent(hEvent);
    }
};

} // namespace

// The abort event is manual reset and is not cleared again in this class: once set, it is seen by
// the other thread at its next wait and by Exchange after the join. The clock behind Now also
// starts here.
CWorkerSession::CWorkerSession() : m_hAbort(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    ::QueryPerformanceFrequency(&m_liFrequency);
    ::QueryPerformanceCounter(&m_liStart);
}

CWorkerSession::~CWorkerSession() {
    EndWorker();
}

std::string CWorkerSession::DefaultWorkerPath() {
    std::vector<char> arrPath(MAX_PATH);
    for (;;) {
        // A result equal to the buffer size means the path was cut off, so the buffer doubles and
        // the call is repeated. If the path cannot be had at all, the bare file name is returned.
        const DWORD n = ::GetModuleFileNameA(nullptr, arrPath.data(), static_cast<DWORD>(arrPath.size()));
        if (n == 0)
            return "Seamwright.exe";
        if (n < arrPath.size())
            break;
        arrPath.resize(arrPath.size() * 2);
    }
    std::string strPath = arrPath.data();
    const size_t nSlash = strPath.find_last_of("\\/");
    return (nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1)) + "Seamwright.exe";
}

std::string CWorkerSession::UniquePipeBase() {
    // Calls within the same tick differ by the counter, which is atomic so that this holds between
    // threads too; the process id separates running hosts.
    static std::atomic<unsigned> s_nCounter{0};
    char szBase[128];
    std::snprintf(szBase, sizeof szBase, "\\\\.\\pipe\\seamwright-%lu-%llu-%u",
                  static_cast<unsigned long>(::GetCurrentProcessId()),
                  static_cast<unsigned long long>(::GetTickCount64()), s_nCounter++);
    return szBase;
}

double CWorkerSession::Now() const {
    LARGE_INTEGER li;
    ::QueryPerformanceCounter(&li);
    return static_cast<double>(li.QuadPart - m_liStart.QuadPart) /
           static_cast<double>(m_liFrequency.QuadPart);
}

// The time left for a wait: with a deadline of 10000 and a tick count of 9400 it is 600, and from
// 10000 on it is 0. A wait of 0 still notices an operation that is already complete.
DWORD CWorkerSession::RemainingMs() const {
    if (m_nDeadline == 0)
        return INFINITE;
    const ULONGLONG nNow = ::GetTickCount64();
    return nNow >= m_nDeadline ? 0 : static_cast<DWORD>(m_nDeadline - nNow);
}

// Must directly follow the ReadFile or WriteFile call, as it reads that call's GetLastError. After
// a timeout or an abort it cancels the operation and waits until the system has let go of it,
// because ov and the data buffer belong to the caller and may vanish on return. nBytes can be
// above zero even with an error.
DWORD CWorkerSession::FinishIo(HANDLE hPipe, OVERLAPPED& ov, BOOL bDone, DWORD& nBytes) {
    nBytes = 0;
    if (!bDone) {
        const DWORD nError = ::GetLastError();
        if (nError != ERROR_IO_PENDING)
            return nError;
        // The operation comes first: if both events are set, the lower index wins and the finished
        // transfer counts.
        const HANDLE arrWait[2] = {ov.hEvent, m_hAbort.get()};
        const DWORD nWait = ::WaitForMultipleObjects(2, arrWait, FALSE, RemainingMs());
        if (nWait != WAIT_OBJECT_0) {
            ::CancelIoEx(hPipe, &ov);
            ::GetOverlappedResult(hPipe, &ov, &nBytes, TRUE);
            return nWait == WAIT_TIMEOUT ? ERROR_TIMEOUT : ERROR_OPERATION_ABORTED;
        }
    }
    if (!::GetOverlappedResult(hPipe, &ov, &nBytes, FALSE))
        return ::GetLastError();
    return 0;
}

bool CWorkerSession::Connect(HANDLE hPipe, const char* pszWhich, std::string& strError) {
    COverlapped io;
    if (!::ConnectNamedPipe(hPipe, &io.m_ov)) {
        const DWORD nError = ::GetLastError();
        // The worker opened the pipe before ConnectNamedPipe was called, which is a success.
        if (nError == ERROR_PIPE_CONNECTED)
            return true;
        if (nError != ERROR_IO_PENDING) {
            strError = std::string("cannot wait for the worker on the ") + pszWhich + " pipe (" +
                       ErrorText(nError) + ")";
            return false;
        }
        // Watching the process too reports a worker that dies early at once, instead of waiting
        // for a time limit that may not exist.
        const HANDLE arrWait[2] = {io.m_ov.hEvent, m_hProcess.get()};
        const DWORD nWait = ::WaitForMultipleObjects(2, arrWait, FALSE, RemainingMs());
        if (nWait != WAIT_OBJECT_0) {
            ::CancelIoEx(hPipe, &io.m_ov);
            // Waits for the cancelled operation to finish, since io lives on this stack frame.
            DWORD nIgnored = 0;
            ::GetOverlappedResult(hPipe, &io.m_ov, &nIgnored, TRUE);
            if (nWait == WAIT_OBJECT_0 + 1) {
                DWORD nCode = 0;
                ::GetExitCodeProcess(m_hProcess.get(), &nCode);
                m_nExitCode = nCode;
                // Shown as signed, so 0xFFFFFFFF reads as -1.
                strError = std::string("the worker ended with exit code ") +
                           std::to_string(static_cast<int32_t>(nCode)) + " before it opened the " + pszWhich +
                           " pipe";
            } else {
                strError = std::string("timed out waiting for the worker to open the ") + pszWhich + " pipe";
            }
            return false;
        }
        DWORD nIgnored = 0;
        if (!::GetOverlappedResult(hPipe, &io.m_ov, &nIgnored, FALSE)) {
            strError = std::string("the worker did not connect to the ") + pszWhich + " pipe (" +
                       ErrorText(::GetLastError()) + ")";
            return false;
        }
    }
    return true;
}

bool CWorkerSession::Start(const std::string& strWorkerPath, uint32_t nTimeoutMs, std::string& strError) {
    // Set before anything else, so the time spent on launching and connecting also counts against
    // the limit for Exchange.
    m_nDeadline = nTimeoutMs == 0 ? 0 : ::GetTickCount64() + nTimeoutMs;
    const DWORD nAttributes = ::GetFileAttributesA(strWorkerPath.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES || (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        strError = "worker not found: " + strWorkerPath;
        return false;
    }

    m_strBase = UniquePipeBase();
    // Byte mode, one instance each; the worker reads "_forward" and writes
    // "_backward".
    const DWORD nPipeMode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT;
    m_hForward.reset(
        ::CreateNamedPipeA((m_strBase + "_forward").c_str(),
                           PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                           nPipeMode, 1, kChunkBytes, kChunkBytes, 0, nullptr));
    m_hBackward.reset(
        ::CreateNamedPipeA((m_strBase + "_backward").c_str(),
                           PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                           nPipeMode, 1, kChunkBytes, kChunkBytes, 0, nullptr));
    if (!m_hForward || !m_hBackward) {
        strError = "cannot create the pipes " + m_strBase + "_forward/_backward (" +
                   ErrorText(::GetLastError()) + ")";
        return false;
    }

    // The command line is the base name alone, not a program name first.
    std::vector<char> arrCommandLine(m_strBase.begin(), m_strBase.end());
    arrCommandLine.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessA(strWorkerPath.c_str(), arrCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &si, &pi)) {
        strError = "cannot start the worker " + strWorkerPath + " (" + ErrorText(::GetLastError()) + ")";
        return false;
    }
    ::CloseHandle(pi.hThread);
    // Stored before Connect, which waits on this handle, and before any failure that needs
    // EndWorker.
    m_hProcess.reset(pi.hProcess);

    // The worker opens "_forward" first, then "_backward".
    if (!Connect(m_hForward.get(), "forward", strError) ||
        !Connect(m_hBackward.get(), "backward", strError)) {
        EndWorker();
        return false;
    }
    m_times.m_dConnected = Now();
    return true;
}

// Runs on the reader thread and goes on past the closing 0 word until the worker closes the pipe.
// The form of the answer is not judged here or in Exchange; that is left to the stream's Finish.
void CWorkerSession::ReadAnswer(CResultStream& result, std::string& strError) {
    std::vector<uint8_t> arrBuffer(kChunkBytes);
    COverlapped io;
    for (;;) {
        io.Rearm();
        DWORD nBytes = 0;
        const BOOL bDone = ::ReadFile(m_hBackward.get(), arrBuffer.data(), kChunkBytes, nullptr, &io.m_ov);
        const DWORD nError = FinishIo(m_hBackward.get(), io.m_ov, bDone, nBytes);
        // Handled before the error code, so bytes that came with a failing read are kept.
        if (nBytes > 0) {
            const bool bWasClosed = result.IsClosed();
            result.Feed(arrBuffer.data(), nBytes);
            if (!bWasClosed && result.IsClosed())
                m_times.m_dClosed = Now();
        }
        if (nError == 0)
            continue;
        // The worker closing its end is the normal end of the answer.
        if (!IsPipeGone(nError)) {
            strError = nError == ERROR_TIMEOUT ? "timed out waiting for the worker's answer"
                       : nError == ERROR_OPERATION_ABORTED
                           ? "reading the answer was abandoned"
                           : "reading the worker's answer failed (" + ErrorText(nError) + ")";
            // The worker would block on its next write: stop the sender too.
            ::SetEvent(m_hAbort.get());
        }
        return;
    }
}

bool CWorkerSession::Exchange(const uint8_t* pBytes, size_t nBytes, CResultStream& result,
                              std::string& strError) {
    std::string strReadError;
    // Started before the first write, so that a worker stuck on its output cannot stop taking
    // input. Until the join, result and strReadError belong to this thread.
    std::thread reader([&] { ReadAnswer(result, strReadError); });

    std::string strWriteError;
    bool bInputClosed = false;
    size_t nSent = 0;
    COverlapped io;
    while (nSent < nBytes) {
        // An input of 2500000 bytes goes out as 1048576, 1048576 and 402848.
        const DWORD nChunk = static_cast<DWORD>(std::min<size_t>(kChunkBytes, nBytes - nSent));
        io.Rearm();
        DWORD nWritten = 0;
        const BOOL bDone = ::WriteFile(m_hForward.get(), pBytes + nSent, nChunk, nullptr, &io.m_ov);
        const DWORD nError = FinishIo(m_hForward.get(), io.m_ov, bDone, nWritten);
        nSent += nWritten;
        if (nError == 0)
            continue;
        if (IsPipeGone(nError)) {
            // The worker is gone or has stopped reading; its answer (if
            // any) still comes on the other pipe.
            bInputClosed = true;
            strWriteError = "the worker closed its input pipe after " + std::to_string(nSent / 4) + " of " +
                            std::to_string(nBytes / 4) + " words";
        } else {
            strWriteError = nError == ERROR_TIMEOUT ? "timed out sending the input"
                                                    : "sending the input failed (" + ErrorText(nError) + ")";
            ::SetEvent(m_hAbort.get());
        }
        break;
    }
    // Also taken when sending broke off early.
    m_times.m_dSent = Now();
    reader.join();
    // Our end of the input stays open until the answer is in: the worker
    // may still be reading what was sent.
    m_hForward.reset();

    // One side gave up, so the worker is ended at once; m_hProcess is then empty and the wait
    // below is skipped.
    if (::WaitForSingleObject(m_hAbort.get(), 0) == WAIT_OBJECT_0)
        EndWorker();
    if (m_hProcess && ::WaitForSingleObject(m_hProcess.get(), RemainingMs()) == WAIT_OBJECT_0) {
        DWORD nCode = 0;
        ::GetExitCodeProcess(m_hProcess.get(), &nCode);
        m_nExitCode = nCode;
        m_times.m_dEnded = Now();
        m_hProcess.reset();
    }
    // Noted before EndWorker, which clears the handle.
    const bool bStillRunning = static_cast<bool>(m_hProcess);
    EndWorker();

    // Input left unsent after a complete answer is no fault: the worker
    // never reads past its closing command.
    if (!strWriteError.empty() && !(bInputClosed && result.IsClosed())) {
        strError = strWriteError;
        return false;
    }
    if (!strReadError.empty()) {
        strError = strReadError;
        return false;
    }
    if (bStillRunning) {
        strError = "timed out waiting for the worker to end";
        return false;
    }
    return true;
}

// Does nothing without a process, so repeated calls are harmless and the recorded exit code stays.
void CWorkerSession::EndWorker() {
    if (!m_hProcess)
        return;
    // A wait of 0 only asks whether the process still runs; one that has already ended keeps its
    // own exit code. TerminateProcess returns before the process is gone, hence the second wait
    // ahead of reading the code.
    if (::WaitForSingleObject(m_hProcess.get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(m_hProcess.get(), 1);
        ::WaitForSingleObject(m_hProcess.get(), 5000);
    }
    DWORD nCode = 0;
    if (::GetExitCodeProcess(m_hProcess.get(), &nCode))
        m_nExitCode = nCode;
    m_hProcess.reset();
}
