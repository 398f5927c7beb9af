#include "ui_driver.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cwctype>
#include <iterator>

namespace {
// Windows treats names of environment variables without regard to case. With this order an
// inherited "Temp" and the "TEMP" set by Start are one map entry, not two rival ones.
struct CaseLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    }
};

// Works depth first, because RemoveDirectoryW takes only an empty folder. The path comes without a
// trailing backslash. Failures are ignored, so a folder that does not exist is no error.
void DeleteFolder(const std::wstring& strFolder) {
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((strFolder + L"\\*").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            std::wstring strName = data.cFileName;
            // Without this test the recursion would enter the folder itself and its parent.
            if (strName == L"." || strName == L"..")
                continue;
            std::wstring strPath = strFolder + L"\\" + strName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteFolder(strPath);
            else {
                ::SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(strPath.c_str());
            }
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(strFolder.c_str());
}

// Creates the missing parents from the top down. Starting at 3 skips the drive root: for "C:\a\b"
// it creates "C:\a" at i = 4 and "C:\a\b" at i = 6. Folders that exist already make the call fail
// harmlessly.
void CreateFolders(const std::wstring& strPath) {
    for (size_t i = 3; i <= strPath.size(); ++i)
        if (i == strPath.size() || strPath[i] == L'\\')
            ::CreateDirectoryW(strPath.substr(0, i).c_str(), nullptr);
}

// Widens byte by byte, which is right for ASCII only; it is used here for test names.
std::wstring Widen(const std::string& str) {
    return std::wstring(str.begin(), str.end());
}

// Passed through the LPARAM of EnumWindows: the process id goes in, the windows found come out.
struct SEnumState {
    DWORD nProcessId;
    std::vector<HWND> arrWindows;
};

BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam) {
    SEnumState* pState = reinterpret_cast<SEnumState*>(lParam);
    DWORD nProcessId = 0;
    ::GetWindowThreadProcessId(hWnd, &nProcessId);
    if (nProcessId == pState->nProcessId && ::IsWindowVisible(hWnd))
        pState->arrWindows.push_back(hWnd);
    // TRUE keeps the enumeration going, as a process may own several windows.
    return TRUE;
}

} // namespace

std::wstring BinFolder() {
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    std::wstring strPath = szPath;
    // The + 1 keeps the backslash, so callers can append a file name directly.
    return strPath.substr(0, strPath.rfind(L'\\') + 1);
}

// A file that cannot be opened gives the same empty string as an empty file; FileExists tells the
// two apart.
std::string ReadFileBytes(const std::wstring& strPath) {
    // Sharing read, write and delete lets a record be read while another process still has it
    // open.
    HANDLE hFile =
        ::CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return std::string();
    std::string strData;
    char buffer[4096];
    DWORD nRead = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so both conditions are needed.
    while (::ReadFile(hFile, buffer, sizeof(buffer), &nRead, nullptr) && nRead > 0)
        strData.append(buffer, nRead);
    ::CloseHandle(hFile);
    return strData;
}

