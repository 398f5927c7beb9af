// Start-up of the report program: no window without an argument; the texts,
// icon and placement of the dialog from the host's version information; the
// archive made before the dialog shows; the host's property sheet.

#include "ui_driver.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <shlwapi.h>

namespace {
// Tests count pixels of these two colours in the icon's label to tell which icon was drawn.
const COLORREF kHostIconBoard = RGB(0, 120, 60);     // the test hosts' icon
const COLORREF kProgramIconBadge = RGB(230, 80, 20); // Faultpost's own icon

// The sentence in label 1004, shared by the tests that differ only in the title.
std::wstring Heading(const std::wstring& strTitle) {
    return strTitle + L" has encountered a problem and needs to close. We are sorry for the inconvenience.";
}

// Presses Don't Send and waits for the end of the process. Tests call it last, so a program that
// hangs on closing fails the test that started it.
void EndWithDontSend(CFaultpostRun& run, HWND hDialog) {
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    EXPECT_TRUE(run.WaitForExit());
}
} // namespace

// Watches the process for its whole life instead of looking once, since a window could open and
// close again before it ends.
TEST(StartUp, WithoutArgumentShowsNoWindowAndEnds) {
    CWorkspace workspace;
    workspace.AddProgram();
    // Declared after the workspace and therefore destroyed before it; the other tests keep this
    // order too.
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L""));
    bool bWindowSeen = false;
    // Watch its windows until it has ended.
    WaitUntil(
        [&] {
            // Once true the flag stays true, so a window that has closed again is still
            // remembered.
            bWindowSeen = bWindowSeen || !run.Windows().empty();
            return !run.Running();
        },
        60000);
    // The wait also stops at its time limit; this tells a program that ended from one that is
    // still running.
    EXPECT_FALSE(run.Running());
    EXPECT_FALSE(bWindowSeen);
    // Without a host no archive may be made either.
    EXPECT_TRUE(FilesIn(workspace.m_strTemp, L"*").empty());
}

// Follows the title down its fallbacks: file description, then product name, then the argument
// itself. The icon has its own rule: a host without one, or no host at all, gives the program's
// icon.
TEST(StartUp, TitleTextsAndIconComeFromTheHost) {
    const std::wstring strWork = L"<workspace>";
    struct {
        const char* pszCase;
        const wchar_t* pszBuilt; // the host file to place, or null for none
        std::wstring strArgument;
        std::wstring strTitle;
        COLORREF crIcon;
    } cases[] = {
        {"file description", L"fp_host_full.exe", L"Editor.exe", L"Board Editor", kHostIconBoard},
        {"product name when the description is empty", L"fp_host_product.exe", L"Product.exe",
         L"Product Only", kHostIconBoard},
        {"argument without version resource, own icon", L"fp_host_plain.exe", L"Plain.exe", L"Plain.exe",
         kProgramIconBadge},
        {"argument of a missing host", nullptr, L"Ghost.exe", L"Ghost.exe", kProgramIconBadge},
    };
    for (const auto& c : cases) {
        // Names the row in each failure message, because the checks below are the same for all
        // rows.
        SCOPED_TRACE(c.pszCase);
        CWorkspace workspace;
        workspace.AddProgram();
        // The missing host gets no file, only its name as the argument.
        if (c.pszBuilt)
            workspace.AddBuilt(c.pszBuilt, c.strArgument);
        CFaultpostRun run;
        ASSERT_TRUE(run.Start(workspace, c.strArgument));
        HWND hDialog = run.WaitForDialog();
        // A failure here ends the whole test, so the remaining rows are not tried.
        ASSERT_NE(hDialog, nullptr);

        EXPECT_EQ(WindowText(hDialog), c.strTitle);
        EXPECT_EQ(ControlText(hDialog, 1004), Heading(c.strTitle));
        EXPECT_EQ(ControlText(hDialog, 1007),
                  L"All not saved data may be lost. For attempt to restore the data - restart " + c.strTitle +
                      L".");
        // The ampersand belongs to the control's text: it marks the access key and is not drawn as
        // a character.
        EXPECT_EQ(ControlText(hDialog, 1003), L"&Restart " + c.strTitle + L" and try to restore my work.");
        EXPECT_EQ(::SendMessageW(::GetDlgItem(hDialog, 1003), BM_GETCHECK, 0, 0), BST_UNCHECKED);

        // Top-most, without system menu, with the focus in the description.
        LONG_PTR nExStyle = ::GetWindowLongPtrW(hDialog, GWL_EXSTYLE);
        EXPECT_NE(nExStyle & WS_EX_TOPMOST, 0);
        EXPECT_EQ(::GetWindowLongPtrW(hDialog, GWL_STYLE) & WS_SYSMENU, 0);
        // Focus belongs to a thread's input queue, so the program's thread has to be asked, not
        // the test's.
        EXPECT_TRUE(WaitForFocus(run.ThreadId(), ::GetDlgItem(hDialog, 1002)));

        // The icon drawn in label 1005: the host's own, or the program's.
        RECT rcIcon;
        ::GetWindowRect(::GetDlgItem(hDialog, 1005), &rcIcon);
        int nIconPixels = 0;
        WaitUntil(
            [&] {
                // Counts afresh at each try, since the label may not be painted yet. The last
                // count is kept outside the lambda so that the check below can report it.
                nIconPixels = CPixels(rcIcon).Count(c.crIcon);
                return nIconPixels > 40;
            },
            10000);
        EXPECT_GT(nIconPixels, 40);
        // The other icon's colour must be absent, or an icon drawn over the first would pass. For
        // a host with its own icon that is the program's badge colour.
        COLORREF crOther = c.crIcon == kHostIconBoard ? kProgramIconBadge : kHostIconBoard;
        EXPECT_EQ(CPixels(rcIcon).Count(crOther), 0);

        // "click here." is drawn as a link, in the system's link colour.
        RECT rcLink;
        ::GetWindowRect(::GetDlgItem(hDialog, 1011), &rcLink);
        EXPECT_TRUE(
            WaitUntil([&] { return CPixels(rcLink).Count(::GetSysColor(COLOR_HIGHLIGHT)) > 5; }, 10000));

        EndWithDontSend(run, hDialog);
    }
}

