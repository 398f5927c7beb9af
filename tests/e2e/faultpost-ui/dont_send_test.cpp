// Don't Send: the gathered files go, everything else stays, and the host is
// not restarted even with the box ticked.

#include "ui_driver.h"

#include <gtest/gtest.h>

namespace {
struct SLeftovers {
    bool bRegistryExport, bCrashLog, bCrashDump, bConfigured, bNotes, bOther, bIni, bArchive;
};

SLeftovers RunDontSend(const CWorkspace& workspace, bool bConfigureFile, bool bTickRestart,
                       size_t& nHostStarts) {
    CTestRegistryKey key;
    std::string strIni = "[RegistryToAdd]\r\nRegistry001=" + key.IniPath() + "\r\n";
    if (bConfigureFile)
        strIni += "[FilesToAdd]\r\nFile001=" + Narrow(workspace.m_strRoot) + "gathered.log\r\n";
    workspace.Write(workspace.m_strApp + L"Faultpost.ini", strIni);
    workspace.Write(workspace.m_strRoot + L"gathered.log", "configured file\r\n");
    workspace.Write(workspace.m_strApp + L"CrashLog.txt", "the host's crash log\r\n");
    workspace.Write(workspace.m_strApp + L"Crash.dmp", std::string(3000, 'd'));
    workspace.Write(workspace.m_strApp + L"Notes.txt", "not gathered\r\n");
    workspace.Write(workspace.m_strTemp + L"Other.txt", "not gathered either\r\n");

    CFaultpostRun run;
    EXPECT_TRUE(run.Start(workspace, L"Editor.exe"));
    HWND hDialog = run.WaitForDialog();
    EXPECT_NE(hDialog, nullptr);
    if (!hDialog)
        return {};
    EXPECT_TRUE(FileExists(workspace.m_strTemp + L"Registry001.txt"));
    if (bTickRestart)
        ::SendMessageW(::GetDlgItem(hDialog, 1003), BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    EXPECT_TRUE(run.WaitForExit());
    // A restart would have been issued before the program ended; give the host time to record.
    WaitUntil([&] { return !ReadLines(workspace.HostRecord()).empty(); }, 3000);
    nHostStarts = ReadLines(workspace.HostRecord()).size();
    return {FileExists(workspace.m_strTemp + L"Registry001.txt"),
            FileExists(workspace.m_strApp + L"CrashLog.txt"),
            FileExists(workspace.m_strApp + L"Crash.dmp"),
            FileExists(workspace.m_strRoot + L"gathered.log"),
            FileExists(workspace.m_strApp + L"Notes.txt"),
            FileExists(workspace.m_strTemp + L"Other.txt"),
            FileExists(workspace.m_strApp + L"Faultpost.ini"),
            FileExists(workspace.m_strTemp + L"Editor v2.0.1.7.zip")};
}
} // namespace

TEST(DontSend, DeletesTheDefaultFilesAndExportsAndKeepsTheRest) {
    for (bool bTick : {false, true}) {
        SCOPED_TRACE(bTick ? "restart ticked" : "restart not ticked");
        CWorkspace workspace;
        workspace.AddProgram();
        workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
        size_t nHostStarts = 99;
        SLeftovers left = RunDontSend(workspace, false, bTick, nHostStarts);
        EXPECT_FALSE(left.bRegistryExport);
        EXPECT_FALSE(left.bCrashLog);
        EXPECT_FALSE(left.bCrashDump);
        EXPECT_TRUE(left.bConfigured); // not configured in this run
        EXPECT_TRUE(left.bNotes);
        EXPECT_TRUE(left.bOther);
        EXPECT_TRUE(left.bIni);
        EXPECT_TRUE(left.bArchive);
        EXPECT_EQ(nHostStarts, 0u);
    }
}

TEST(DontSend, DeletesAConfiguredFileWhileTheUnusedDefaultsStay) {
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    size_t nHostStarts = 99;
    SLeftovers left = RunDontSend(workspace, true, true, nHostStarts);
    EXPECT_FALSE(left.bConfigured);
    EXPECT_FALSE(left.bRegistryExport);
    // A configured file was found, so the defaults were never gathered.
    EXPECT_TRUE(left.bCrashLog);
    EXPECT_TRUE(left.bCrashDump);
    EXPECT_TRUE(left.bArchive);
    EXPECT_EQ(nHostStarts, 0u);
}

// With no temporary folder to be had (its path too long for the platform),
// bare names must not fall back on the current folder: nothing there is
// exported over, gathered, rotated or deleted, and the dialog still shows.
TEST(DontSend, WithoutATempFolderTheCurrentFolderIsLeftAlone) {
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    CTestRegistryKey key;
    workspace.Write(workspace.m_strApp + L"Faultpost.ini", "[RegistryToAdd]\r\nRegistry001=" + key.IniPath() +
                                                               "\r\n[FilesToAdd]\r\nFile001=bare.log\r\n");
    workspace.Write(workspace.m_strApp + L"CrashLog.txt", "the host's crash log\r\n");

    const std::wstring strCurrent = workspace.m_strRoot + L"current\\";
    ASSERT_TRUE(::CreateDirectoryW(strCurrent.c_str(), nullptr));
    const std::pair<std::wstring, std::string> sentinels[] = {
        {L"Registry001.txt", "sentinel: a registry export"},
        {L"Registry.txt", "sentinel: the default export"},
        {L"bare.log", "sentinel: a configured bare name"},
        {L"Editor v2.0.1.7.zip", "sentinel: an archive"},
    };
    for (const auto& sentinel : sentinels)
        workspace.Write(strCurrent + sentinel.first, sentinel.second);

    const std::wstring strLongTemp = workspace.m_strRoot + std::wstring(261, L't');
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L"Editor.exe", {{L"TMP", strLongTemp}, {L"TEMP", strLongTemp}}, L"",
                          strCurrent));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    EXPECT_TRUE(run.WaitForExit());

    for (const auto& sentinel : sentinels)
        EXPECT_EQ(ReadFileBytes(strCurrent + sentinel.first), sentinel.second) << Narrow(sentinel.first);
    EXPECT_EQ(FilesIn(strCurrent, L"*").size(), std::size(sentinels));
    // The file beside the program was still gathered, and deleted at the end.
    EXPECT_FALSE(FileExists(workspace.m_strApp + L"CrashLog.txt"));
}
