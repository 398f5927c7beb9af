// The details dialog reached from the report dialog of the real program: it
// opens on a mouse click in the report's name, and what the user changes in
// it decides what is sent and what is left on disk afterwards.

#include "ui_driver.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {
// Starts the real program on a host with a crash log and a dump, and offers the steps a user takes
// in the details dialog. Tests open the details, change rows, close them and then press a button
// of the report, because the outcome on disk shows only after the program has ended.
class ReportDetails : public testing::Test {
  protected:
    // All files must be in place before Start, since the program gathers them while starting up.
    void SetUp() override {
        m_workspace.AddProgram();
        m_workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
        m_workspace.AddBuilt(L"fp_test_mapi.dll", L"MAPI32.DLL");
        m_workspace.Write(m_workspace.m_strApp + L"CrashLog.txt", "the host's crash log\r\n");
        m_workspace.Write(m_workspace.m_strApp + L"Crash.dmp", std::string(3000, 'd'));
        // The notes file lies in the workspace root, outside the host's folder, so it enters the
        // report only when a test adds it.
        m_workspace.Write(m_strNotes, "");
        // The registry export cannot be written: exactly the two files are gathered.
        ::CreateDirectoryW((m_workspace.m_strTemp + L"Registry.txt").c_str(), nullptr);
        ASSERT_TRUE(m_run.Start(m_workspace, L"Editor.exe", {{L"FAULTPOST_TEST_MAPI_RESULT", L"0"}}));
        m_hDialog = m_run.WaitForDialog();
        // A failure here skips the test's body, but TearDown still runs and has to cope with a
        // null dialog.
        ASSERT_NE(m_hDialog, nullptr);
    }

    // Ends a program that a failed or read-only test left open, by pressing Don't Send. After a
    // test that ended it, this does nothing.
    void TearDown() override {
        if (m_run.Running() && ::IsWindow(m_hDialog)) {
            ::PostMessageW(m_hDialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
            m_run.WaitForExit();
        }
    }

    // Clicks "click here." with the mouse and waits for the details dialog.
    HWND OpenDetails() {
        // A real mouse click reaches whichever window lies under the cursor, so the report has to
        // be in front first.
        EXPECT_TRUE(MakeForeground(m_hDialog));
        ClickWindow(::GetDlgItem(m_hDialog, 1011));
        HWND hDetails = nullptr;
        // The dialog is recognised by its Add button, 1025. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value; callers get null on failure and check it.
        EXPECT_TRUE(WaitUntil([&] { return (hDetails = m_run.FindDialogWith(1025)) != nullptr; }, 30000))
            << "no details dialog after the click";
        return hDetails;
    }

    void CloseDetails(HWND hDetails) {
        ::PostMessageW(hDetails, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(hDetails); }, 30000));
        // The report is disabled while the details are open and must take input again before a
        // test presses its buttons.
        EXPECT_TRUE(::IsWindowEnabled(m_hDialog));
    }

    // Add, the open dialog typed into.
    void AddFile(HWND hDetails, const std::wstring& strPath) {
        HWND hList = ::GetDlgItem(hDetails, 1013);
        // The old row count is what later shows that the file has arrived.
        const LRESULT nRowsBefore = ::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0);
        ::PostMessageW(hDetails, WM_COMMAND, MAKEWPARAM(1025, BN_CLICKED), 0);
        // The press was posted and not sent: a send would return only once the open dialog had
        // closed, leaving nobody to type into it.
        HWND hOpen = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] {
                // The open dialog is the window of the program, other than the details, that has a
                // file name box.
                for (HWND hWnd : m_run.Windows())
                    if (hWnd != hDetails && FileNameBox(hWnd))
                        hOpen = hWnd;
                return hOpen != nullptr;
            },
            30000))
            << "no open dialog";
        TypeIntoFileDialog(hOpen, strPath);
        ASSERT_TRUE(
            WaitUntil([&] { return ::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0) > nRowsBefore; }, 30000))
            << "no row added";
    }

    // Clicks the row and presses Delete once the button is enabled.
    void DeleteRow(HWND hDetails, int nRow) {
        HWND hList = ::GetDlgItem(hDetails, 1013);
        const LRESULT nRowsBefore = ::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0);
        ASSERT_TRUE(MakeForeground(hDetails));
        const RECT rc = m_run.ListRowRect(hList, nRow);
        // Aims 4 pixels inside the row's left edge, at half its height.
        ClickAt({rc.left + 4, (rc.top + rc.bottom) / 2});
        ASSERT_TRUE(WaitUntil(
            [&] {
                // Searching from -1 starts before the first row and gives the first selected one,
                // or -1 when there is none.
                return ::SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == nRow;
            },
            30000))
            << "row " << nRow << " not selected by a click at " << rc.left + 4 << ","
            << (rc.top + rc.bottom) / 2;
        HWND hDelete = ::GetDlgItem(hDetails, 1026);
        // A posted command reaches the dialog even while the button is disabled, so this wait is
        // what proves that selecting the row enabled it.
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(hDelete) != FALSE; }, 30000));
        ::PostMessageW(hDetails, WM_COMMAND, MAKEWPARAM(1026, BN_CLICKED), 0);
        ASSERT_TRUE(
            WaitUntil([&] { return ::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0) < nRowsBefore; }, 30000));
    }

    // The name joins the host's file name without extension and its file version.
    std::wstring Archive() const { return m_workspace.m_strTemp + L"Editor v2.0.1.7.zip"; }

    // Must stay ahead of the paths below: members are initialised in order of declaration, and
    // these are built from the workspace's folders.
    CWorkspace m_workspace;
    const std::wstring m_strCrashLog = m_workspace.m_strApp + L"CrashLog.txt";
    const std::wstring m_strDump = m_workspace.m_strApp + L"Crash.dmp";
    const std::wstring m_strNotes = m_workspace.m_strRoot + L"notes.txt";
    CFaultpostRun m_run;
    HWND m_hDialog = nullptr;
};
} // namespace