// The same host that gives "Board Editor" by its bare name gives the full path here: neither its
// description nor its icon is used.
TEST(StartUp, AnAbsoluteHostPathIsShownAsGivenWithTheProgramsIcon) {
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    const std::wstring strAbsolute = workspace.m_strApp + L"Editor.exe";
    CFaultpostRun run;
    // The quotes keep the path one argument even when a folder name contains a space.
    ASSERT_TRUE(run.Start(workspace, L"\"" + strAbsolute + L"\""));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    EXPECT_EQ(WindowText(hDialog), strAbsolute);
    EXPECT_EQ(ControlText(hDialog, 1004), Heading(strAbsolute));
    RECT rcIcon;
    ::GetWindowRect(::GetDlgItem(hDialog, 1005), &rcIcon);
    // Waits for more than 40 pixels, the same limit as in the test of the titles.
    EXPECT_TRUE(WaitUntil([&] { return CPixels(rcIcon).Count(kProgramIconBadge) > 40; }, 10000));
    EndWithDontSend(run, hDialog);
}

// Only the first argument names the host; the unquoted and the quoted word after it must not end
// up in the title.
TEST(StartUp, ExtraArgumentsChangeNothing) {
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L"Editor.exe more \"and more\""));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    EXPECT_EQ(WindowText(hDialog), L"Board Editor");
    EndWithDontSend(run, hDialog);
}

// The file is looked for once, with no waiting, so the test fails if the archive is made only
// after the dialog has appeared.
TEST(StartUp, TheArchiveExistsAsSoonAsTheDialogShows) {
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    workspace.Write(workspace.m_strApp + L"CrashLog.txt", "the host's crash log\r\n");
    workspace.Write(workspace.m_strApp + L"Crash.dmp", std::string(5000, 'd'));
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L"Editor.exe"));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    EXPECT_TRUE(FileExists(workspace.m_strTemp + L"Editor v2.0.1.7.zip"));
    EndWithDontSend(run, hDialog);
}

