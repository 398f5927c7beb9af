// The demo host end to end: Brenvar.exe crashes for real, leaves its crash
// log, a minidump and its registry key, and starts Faultpost.exe, whose report
// carries them; Send Report with the box ticked starts Brenvar again.

#include "ui_driver.h"

#include <gtest/gtest.h>

namespace {
const wchar_t kHostKey[] = L"Software\\Holmvik\\Brenvar";

// The host's key is left as found: removed afterwards only when it was not there.
class CHostKeyGuard {
  public:
    CHostKeyGuard() {
        HKEY hKey = nullptr;
        m_bExisted = ::RegOpenKeyExW(HKEY_CURRENT_USER, kHostKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS;
        if (hKey)
            ::RegCloseKey(hKey);
    }
    ~CHostKeyGuard() {
        if (!m_bExisted)
            ::RegDeleteTreeW(HKEY_CURRENT_USER, kHostKey);
    }

  private:
    bool m_bExisted = false;
};

DWORD ValueType(const wchar_t* pszSubKey, const wchar_t* pszValue) {
    DWORD nType = REG_NONE;
    if (::RegGetValueW(HKEY_CURRENT_USER, pszSubKey, pszValue, RRF_RT_ANY | RRF_NOEXPAND, &nType, nullptr,
                       nullptr))
        return REG_NONE;
    return nType;
}
} // namespace

TEST(DemoHost, ACrashLeavesItsFilesAndKeyAndTheReportRestartsIt) {
    CHostKeyGuard keyGuard;
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"Brenvar.exe", L"Brenvar.exe");
    workspace.AddBuilt(L"fp_test_mapi.dll", L"MAPI32.DLL");

    // The host runs with the workspace's TEMP and records; Faultpost inherits them.
    CFaultpostRun host;
    ASSERT_TRUE(host.Start(workspace, L"", {}, L"Brenvar.exe /crash", workspace.m_strApp));
    ASSERT_TRUE(host.WaitForExit());
    DWORD nExitCode = 0;
    ::GetExitCodeProcess(host.Process(), &nExitCode);
    EXPECT_EQ(nExitCode, 3u) << "the crash handler ends the host";

    HWND hDialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (hDialog = FindDialogTitled(L"Brenvar CAM")) != nullptr; }, 60000));
    CFaultpostRun report;
    ASSERT_TRUE(report.Adopt(hDialog));
    EXPECT_EQ(
        ControlText(hDialog, 1004),
        L"Brenvar CAM has encountered a problem and needs to close. We are sorry for the inconvenience.");

    // What the host left for the report.
    EXPECT_EQ(ReadFileBytes(workspace.m_strApp + L"Crash.dmp").substr(0, 4), "MDMP");
    EXPECT_EQ(ReadFileBytes(workspace.m_strApp + L"CrashLog.txt").compare(0, 17, "Brenvar crash log"), 0);
    EXPECT_EQ(ValueType(kHostKey, L"LastProject"), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(ValueType(kHostKey, L"PluginPath"), static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(ValueType(kHostKey, L"RecentFiles"), static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(ValueType(kHostKey, L"Layers"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(ValueType(kHostKey, L"SessionTicks"), static_cast<DWORD>(REG_QWORD));
    EXPECT_EQ(ValueType(kHostKey, L"WindowPlacement"), static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(ValueType(L"Software\\Holmvik\\Brenvar\\Router", L"Grid"), static_cast<DWORD>(REG_DWORD));
    EXPECT_TRUE(FileExists(workspace.m_strTemp + L"Brenvar v5.2.0.14.zip"));

    ::SendMessageW(::GetDlgItem(hDialog, 1003), BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
    ASSERT_TRUE(report.WaitForExit());
    CRecord record = ReadMapiRecord(workspace.MapiRecord());
    EXPECT_EQ(Field(record, "msg.subject"), "Error report for Brenvar CAM v5.2.0.14");
    EXPECT_EQ(Field(record, "file.name"), "Brenvar v5.2.0.14.zip");
    EXPECT_FALSE(FileExists(workspace.m_strApp + L"Crash.dmp"));

    // Started again, the host says so.
    HWND hAgain = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (hAgain = FindDialogTitled(L"Brenvar")) != nullptr; }, 60000));
    CFaultpostRun restarted;
    ASSERT_TRUE(restarted.Adopt(hAgain));
    EXPECT_EQ(ControlText(hAgain, 0xFFFF).compare(0, 26, L"Brenvar is running again.\n"), 0);
    ::PostMessageW(hAgain, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(restarted.WaitForExit());
}