bool FileExists(const std::wstring& strPath) {
    return ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder must end in a backslash, since the pattern is appended as it stands. The names come
// back without their path, in the order the file system gives them, and subfolders are left out.
std::vector<std::wstring> FilesIn(const std::wstring& strFolder, const std::wstring& strPattern) {
    std::vector<std::wstring> arrNames;
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((strFolder + strPattern).c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return arrNames;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            arrNames.push_back(data.cFileName);
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
    return arrNames;
}

CWorkspace::CWorkspace(const std::wstring& strAppFolder) {
    const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
    std::wstring strName =
        pInfo ? Widen(std::string(pInfo->test_suite_name()) + "." + pInfo->name()) : L"manual";
    // Names of parameterized tests contain slashes, which would split the path: "All/Suite.Case/0"
    // becomes "All_Suite.Case_0".
    for (wchar_t& ch : strName)
        if (ch == L'/')
            ch = L'_';
    m_strRoot = BinFolder() + L"faultpost-ui-work\\" + strName + L"\\";
    // Clears what an earlier run of the same test left. The clearing happens here and not at the
    // end, so the files of a finished test stay on disk. The substr drops the trailing backslash,
    // as DeleteFolder adds its own.
    DeleteFolder(m_strRoot.substr(0, m_strRoot.size() - 1));
    m_strApp = m_strRoot + strAppFolder + L"\\";
    m_strTemp = m_strRoot + L"temp\\";
    m_strRecords = m_strRoot + L"records\\";
    for (const std::wstring* pFolder : {&m_strApp, &m_strTemp, &m_strRecords})
        CreateFolders(pFolder->substr(0, pFolder->size() - 1));
}

void CWorkspace::AddProgram() const {
    AddBuilt(L"Faultpost.exe", L"Faultpost.exe");
    AddBuilt(L"ZIPu.dll", L"ZIPu.dll");
}

void CWorkspace::AddBuilt(const wchar_t* pszBuilt, const std::wstring& strName) const {
    std::wstring strFrom = BinFolder() + pszBuilt;
    std::wstring strTo = m_strApp + strName;
    // FALSE allows overwriting an existing file. A failed copy marks the test as failed but lets
    // it go on.
    if (!::CopyFileW(strFrom.c_str(), strTo.c_str(), FALSE))
        ADD_FAILURE() << "cannot copy " << Narrow(strFrom);
}

void CWorkspace::Write(const std::wstring& strPath, const std::string& strContent) const {
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed assertion returns from this function only; the calling test is marked as failed but
    // continues.
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    DWORD nWritten = 0;
    ::WriteFile(hFile, strContent.data(), static_cast<DWORD>(strContent.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);
}

CTestRegistryKey::CTestRegistryKey() {
    const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
    m_strPath = L"Software\\FaultpostUiTests\\" + Widen(pInfo ? pInfo->name() : "manual");
    HKEY hKey = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, m_strPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hKey,
                          nullptr) == ERROR_SUCCESS) {
        // The size passed below counts the terminating null, which REG_SZ data should include.
        const wchar_t szValue[] = L"recorded";
        ::RegSetValueExW(hKey, L"State", 0, REG_SZ, reinterpret_cast<const BYTE*>(szValue), sizeof(szValue));
        ::RegCloseKey(hKey);
    }
}

// Removes the test's own key with all below it; the parent key FaultpostUiTests stays.
CTestRegistryKey::~CTestRegistryKey() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, m_strPath.c_str());
}