TEST(StartUp, ClickingTheIconShowsTheHostsPropertiesAndTheDialogStays) {
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L"Editor.exe"));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    // The click is posted straight to the label, with positions relative to it, so neither the
    // cursor nor the window in front matters.
    HWND hIcon = ::GetDlgItem(hDialog, 1005);
    ::PostMessageW(hIcon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(hIcon, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The shell's property sheet where it has one for files; Wine has none, and
    // the program's own summary of the executable stands in.
    SMessageBox view = run.WaitForMessageBox();
    ASSERT_NE(view.hWnd, nullptr) << "no property view";
    EXPECT_EQ(view.strCaption, L"Editor.exe Properties");
    // Drops the closing backslash: "C:\x\app\" becomes "C:\x\app", the form in which the summary
    // shows the folder.
    const std::wstring strFolder = workspace.m_strApp.substr(0, workspace.m_strApp.size() - 1);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ::GetFileAttributesExW((workspace.m_strApp + L"Editor.exe").c_str(), GetFileExInfoStandard, &data);
    // The size is formatted by the same shell function and not written out, because its digit
    // grouping follows the user's settings. The low half of the size is enough for a file below 4
    // GB.
    wchar_t szSize[64] = {};
    ::StrFormatKBSizeW(data.nFileSizeLow, szSize, 64);
    // The whole text is compared, so the order of the fields and the blank line after the name
    // count as well.
    EXPECT_EQ(view.strText, L"Editor.exe\n\nFolder: " + strFolder + L"\nSize: " + szSize +
                                L"\nDescription: Board Editor\nProduct: Board Suite\nFile version: 2.0.1.7");
    ::PostMessageW(view.hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(view.hWnd); }, 30000));
    // Closing the properties must leave both the process and its report dialog in place.
    EXPECT_TRUE(run.Running());
    EXPECT_TRUE(::IsWindowVisible(hDialog));
    EndWithDontSend(run, hDialog);
}

// Without the host's file there is nothing to describe: no summary with
// empty fields, the same as when a property sheet fails.
TEST(StartUp, ClickingTheIconOfAMissingHostShowsNothing) {
    CWorkspace workspace;
    workspace.AddProgram();
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L"Missing.exe"));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    HWND hIcon = ::GetDlgItem(hDialog, 1005);
    ::PostMessageW(hIcon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(hIcon, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Passing takes the full wait, as nothing is expected to appear; a shorter time could miss a
    // slow box.
    SMessageBox view = run.WaitForMessageBox(10000);
    // A box that does appear has its caption and text printed, which tells what the program tried
    // to show.
    EXPECT_EQ(view.hWnd, nullptr) << Narrow(view.strCaption) << ": " << Narrow(view.strText);
    // An unexpected box is closed here, since it could keep the report from answering Don't Send
    // below.
    if (view.hWnd)
        ::PostMessageW(view.hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(run.Running());
    EndWithDontSend(run, hDialog);
}

// The archive is rebuilt before the question is asked, so even a cancelled save leaves a second
// generation in temp.
TEST(StartUp, SaveReportAsksWhereAndTheDialogStays) {
    CWorkspace workspace;
    workspace.AddProgram();
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    workspace.Write(workspace.m_strApp + L"CrashLog.txt", "the host's crash log\r\n");
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L"Editor.exe"));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
    // The save dialog.
    HWND hSave = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Finds the save dialog by elimination: a window other than the report, without the
            // description box 1002 but with a Cancel button.
            for (HWND hWnd : run.Windows())
                if (hWnd != hDialog && ::GetDlgItem(hWnd, 1002) == nullptr && ::GetDlgItem(hWnd, IDCANCEL))
                    hSave = hWnd;
            return hSave != nullptr;
        },
        30000));
    ::PostMessageW(hSave, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The save dialog has to be gone before the report is checked and closed.
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(hSave); }, 30000));
    EXPECT_TRUE(run.Running());
    EXPECT_TRUE(::IsWindowVisible(hDialog));
    // The archive was rebuilt for the copy; the earlier one is its first generation.
    EXPECT_TRUE(FileExists(workspace.m_strTemp + L"Editor v2.0.1.7.zip.001"));
    EndWithDontSend(run, hDialog);
}
