/*
 * Runs a worker process as a debuggee, feeds it words through one named pipe and collects its
 * answer from another. RunWorker creates the pipes before the process, so they exist when the
 * worker looks for them, and gives each its own thread while the calling thread handles debug
 * events. The pipe calls are overlapped and end in FinishIo, which also watches a shared stop
 * event; that is how both threads can be joined even if nobody ever connected. The answer bytes
 * and the log file are read only after the worker has gone and the threads are joined.
 */
#include "worker_run.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <thread>

#ifndef SEAMWRIGHT_RECORDING_DIR
#error "SEAMWRIGHT_RECORDING_DIR must name the folder of the worker and the recording engine"
#endif

namespace {

// A worker that takes longer than this is stuck; it is ended and the run fails.
const DWORD kDeadlineMs = 60000;

// Owns one Win32 handle and cannot be copied, so a handle is closed once. Null and
// INVALID_HANDLE_VALUE both count as empty, because CreateEvent reports failure with the first and
// CreateNamedPipe with the second.
class COwnedHandle {
  public:
    explicit COwnedHandle(HANDLE h = nullptr) : m_h(h) {}
    ~COwnedHandle() { Close(); }
    COwnedHandle(const COwnedHandle&) = delete;
    COwnedHandle& operator=(const COwnedHandle&) = delete;

    HANDLE Get() const { return m_h; }
    bool IsValid() const { return m_h != nullptr && m_h != INVALID_HANDLE_VALUE; }
    // Closes the old handle before taking the new one, so the handle already held must not be
    // passed in. Close goes through here and leaves null, which makes a second Close or the later
    // destructor do nothing.
    void Reset(HANDLE h = nullptr) {
        if (IsValid())
            ::CloseHandle(m_h);
        m_h = h;
    }
    void Close() { Reset(); }

  private:
    HANDLE m_h;
};

// Waits for an overlapped call started on hFile, or for hStop. False when the
// call failed or was stopped (then it is cancelled first).
bool FinishIo(HANDLE hFile, OVERLAPPED* pOverlapped, BOOL bResult, HANDLE hStop, DWORD* pdwBytes) {
    *pdwBytes = 0;
    // ERROR_IO_PENDING is the normal reply to an overlapped call. After any other error nothing is
    // in progress, and a wait on the event would last until the stop.
    if (!bResult && ::GetLastError() != ERROR_IO_PENDING)
        return false;
    // The call's event comes first because the wait reports the lowest signalled index: a call
    // that has completed counts as completed even if the stop event is set as well.
    const HANDLE waits[2] = {pOverlapped->hEvent, hStop};
    // After a stop the cancelled call is still waited for. Until it has really ended, the system
    // may write to the OVERLAPPED and the buffer, and both belong to a caller that is about to
    // return.
    if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        ::CancelIoEx(hFile, pOverlapped);
        ::GetOverlappedResult(hFile, pOverlapped, pdwBytes, TRUE);
        return false;
    }
    return ::GetOverlappedResult(hFile, pOverlapped, pdwBytes, FALSE) != FALSE;
}

// An OVERLAPPED with its own event, for one call at a time. The event is manual reset, so it stays
// signalled after a wait until Restart clears it; Restart must therefore come before each reuse.
struct COverlapped : OVERLAPPED {
    COverlapped() : OVERLAPPED(), m_event(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        hEvent = m_event.Get();
    }
    void Restart() {
        ::ResetEvent(hEvent);
        Internal = InternalHigh = 0;
        Offset = OffsetHigh = 0;
    }
    COwnedHandle m_event;
};

bool ConnectPipe(HANDLE hPipe, HANDLE hStop) {
    COverlapped ov;
    const BOOL bResult = ::ConnectNamedPipe(hPipe, &ov);
    // The worker may open the pipe before ConnectNamedPipe is called. That is a success reported
    // as an error, with no call pending and no event to come, so it must not reach FinishIo.
    if (!bResult && ::GetLastError() == ERROR_PIPE_CONNECTED)
        return true;
    DWORD dwIgnored = 0;
    return FinishIo(hPipe, &ov, bResult, hStop, &dwIgnored);
}