// Splits at '\n' only. A last line without a line end still counts, and a final line end adds no
// empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> ReadLines(const std::wstring& strPath) {
    std::vector<std::string> arrLines;
    std::string strData = ReadFileBytes(strPath);
    size_t nStart = 0;
    while (nStart < strData.size()) {
        size_t nEnd = strData.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strData.size();
        arrLines.push_back(strData.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return arrLines;
}

CRecord ReadMapiRecord(const std::wstring& strPath) {
    CRecord record;
    for (const std::string& strLine : ReadLines(strPath)) {
        // Splitting at the first equals sign keeps later ones in the value: "msg.body=x=1" gives
        // "msg.body" and "x=1".
        size_t nEquals = strLine.find('=');
        if (nEquals == std::string::npos)
            record.emplace_back(strLine, "");
        else
            record.emplace_back(strLine.substr(0, nEquals), strLine.substr(nEquals + 1));
    }
    return record;
}

// With several recipients or files the same name occurs repeatedly, and this gives the first one;
// the others must be read from the record itself.
std::string Field(const CRecord& record, const std::string& strName) {
    for (const auto& field : record)
        if (field.first == strName)
            return field.second;
    return "<missing>";
}

// The order matters: the hooks go before the library that holds their procedures is freed.
// TerminateProcess only starts the ending, so the wait that follows lets the program release its
// files before the next test.
CFaultpostRun::~CFaultpostRun() {
    if (m_hHook)
        ::UnhookWindowsHookEx(m_hHook);
    if (m_hPostHook)
        ::UnhookWindowsHookEx(m_hPostHook);
    if (m_hProcess) {
        // A test that failed half-way leaves no program behind.
        if (Running()) {
            ::TerminateProcess(m_hProcess, 99);
            ::WaitForSingleObject(m_hProcess, 10000);
        }
        ::CloseHandle(m_hProcess);
    }
    if (m_hHookModule)
        ::FreeLibrary(m_hHookModule);
    if (m_hOffered)
        ::CloseHandle(m_hOffered);
}

// Builds the command line, then the environment, then starts the process. On success the process
// handle is kept until the destructor; on failure the ids and the handle stay as they were.
bool CFaultpostRun::Start(const CWorkspace& workspace, const std::wstring& strArguments,
                          const std::map<std::wstring, std::wstring>& extraEnvironment,
                          const std::wstring& strCommandLine, const std::wstring& strCurrentFolder) {
    // The program: Faultpost.exe, or the workspace's file named first on a given command line.
    std::wstring strProgram = workspace.m_strApp + L"Faultpost.exe";
    // The name ends at the first space, so it can hold neither quotes nor spaces: "Host.exe /x"
    // starts Host.exe in the app folder. Without a space, find returns npos and the whole text is
    // the name.
    if (!strCommandLine.empty())
        strProgram = workspace.m_strApp + strCommandLine.substr(0, strCommandLine.find(L' '));
    std::wstring strCommand = strCommandLine.empty() ? L"\"" + strProgram + L"\"" +
                                                           (strArguments.empty() ? L"" : L" " + strArguments)
                                                     : strCommandLine;

    std::map<std::wstring, std::wstring, CaseLess> environment;
    std::vector<std::wstring> arrHidden; // "=C:" style entries keep their place first
    if (wchar_t* pBlock = ::GetEnvironmentStringsW()) {
        // The block is a row of null-terminated strings ended by an empty one.
        for (const wchar_t* p = pBlock; *p; p += wcslen(p) + 1) {
            std::wstring strEntry = p;
            // Searching from 1 skips the leading equals sign of entries such as "=C:=C:\dir". Only
            // the first sign found divides name and value, so a value may contain more of them.
            size_t nEquals = strEntry.find(L'=', 1);
            if (strEntry[0] == L'=' || nEquals == std::wstring::npos)
                arrHidden.push_back(strEntry);
            else
                environment[strEntry.substr(0, nEquals)] = strEntry.substr(nEquals + 1);
        }
        ::FreeEnvironmentStringsW(pBlock);
    }
    std::wstring strTemp = workspace.m_strTemp.substr(0, workspace.m_strTemp.size() - 1);
    // Both are set because GetTempPath looks at TMP before TEMP.
    environment[L"TMP"] = strTemp;
    environment[L"TEMP"] = strTemp;
    environment[L"FAULTPOST_TEST_MAPI_RECORD"] = workspace.MapiRecord();
    environment[L"FAULTPOST_TEST_HOST_RECORD"] = workspace.HostRecord();
    environment[L"FAULTPOST_TEST_HOOK_RECORD"] = workspace.HookRecord();
    environment[L"FAULTPOST_TEST_STARTUP_RECORD"] = workspace.StartupRecord();
    if (m_bOfferHandle && !m_hOffered) {
        // TRUE marks the handle as inheritable. An inherited handle has the same value in the
        // child, so the number passed in the environment is meaningful there; the event itself is
        // never signalled here and serves as a marker.
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, TRUE};
        m_hOffered = ::CreateEventW(&attributes, TRUE, FALSE, nullptr);
        environment[L"FAULTPOST_TEST_INHERITABLE"] = std::to_wstring(reinterpret_cast<ULONG_PTR>(m_hOffered));
    }
    // Applied last, so a test can override any of the settings above.
    for (const auto& entry : extraEnvironment)
        environment[entry.first] = entry.second;

    // Each entry is copied with its terminating null, hence size() + 1, and one more null ends the
    // block. The map already yields the names sorted without regard to case, the order Windows
    // expects.
    std::vector<wchar_t> block;
    for (const std::wstring& strEntry : arrHidden)
        block.insert(block.end(), strEntry.c_str(), strEntry.c_str() + strEntry.size() + 1);
    for (const auto& entry : environment) {
        std::wstring strEntry = entry.first + L"=" + entry.second;
        block.insert(block.end(), strEntry.c_str(), strEntry.c_str() + strEntry.size() + 1);
    }
    block.push_back(L'\0');

    // CreateProcessW may write into the command line, so it gets a buffer of its own.
    std::vector<wchar_t> commandLine(strCommand.begin(), strCommand.end());
    commandLine.push_back(L'\0');
    const std::wstring strFolder = strCurrentFolder.empty() ? workspace.m_strRoot : strCurrentFolder;
    STARTUPINFOW startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION processInfo = {};
    // With the default command line the quoted path in it names the program. A given command line
    // may start with a bare file name, so the full path is passed separately. Handles are
    // inherited only when one was offered, and the flag is required because the block is wide
    // text.
    if (!::CreateProcessW(strCommandLine.empty() ? nullptr : strProgram.c_str(), commandLine.data(), nullptr,
                          nullptr, m_hOffered ? TRUE : FALSE, CREATE_UNICODE_ENVIRONMENT, block.data(),
                          strFolder.c_str(), &startupInfo, &processInfo))
        return false;
    ::CloseHandle(processInfo.hThread);
    m_hProcess = processInfo.hProcess;
    m_nProcessId = processInfo.dwProcessId;
    m_nThreadId = processInfo.dwThreadId;
    return true;
}

