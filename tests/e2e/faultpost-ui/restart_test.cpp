// The host's restart after Send Report: exactly the host, also from a folder
// with blanks, and found beside the program when it was started by bare name.

#include "ui_driver.h"

#include <gtest/gtest.h>

namespace {
// The host's crash log, so that the report has a file to send.
void AddCrashLog(const CWorkspace& workspace) {
    workspace.Write(workspace.m_strApp + L"CrashLog.txt", "the host's crash log\r\n");
}

// Sends with the box ticked (the recording mail library answers "sent").
void SendWithRestart(CFaultpostRun& run, HWND hDialog) {
    ::SendMessageW(::GetDlgItem(hDialog, 1003), BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
    EXPECT_TRUE(run.WaitForExit());
}
} // namespace

TEST(Restart, AFolderWithBlanksStartsExactlyTheHost) {
    CWorkspace workspace(L"dir with blanks");
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    workspace.AddBuilt(L"fp_test_mapi.dll", L"MAPI32.DLL");
    AddCrashLog(workspace);
    // What an unquoted command line would start first.
    ASSERT_TRUE(::CopyFileW((BinFolder() + L"fp_host_plain.exe").c_str(),
                            (workspace.m_strRoot + L"dir.exe").c_str(), FALSE));
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L"Editor.exe"));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    SendWithRestart(run, hDialog);
    const std::string strHost = Narrow(workspace.m_strApp + L"Editor.exe");
    ASSERT_TRUE(WaitUntil([&] { return !ReadLines(workspace.HostRecord()).empty(); }, 30000));
    WaitUntil([&] { return ReadLines(workspace.HostRecord()).size() > 1; }, 2000);
    EXPECT_EQ(ReadLines(workspace.HostRecord()),
              (std::vector<std::string>{"started " + strHost + " | \"" + strHost + "\""}));
}

TEST(Restart, StartedByBareNameTheHostIsFoundBesideTheProgram) {
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    workspace.AddBuilt(L"fp_test_mapi.dll", L"MAPI32.DLL");
    AddCrashLog(workspace);
    // Another host of the same name in the current folder, which the search reaches later.
    const std::wstring strCurrent = workspace.m_strRoot + L"current\\";
    ::CreateDirectoryW(strCurrent.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileW((BinFolder() + L"fp_host_plain.exe").c_str(),
                            (strCurrent + L"Editor.exe").c_str(), FALSE));
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L"", {}, L"Faultpost.exe Editor.exe", strCurrent));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    SendWithRestart(run, hDialog);
    ASSERT_TRUE(WaitUntil([&] { return !ReadLines(workspace.HostRecord()).empty(); }, 30000));
    WaitUntil([&] { return ReadLines(workspace.HostRecord()).size() > 1; }, 2000);
    EXPECT_EQ(
        ReadLines(workspace.HostRecord()),
        (std::vector<std::string>{"started " + Narrow(workspace.m_strApp) + "Editor.exe | \"Editor.exe\""}));
}

// The host starts shown the usual way, and with none of the program's
// handles: the program was handed an inheritable one to pass on.
TEST(Restart, TheHostStartsShownAndInheritsNoHandles) {
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    workspace.AddBuilt(L"fp_test_mapi.dll", L"MAPI32.DLL");
    AddCrashLog(workspace);
    CFaultpostRun run;
    run.OfferInheritableHandle();
    ASSERT_TRUE(run.Start(workspace, L"Editor.exe"));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    SendWithRestart(run, hDialog);
    ASSERT_TRUE(WaitUntil([&] { return !ReadLines(workspace.StartupRecord()).empty(); }, 30000));
    EXPECT_EQ(ReadLines(workspace.StartupRecord()),
              (std::vector<std::string>{"flags=0x1 show=5 inherited=0"}));
}