TEST_F(ReportDetails, AMouseClickOpensThemInTheReportsNameWithTheGatheredFilesInOrder) {
    const std::wstring strCaption = WindowText(m_hDialog);
    ASSERT_EQ(strCaption, L"Board Editor");
    HWND hDetails = OpenDetails();
    ASSERT_NE(hDetails, nullptr);
    EXPECT_EQ(WindowText(hDetails), strCaption);
    EXPECT_FALSE(::IsWindowEnabled(m_hDialog)); // modal over the report
    HWND hList = ::GetDlgItem(hDetails, 1013);
    EXPECT_EQ(m_run.ListTexts(hList, 0), (std::vector<std::wstring>{m_strCrashLog, m_strDump}));
    // Sizes are rounded up to whole KB: the log's 22 bytes show as 1 KB, the dump's 3000 as 3 KB.
    EXPECT_EQ(m_run.ListTexts(hList, 1), (std::vector<std::wstring>{L"1 KB", L"3 KB"}));
    HWND hHeader = reinterpret_cast<HWND>(::SendMessageW(hList, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(::SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0), 3);
    CloseDetails(hDetails);
}

// The rows are log, dump, notes after adding; deleting row 0 leaves dump and notes. An empty file
// shows as 0 KB, not 1.
TEST_F(ReportDetails, ADeletedRowLeavesTheReportAndAnAddedFileIsSentAndKept) {
    HWND hDetails = OpenDetails();
    ASSERT_NE(hDetails, nullptr);
    AddFile(hDetails, m_strNotes);
    DeleteRow(hDetails, 0);
    HWND hList = ::GetDlgItem(hDetails, 1013);
    EXPECT_EQ(m_run.ListTexts(hList, 0), (std::vector<std::wstring>{m_strDump, m_strNotes}));
    EXPECT_EQ(m_run.ListTexts(hList, 1), (std::vector<std::wstring>{L"3 KB", L"0 KB"}));
    CloseDetails(hDetails);

    ::PostMessageW(m_hDialog, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
    ASSERT_TRUE(m_run.WaitForExit());
    // The record shows that the mail call was made; the archive is examined only after that.
    EXPECT_EQ(Field(ReadMapiRecord(m_workspace.MapiRecord()), "call"), "MAPISendMail");
    // The archive was packed again at Send Report: without the deleted row's
    // file, with the added one (names stand in the archive as plain bytes).
    const std::string strArchive = ReadFileBytes(Archive());
    EXPECT_NE(strArchive.find("Crash.dmp"), std::string::npos);
    EXPECT_NE(strArchive.find("notes.txt"), std::string::npos);
    EXPECT_EQ(strArchive.find("CrashLog.txt"), std::string::npos);
    // The gathered files go, the deleted row's as well; the user's file stays.
    EXPECT_FALSE(FileExists(m_strCrashLog));
    EXPECT_FALSE(FileExists(m_strDump));
    EXPECT_TRUE(FileExists(m_strNotes));
}

// Row 1 is the dump. Taking it off the list does not save it from the clean-up, and adding the
// notes does not expose them to it.
TEST_F(ReportDetails, AfterDontSendAnAddedFileStaysAndADeletedGatheredFileIsGone) {
    HWND hDetails = OpenDetails();
    ASSERT_NE(hDetails, nullptr);
    AddFile(hDetails, m_strNotes);
    DeleteRow(hDetails, 1);
    CloseDetails(hDetails);

    ::PostMessageW(m_hDialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    ASSERT_TRUE(m_run.WaitForExit());
    // No record means that the mail library was not asked to send.
    EXPECT_FALSE(FileExists(m_workspace.MapiRecord()));
    EXPECT_FALSE(FileExists(m_strCrashLog));
    EXPECT_FALSE(FileExists(m_strDump));
    EXPECT_TRUE(FileExists(m_strNotes));
}