// For an object that holds no process yet. The rights asked for are those that waiting and the
// destructor's termination need; the thread stored is the one that created the window, which is
// the one HookCommands must hook.
bool CFaultpostRun::Adopt(HWND hWnd) {
    DWORD nProcessId = 0;
    DWORD nThreadId = ::GetWindowThreadProcessId(hWnd, &nProcessId);
    HANDLE hProcess =
        ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, nProcessId);
    if (!hProcess)
        return false;
    m_hProcess = hProcess;
    m_nProcessId = nProcessId;
    m_nThreadId = nThreadId;
    return true;
}

// The match is exact and case-sensitive. "#32770" is the window class of standard dialogs, message
// boxes included.
HWND FindDialogTitled(const std::wstring& strCaption) {
    struct SFind {
        const std::wstring* pCaption;
        HWND hFound;
    } find = {&strCaption, nullptr};
    ::EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            SFind* pFind = reinterpret_cast<SFind*>(lParam);
            wchar_t szCaption[256] = {};
            ::GetWindowTextW(hWnd, szCaption, 256);
            if (::IsWindowVisible(hWnd) && ClassOf(hWnd) == L"#32770" && *pFind->pCaption == szCaption) {
                pFind->hFound = hWnd;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

std::vector<HWND> CFaultpostRun::Windows() const {
    SEnumState state = {m_nProcessId, {}};
    ::EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&state));
    return state.arrWindows;
}

HWND CFaultpostRun::FindDialogWith(int nControlId) const {
    for (HWND hWnd : Windows())
        if (ClassOf(hWnd) == L"#32770" && ::GetDlgItem(hWnd, nControlId))
            return hWnd;
    return nullptr;
}

// The dialog is told from others by its control 1002. The wait also ends when the program exits,
// so a failed start gives null at once and not after the full timeout.
HWND CFaultpostRun::WaitForDialog(DWORD nTimeout) {
    HWND hDialog = nullptr;
    WaitUntil(
        [&] {
            for (HWND hWnd : Windows())
                if (ClassOf(hWnd) == L"#32770" && ::GetDlgItem(hWnd, 1002))
                    hDialog = hWnd;
            return hDialog != nullptr || !Running();
        },
        nTimeout);
    return hDialog;
}

SMessageBox CFaultpostRun::WaitForMessageBox(DWORD nTimeout) {
    SMessageBox box;
    WaitUntil(
        [&] {
            // A message box has the same window class as the program's dialogs, so those holding
            // control 1002 or 1025 are ruled out.
            for (HWND hWnd : Windows())
                if (ClassOf(hWnd) == L"#32770" && !::GetDlgItem(hWnd, 1002) && !::GetDlgItem(hWnd, 1025))
                    box.hWnd = hWnd;
            return box.hWnd != nullptr || !Running();
        },
        nTimeout);
    // Nothing can be read without a window; caption and text stay empty.
    if (!box.hWnd)
        return box;
    box.strCaption = WindowText(box.hWnd);
    box.strText = ControlText(box.hWnd, 0xFFFF);
    return box;
}

bool CFaultpostRun::WaitForExit(DWORD nTimeout) {
    return ::WaitForSingleObject(m_hProcess, nTimeout) == WAIT_OBJECT_0;
}

// A zero timeout only asks for the state. Without a process the answer is false, which also ends
// the waits above.
bool CFaultpostRun::Running() const {
    return m_hProcess && ::WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT;
}

// Call after Start or Adopt: thread id 0 would ask for hooks on every thread of the desktop. The
// procedures live in a DLL because they run inside the other process, where they find the record's
// name in the environment that Start prepared.
bool CFaultpostRun::HookCommands() {
    m_hHookModule = ::LoadLibraryW((BinFolder() + L"fp_test_hook.dll").c_str());
    auto pfnSent =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(m_hHookModule, "RecordSent")));
    auto pfnPosted =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(m_hHookModule, "RecordPosted")));
    if (!pfnSent || !pfnPosted)
        return false;
    // Commands may be sent or posted and each hook sees one kind, so both are needed. If only one
    // can be installed the result is false, and the destructor removes it.
    m_hHook = ::SetWindowsHookExW(WH_CALLWNDPROC, pfnSent, m_hHookModule, m_nThreadId);
    m_hPostHook = ::SetWindowsHookExW(WH_GETMESSAGE, pfnPosted, m_hHookModule, m_nThreadId);
    return m_hHook != nullptr && m_hPostHook != nullptr;
}