// Leaves the pipe open after the last word, since the handle belongs to RunWorker. The worker gets
// no end of input from it and has to stop at a closing command.
void SendAll(HANDLE hPipe, const std::vector<int32_t>& words, HANDLE hStop) {
    if (!ConnectPipe(hPipe, hStop))
        return;
    const char* pBytes = reinterpret_cast<const char*>(words.data());
    size_t nLeft = words.size() * 4;
    COverlapped ov;
    while (nLeft != 0) {
        // Sends at most 65536 bytes at a time and moves on by what was really written: 70000 bytes
        // go out as 65536 and then 4464 if each write is complete.
        const DWORD dwAsk = static_cast<DWORD>(nLeft < 65536 ? nLeft : 65536);
        ov.Restart();
        DWORD dwWritten = 0;
        const BOOL bResult = ::WriteFile(hPipe, pBytes, dwAsk, nullptr, &ov);
        if (!FinishIo(hPipe, &ov, bResult, hStop, &dwWritten))
            return; // the worker has gone: words after its closing command stay unread
        pBytes += dwWritten;
        nLeft -= dwWritten;
    }
}

// Takes the owner of the handle rather than the handle itself, because the unread case closes the
// pipe here.
void ReceiveAll(COwnedHandle& pipe, bool bCloseUnread, std::vector<char>* pData, HANDLE hStop) {
    if (!ConnectPipe(pipe.Get(), hStop))
        return;
    // Closed only after the connection is made, so the worker opens its answer pipe normally and
    // meets the failure later, when it uses it.
    if (bCloseUnread) {
        pipe.Close();
        return;
    }
    std::vector<char> buffer(65536);
    COverlapped ov;
    for (;;) {
        ov.Restart();
        DWORD dwRead = 0;
        const BOOL bResult =
            ::ReadFile(pipe.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &ov);
        const bool bOk = FinishIo(pipe.Get(), &ov, bResult, hStop, &dwRead);
        // Done before the result is checked, so bytes that arrived with a failed or stopped call
        // are kept. Without such bytes dwRead is 0 and nothing is added.
        pData->insert(pData->end(), buffer.data(), buffer.data() + dwRead);
        if (!bOk)
            return; // broken pipe: the worker closed its end
    }
}

