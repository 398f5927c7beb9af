// Drives Faultpost.exe from outside: a private folder per test with a copy of
// the program and its companions, the program started with a chosen command
// line and environment, its windows found and read, keys sent as real input,
// and the files that the test stand-ins record read back.
#pragma once

#include "desktop_input.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// The folder of this test program (the build's bin folder), ending in a backslash.
std::wstring BinFolder();

std::string ReadFileBytes(const std::wstring& strPath);
bool FileExists(const std::wstring& strPath);
std::vector<std::wstring> FilesIn(const std::wstring& strFolder, const std::wstring& strPattern);

// One test's folders: root\app\ (the program), root\temp\ (its TEMP),
// root\records\ (what the stand-ins write).
class CWorkspace {
  public:
    // strAppFolder: the name of the program folder below the root.
    explicit CWorkspace(const std::wstring& strAppFolder = L"app");

    void AddProgram() const;                                                   // Faultpost.exe and ZIPu.dll
    void AddBuilt(const wchar_t* pszBuilt, const std::wstring& strName) const; // a file of bin as app\name
    void Write(const std::wstring& strPath, const std::string& strContent) const;

    std::wstring m_strRoot, m_strApp, m_strTemp, m_strRecords;
    std::wstring MapiRecord() const { return m_strRecords + L"mapi.txt"; }
    std::wstring HostRecord() const { return m_strRecords + L"host.txt"; }
    std::wstring HookRecord() const { return m_strRecords + L"hook.txt"; }
    std::wstring StartupRecord() const { return m_strRecords + L"startup.txt"; }
};

// A key of the test's own under HKCU\Software\FaultpostUiTests with one
// value, gone afterwards: a registry export that does not depend on what the
// prefix's registry holds.
class CTestRegistryKey {
  public:
    CTestRegistryKey();
    ~CTestRegistryKey();
    CTestRegistryKey(const CTestRegistryKey&) = delete;
    CTestRegistryKey& operator=(const CTestRegistryKey&) = delete;
    // The key as the configuration file names it.
    std::string IniPath() const { return "HKEY_CURRENT_USER\\" + Narrow(m_strPath); }

  private:
    std::wstring m_strPath;
};

// One field recorded by the test MAPI library, in the order given.
using CRecord = std::vector<std::pair<std::string, std::string>>;
CRecord ReadMapiRecord(const std::wstring& strPath);
// The value of the first field of that name, or "<missing>".
std::string Field(const CRecord& record, const std::string& strName);
std::vector<std::string> ReadLines(const std::wstring& strPath);

struct SMessageBox {
    HWND hWnd = nullptr;
    std::wstring strCaption;
    std::wstring strText;
};

class CFaultpostRun {
  public:
    CFaultpostRun() = default;
    ~CFaultpostRun();
    CFaultpostRun(const CFaultpostRun&) = delete;
    CFaultpostRun& operator=(const CFaultpostRun&) = delete;

    // Starts app\Faultpost.exe. strArguments follow the program path (quoted)
    // on the command line; strCommandLine, when given, is the whole command
    // line instead, and its first word names the program file in app\. The
    // program sees the workspace's TEMP and record files. (Which MAPI32.DLL
    // Wine takes is set for the whole test run: see CMakeLists.txt.)
    bool Start(const CWorkspace& workspace, const std::wstring& strArguments,
               const std::map<std::wstring, std::wstring>& extraEnvironment = {},
               const std::wstring& strCommandLine = L"", const std::wstring& strCurrentFolder = L"");
    // Takes over the process that owns the window (a program started by another).
    bool Adopt(HWND hWnd);

    // The report dialog once it shows, or null after the timeout.
    HWND WaitForDialog(DWORD nTimeout = 60000);
    // A message box of the program once it shows, read; hWnd null after the timeout.
    SMessageBox WaitForMessageBox(DWORD nTimeout = 30000);
    // Every visible top-level window of the program.
    std::vector<HWND> Windows() const;
    // A visible dialog of the program holding a control of that id, or null.
    HWND FindDialogWith(int nControlId) const;
    bool WaitForExit(DWORD nTimeout = 60000);
    bool Running() const;
    DWORD ThreadId() const { return m_nThreadId; }
    DWORD ProcessId() const { return m_nProcessId; }
    HANDLE Process() const { return m_hProcess; }

    // The next Start hands the program an inheritable handle and names it in
    // FAULTPOST_TEST_INHERITABLE, so that a program it starts can tell
    // whether handles were passed on.
    void OfferInheritableHandle() { m_bOfferHandle = true; }

    // Installs the hooks that record the commands reaching the program's windows.
    bool HookCommands();

    // A list view of the program read through the program's own memory (the
    // list's messages carry pointers): one column's texts row by row, and a
    // row's place on the screen.
    std::vector<std::wstring> ListTexts(HWND hList, int nColumn) const;
    RECT ListRowRect(HWND hList, int nRow) const;

  private:
    HANDLE m_hProcess = nullptr;
    DWORD m_nProcessId = 0;
    DWORD m_nThreadId = 0;
    HHOOK m_hHook = nullptr;
    HHOOK m_hPostHook = nullptr;
    HMODULE m_hHookModule = nullptr;
    bool m_bOfferHandle = false;
    HANDLE m_hOffered = nullptr;
};

// A visible top-level dialog of any process with that caption, or null.
HWND FindDialogTitled(const std::wstring& strCaption);

// Waits until the thread's keyboard focus is on the window.
bool WaitForFocus(DWORD nThreadId, HWND hWnd, DWORD nTimeout = 10000);
// Types a marker into the focused edit control and waits until it shows:
// every earlier input, and whatever it posted, has been handled by then.
bool InputBarrier(HWND hEdit, wchar_t chMarker = L'~');