namespace {
// A block of memory in another process, for messages that carry pointers.
template <class T> class CRemote {
  public:
    // The handle must allow memory operations in the process and stay open for this object's
    // lifetime, as the destructor uses it again. A failed allocation leaves a null pointer, and
    // Write and Read then return false.
    explicit CRemote(HANDLE hProcess)
        : m_hProcess(hProcess),
          m_pRemote(
              static_cast<T*>(::VirtualAllocEx(hProcess, nullptr, sizeof(T), MEM_COMMIT, PAGE_READWRITE))) {}
    ~CRemote() {
        if (m_pRemote)
            ::VirtualFreeEx(m_hProcess, m_pRemote, 0, MEM_RELEASE);
    }
    // A copy would release the same block twice.
    CRemote(const CRemote&) = delete;
    CRemote& operator=(const CRemote&) = delete;

    T* Get() const { return m_pRemote; }
    bool Write(const T& value) const {
        SIZE_T nDone = 0;
        return m_pRemote && ::WriteProcessMemory(m_hProcess, m_pRemote, &value, sizeof(T), &nDone);
    }
    bool Read(T& value) const {
        SIZE_T nDone = 0;
        return m_pRemote && ::ReadProcessMemory(m_hProcess, m_pRemote, &value, sizeof(T), &nDone);
    }

  private:
    HANDLE m_hProcess;
    T* m_pRemote;
};
} // namespace

// Windows does not carry the data behind list view message pointers across processes. So for each
// row the request is written into the program's memory, the message is sent, and the answer is
// read back. If a copy fails, the rows read so far are returned.
std::vector<std::wstring> CFaultpostRun::ListTexts(HWND hList, int nColumn) const {
    struct SItem {
        LVITEMW item;
        wchar_t szText[1024];
    };
    std::vector<std::wstring> arrTexts;
    CRemote<SItem> remote(m_hProcess);
    const int nRows = static_cast<int>(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    for (int nRow = 0; nRow < nRows; ++nRow) {
        SItem local = {};
        local.item.iSubItem = nColumn;
        // This only computes an address: the pointer must be valid in the program, not here.
        local.item.pszText = remote.Get()->szText;
        local.item.cchTextMax = static_cast<int>(std::size(local.szText));
        if (!remote.Write(local))
            break;
        const LRESULT nLength = ::SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nRow),
                                               reinterpret_cast<LPARAM>(&remote.Get()->item));
        if (!remote.Read(local))
            break;
        // The message returns the number of characters without the terminating null; the buffer
        // holds at most 1023 of them.
        arrTexts.emplace_back(local.szText, static_cast<size_t>(nLength));
    }
    return arrTexts;
}

RECT CFaultpostRun::ListRowRect(HWND hList, int nRow) const {
    RECT rc = {};
    // LVM_GETITEMRECT takes the wanted part of the row in the left field and overwrites it with
    // the result, so it must be set before the rectangle is written across.
    rc.left = LVIR_LABEL;
    CRemote<RECT> remote(m_hProcess);
    // Any failing step gives an all-zero rectangle. On success both corners are converted from the
    // list's coordinates to the screen's, ready for mouse input.
    if (!remote.Write(rc) ||
        !::SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nRow),
                        reinterpret_cast<LPARAM>(remote.Get())) ||
        !remote.Read(rc))
        return {};
    ::MapWindowPoints(hList, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

bool WaitForFocus(DWORD nThreadId, HWND hWnd, DWORD nTimeout) {
    return WaitUntil([&] { return FocusOf(nThreadId) == hWnd; }, nTimeout);
}

// The edit control needs the focus and its caret at the end, because the marker is looked for as
// the last character. The marker stays in the text, so the caller must reckon with it.
bool InputBarrier(HWND hEdit, wchar_t chMarker) {
    const HWND hDialog = ::GetParent(hEdit);
    const size_t nBefore = ControlText(hDialog, ::GetDlgCtrlID(hEdit)).size();
    TypeText(std::wstring(1, chMarker));
    return WaitUntil(
        [&] {
            std::wstring strText = ControlText(hDialog, ::GetDlgCtrlID(hEdit));
            // The length must grow as well, since the text may already end in the marker: "ab~"
            // counts only once it is "ab~~". This also ensures that back() is not called on an
            // empty string.
            return strText.size() > nBefore && strText.back() == chMarker;
        },
        15000);
}