// The test's environment without any TESTENGINE_ setting, then the given
// ones (plain ASCII).
std::vector<wchar_t> BuildEnvironment(const std::vector<std::pair<std::string, std::string>>& vars) {
    // An environment block is a row of zero-terminated "name=value" entries closed by one more
    // zero.
    std::vector<wchar_t> block;
    wchar_t* pEnv = ::GetEnvironmentStringsW();
    for (const wchar_t* p = pEnv; p != nullptr && *p != L'\0'; p += std::wcslen(p) + 1) {
        // Compared without regard to case, as Windows treats variable names. 11 is the length of
        // the prefix. A setting left in the tester's own environment would otherwise change the
        // engine's behaviour in every run.
        if (_wcsnicmp(p, L"TESTENGINE_", 11) == 0)
            continue;
        block.insert(block.end(), p, p + std::wcslen(p) + 1);
    }
    if (pEnv != nullptr)
        ::FreeEnvironmentStringsW(pEnv);
    for (const auto& var : vars) {
        const std::string strEntry = var.first + "=" + var.second;
        block.insert(block.end(), strEntry.begin(), strEntry.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

// A file that cannot be opened gives an empty list, which is how a run without any engine call
// shows up as an empty log.
std::vector<std::string> ReadLines(const std::string& strPath) {
    std::vector<std::string> lines;
    std::ifstream file(strPath);
    std::string strLine;
    while (std::getline(file, strLine)) {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        lines.push_back(strLine);
    }
    return lines;
}

// Copies the text out of the worker's memory, because the event holds only an address in that
// process. Wide or unreadable text becomes an empty string, which the caller still adds as a line.
std::string ReadDebugString(HANDLE hProcess, const OUTPUT_DEBUG_STRING_INFO& info) {
    if (info.fUnicode || info.nDebugStringLength == 0)
        return std::string();
    std::vector<char> text(info.nDebugStringLength);
    SIZE_T nRead = 0;
    if (!::ReadProcessMemory(hProcess, info.lpDebugStringData, text.data(), text.size(), &nRead))
        return std::string();
    // Stops at the terminator or at the bytes really read, so the text need not be terminated. A
    // trailing newline is kept, and the tests expect it.
    return std::string(text.data(), strnlen(text.data(), nRead));
}

} // namespace

// "C:/rec" becomes "C:\rec", while "/opt/rec" first becomes "\opt\rec" and then "Z:\opt\rec".
std::string RecordingFolder() {
    std::string strPath = SEAMWRIGHT_RECORDING_DIR;
    for (char& c : strPath)
        if (c == '/')
            c = '\\';
    // Built on Linux, the folder is reached through Wine's drive for "/".
    if (!strPath.empty() && strPath[0] == '\\')
        strPath = "Z:" + strPath;
    return strPath;
}

CWorkerRunResult RunWorker(const CWorkerRunOptions& options) {
    CWorkerRunResult result;
    // With the process id this gives every run its own pipe and folder names, also between test
    // processes running side by side. The counter is a plain int, so runs must not be started from
    // several threads at once.
    static int s_nSerial = 0;
    const std::string strTag =
        "swdrv_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++s_nSerial);
    const std::string strBase = "\\\\.\\pipe\\" + strTag;

    char szTemp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, szTemp);
    const std::string strFolder = std::string(szTemp) + strTag;
    ::CreateDirectoryA(strFolder.c_str(), nullptr);
    const std::string strLog = strFolder + "\\engine.log";
    ::DeleteFileA(strLog.c_str());

    COwnedHandle forward;
    COwnedHandle backward;
    if (options.bCreatePipes) {
        // Forward carries the input to the worker and backward the answer to the host. Each allows
        // a single instance, so one client can connect.
        forward.Reset(
            ::CreateNamedPipeA((strBase + "_forward").c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr));
        backward.Reset(
            ::CreateNamedPipeA((strBase + "_backward").c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr));
        if (!forward.IsValid() || !backward.IsValid()) {
            result.strError = "could not create the pipes";
            return result;
        }
    }

    // Manual reset, because one SetEvent has to release both threads.
    COwnedHandle stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::vector<char> answerBytes;
    std::atomic<int> nThreadsDone{0};
    std::thread sender;
    std::thread receiver;
    if (options.bCreatePipes) {
        // Both threads use this function's locals by reference, so from here on every path has to
        // reach the joins below.
        sender = std::thread([&] {
            SendAll(forward.Get(), options.input, stop.Get());
            ++nThreadsDone;
        });
        receiver = std::thread([&] {
            ReceiveAll(backward, options.bCloseAnswerUnread, &answerBytes, stop.Get());
            ++nThreadsDone;
        });
    }

    std::vector<std::pair<std::string, std::string>> env = options.engineEnv;
    env.emplace_back("TESTENGINE_LOG", strLog);
    // The block is made of wide characters, so CREATE_UNICODE_ENVIRONMENT is needed even though
    // the process is started with CreateProcessA.
    std::vector<wchar_t> environment = BuildEnvironment(env);

    const std::string strExe = RecordingFolder() + "\\Seamwright.exe";
    std::string strCommandLine = options.strCommandLine.empty() ? strBase : options.strCommandLine;
    // CreateProcessA takes a non-const pointer, hence a writable, terminated copy. The text is the
    // whole command line, with no program name in front.
    std::vector<char> commandLine(strCommandLine.begin(), strCommandLine.end());
    commandLine.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // Started as our debuggee, so its debug channel comes to us.
    result.bStarted = ::CreateProcessA(strExe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                       DEBUG_ONLY_THIS_PROCESS | CREATE_UNICODE_ENVIRONMENT,
                                       environment.data(), RecordingFolder().c_str(), &si, &pi) != FALSE;
    if (!result.bStarted) {
        result.strError = "could not start " + strExe + ", error " + std::to_string(::GetLastError());
    } else {
        COwnedHandle process(pi.hProcess);
        COwnedHandle thread(pi.hThread);
        // The unsigned difference stays right when the tick counter wraps to 0.
        const DWORD dwStart = ::GetTickCount();
        bool bTerminated = false;
        // Debug events can be waited for only by the thread that started the process, which is why
        // the pipes are served elsewhere. After a termination the loop goes on until the exit
        // event arrives.
        for (;;) {
            // Checked on every turn: a stuck worker may still talk all the time.
            if (!bTerminated && ::GetTickCount() - dwStart > kDeadlineMs) {
                ::TerminateProcess(process.Get(), 0xDEAD);
                bTerminated = true;
            }
            DEBUG_EVENT event;
            // The wait is short so that the deadline is also checked while the worker is silent.
            if (!::WaitForDebugEvent(&event, 200))
                continue;
            // This value matters for exceptions, where it means the debugger has handled them; for
            // the other events either value simply lets the worker go on.
            DWORD dwContinue = DBG_CONTINUE;
            bool bExited = false;
            switch (event.dwDebugEventCode) {
            // The file handles in this event and in the DLL event belong to the debugger and would
            // otherwise pile up with every run.
            case CREATE_PROCESS_DEBUG_EVENT:
                if (event.u.CreateProcessInfo.hFile != nullptr)
                    ::CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile != nullptr)
                    ::CloseHandle(event.u.LoadDll.hFile);
                break;
            case OUTPUT_DEBUG_STRING_EVENT:
                result.debugLines.push_back(ReadDebugString(process.Get(), event.u.DebugString));
                break;
            case EXCEPTION_DEBUG_EVENT:
                // The loader's breakpoint is ours to pass; everything else
                // (the engine's C++ throws) goes to the worker's handlers.
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                    dwContinue = DBG_EXCEPTION_NOT_HANDLED;
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                result.nExitCode = event.u.ExitProcess.dwExitCode;
                // A flag rather than a direct exit, because the exit event too must be continued
                // before the process can finish.
                bExited = true;
                break;
            default:
                break;
            }
            ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, dwContinue);
            if (bExited)
                break;
        }
        ::WaitForSingleObject(process.Get(), INFINITE);
        result.bEnded = !bTerminated;
    }

    // The worker is gone: its pipe ends are closed, so the threads finish on
    // their own once the answer is drained; the stop event covers a worker
    // that never connected.
    if (options.bCreatePipes) {
        // Setting the stop event at once could cut off answer bytes still waiting in the pipe, so
        // the threads get up to 10 seconds to finish by themselves. If the worker never started,
        // both are still waiting for a client and the full time passes.
        const DWORD dwGrace = ::GetTickCount();
        while (nThreadsDone.load() < 2 && ::GetTickCount() - dwGrace < 10000)
            ::Sleep(10);
        ::SetEvent(stop.Get());
        sender.join();
        receiver.join();
    }

    // A broken length is reported, but the whole words are still handed over: 10 bytes give the
    // error text and 2 words.
    if (answerBytes.size() % 4 != 0)
        result.strError = "answer of " + std::to_string(answerBytes.size()) + " bytes";
    result.answer.resize(answerBytes.size() / 4);
    if (!result.answer.empty())
        std::memcpy(result.answer.data(), answerBytes.data(), result.answer.size() * 4);
    result.engineLog = ReadLines(strLog);
    ::DeleteFileA(strLog.c_str());
    ::RemoveDirectoryA(strFolder.c_str());
    return result;
}
