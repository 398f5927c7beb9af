// A small stand-in for the CAM host, to show the crash report end to end.
// With /crash it really crashes: its crash handler writes "CrashLog.txt" and
// a minidump of the process as "Crash.dmp" beside the program, fills the
// host's registry key, starts Faultpost.exe with its own file name and ends.
// Started without the switch (as Faultpost's restart does) it says that it
// is running again.

#include <windows.h>

#include <dbghelp.h>

#include <cstdio>
#include <string>

namespace {
const wchar_t kRegistryKey[] = L"Software\\Holmvik\\Brenvar";

std::wstring ModulePath() {
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    return szPath;
}

// Keeps the trailing backslash, so a file name can be appended directly. "C:\Tools\a.exe" gives
// "C:\Tools\" here and "a.exe" in NameOf. Without a backslash rfind returns npos, npos + 1 wraps
// to 0, and the folder is empty while the name is the whole text.
std::wstring FolderOf(const std::wstring& strPath) {
    return strPath.substr(0, strPath.rfind(L'\\') + 1);
}

std::wstring NameOf(const std::wstring& strPath) {
    return strPath.substr(strPath.rfind(L'\\') + 1);
}

void WriteCrashLog(const std::wstring& strPath, const EXCEPTION_RECORD& record) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char szLog[512];
    int nLength = std::snprintf(szLog, sizeof(szLog),
                                "Brenvar crash log\r\n"
                                "Time: %04u-%02u-%02u %02u:%02u:%02u\r\n"
                                "Exception: 0x%08lX at %p\r\n"
                                "Last command: Route all nets (layer 2 of 6)\r\n"
                                "Open board: C:\\Boards\\demo.brd\r\n",
                                now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                                static_cast<unsigned long>(record.ExceptionCode), record.ExceptionAddress);
    // CREATE_ALWAYS replaces the log of an earlier crash, and share mode 0 keeps others from
    // opening it half written.
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    // A negative snprintf result means the formatting failed; it becomes length 0 and leaves an
    // empty log.
    DWORD nWritten = 0;
    ::WriteFile(hFile, szLog, static_cast<DWORD>(nLength > 0 ? nLength : 0), &nWritten, nullptr);
    ::CloseHandle(hFile);
}

void WriteMinidump(const std::wstring& strPath, EXCEPTION_POINTERS* pException) {
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    // The exception filter runs on the thread that crashed, so the current thread is the one the
    // dump must name.
    info.ThreadId = ::GetCurrentThreadId();
    info.ExceptionPointers = pException;
    // The process dumps itself, so the exception pointers are valid in its own address space.
    info.ClientPointers = FALSE;
    ::MiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), hFile, MiniDumpWithDataSegs, &info,
                        nullptr, nullptr);
    ::CloseHandle(hFile);
}

// The registry wants the size in bytes with the terminating null: "abc" is stored as (3 + 1) * 2 =
// 8 bytes.
void SetString(HKEY hKey, const wchar_t* pszName, DWORD nType, const std::wstring& strValue) {
    ::RegSetValueExW(hKey, pszName, 0, nType, reinterpret_cast<const BYTE*>(strValue.c_str()),
                     static_cast<DWORD>((strValue.size() + 1) * sizeof(wchar_t)));
}

void FillRegistry() {
    HKEY hKey = nullptr;
    // Registry calls return 0 for success, so a nonzero result means there is no key to fill.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr))
        return;
    SetString(hKey, L"LastProject", REG_SZ, L"C:\\Boards\\demo.brd");
    // Stored with %APPDATA% unexpanded; REG_EXPAND_SZ leaves the expansion to the reader.
    SetString(hKey, L"PluginPath", REG_EXPAND_SZ, L"%APPDATA%\\Holmvik\\Brenvar\\Plugins");
    // A REG_MULTI_SZ list ends with two nulls. The last \0 ends the second path and the literal's
    // own terminator ends the list; sizeof counts both.
    const wchar_t szRecent[] = L"C:\\Boards\\demo.brd\0C:\\Boards\\panel \"A\".brd\0";
    ::RegSetValueExW(hKey, L"RecentFiles", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(szRecent),
                     sizeof(szRecent));
    DWORD nLayers = 6;
    ::RegSetValueExW(hKey, L"Layers", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nLayers), sizeof(nLayers));
    ULONGLONG nTicks = ::GetTickCount64();
    ::RegSetValueExW(hKey, L"SessionTicks", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&nTicks),
                     sizeof(nTicks));
    const BYTE placement[] = {0x2c, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                              0x00, 0x64, 0x00, 0x00, 0x00, 0x32, 0x00};
    ::RegSetValueExW(hKey, L"WindowPlacement", 0, REG_BINARY, placement, sizeof(placement));

    HKEY hRouter = nullptr;
    // The subkey is opened relative to hKey, which therefore has to stay open until after this
    // block.
    if (!::RegCreateKeyExW(hKey, L"Router", 0, nullptr, 0, KEY_WRITE, nullptr, &hRouter, nullptr)) {
        DWORD nGrid = 25;
        ::RegSetValueExW(hRouter, L"Grid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nGrid),
                         sizeof(nGrid));
        SetString(hRouter, L"Strategy", REG_SZ, L"shove and hug");
        ::RegCloseKey(hRouter);
    }
    ::RegCloseKey(hKey);
}

void StartReport(const std::wstring& strFolder, const std::wstring& strOwnName) {
    const std::wstring strReporter = strFolder + L"Faultpost.exe";
    // The quotes keep a folder with spaces in one argument. The string is not const because
    // CreateProcessW may write into its command line buffer.
    std::wstring strCommand = L"\"" + strReporter + L"\" " + strOwnName;
    STARTUPINFOW startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION processInfo = {};
    // The reporter is not waited for. Closing both handles only drops this process's references
    // and leaves the reporter running.
    if (::CreateProcessW(strReporter.c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                         strFolder.c_str(), &startupInfo, &processInfo)) {
        ::CloseHandle(processInfo.hThread);
        ::CloseHandle(processInfo.hProcess);
    }
}

// The order matters: the log, the dump and the registry values are written and closed before the
// reporter starts, so it finds them complete. If one of them can't be written, the remaining steps
// still run. ExitProcess does not return, so no filter result is needed and the process ends with
// code 3.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* pException) {
    const std::wstring strPath = ModulePath();
    const std::wstring strFolder = FolderOf(strPath);
    WriteCrashLog(strFolder + L"CrashLog.txt", *pException->ExceptionRecord);
    WriteMinidump(strFolder + L"Crash.dmp", pException);
    FillRegistry();
    StartReport(strFolder, NameOf(strPath));
    ::ExitProcess(3);
}

// A routing step that goes wrong.
int RouteNet(volatile int* pGrid) {
    *pGrid = 25;
    return *pGrid;
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR pszCommandLine, int) {
    // The command line comes without the program name and is compared as a whole, ignoring case:
    // "/CRASH" matches, "/crash now" does not.
    if (pszCommandLine && ::lstrcmpiW(pszCommandLine, L"/crash") == 0) {
        ::SetUnhandledExceptionFilter(&OnCrash);
        // Volatile makes the compiler really carry out the write through the null pointer. The
        // access violation leads to OnCrash, so the return below is not reached. Under a debugger
        // the exception goes there and Windows does not call the filter.
        volatile int* pNowhere = nullptr;
        return RouteNet(pNowhere);
    }
    ::MessageBoxW(
        nullptr,
        L"Brenvar is running again.\n\nIt was restarted from the crash report. Run it with /crash to "
        L"crash it once more.",
        L"Brenvar", MB_OK | MB_ICONINFORMATION);
    return 0;
}
