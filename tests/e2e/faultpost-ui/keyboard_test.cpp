// The report dialog's keyboard rules, with real key input: nothing closes it
// but its two buttons; Return makes a new line in the description, clicks a
// focused link and elsewhere presses Send Report.

#include "ui_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {
// Drives the report dialog of a running program with injected keys and judges the outcome from
// three places: the windows still standing, the commands logged by a hook, and the record of the
// mail library. SetUp must leave the description box focused, because the tests reach the other
// controls from there by Tab or Shift+Tab. Each test then waits for its input to be handled,
// through InputBarrier, a focus change or the program's exit, before it checks the result.
class KeyboardTest : public testing::Test {
  protected:
    void SetUp() override {
        m_workspace.AddProgram();
        m_workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
        m_workspace.AddBuilt(L"fp_test_mapi.dll", L"MAPI32.DLL");
        // A file to send, whatever the prefix's registry holds.
        m_workspace.Write(m_workspace.m_strApp + L"CrashLog.txt", "the host's crash log\r\n");
        // The order counts: the hook and the focus check need the dialog to exist, and real keys
        // go to the foreground window. A failed ASSERT here skips the test body, but TearDown
        // still runs.
        ASSERT_TRUE(m_run.Start(m_workspace, L"Editor.exe"));
        m_hDialog = m_run.WaitForDialog();
        ASSERT_NE(m_hDialog, nullptr);
        m_hEdit = ::GetDlgItem(m_hDialog, 1002);
        ASSERT_TRUE(m_run.HookCommands());
        ASSERT_TRUE(MakeForeground(m_hDialog));
        ASSERT_TRUE(WaitForFocus(m_run.ThreadId(), m_hEdit));
    }

    void TearDown() override {
        // Ends by Don't Send a program that the test left open. If SetUp failed before the dialog
        // appeared, m_hDialog is null, and after a sent report the program is gone; in both cases
        // nothing is posted.
        if (m_run.Running() && m_hDialog) {
            ::PostMessageW(m_hDialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
            m_run.WaitForExit();
        }
    }

    // Open, alone (no message box) and nothing handed to the mail library.
    void ExpectStillOpen(const char* pszAfter) {
        EXPECT_TRUE(m_run.Running()) << pszAfter;
        EXPECT_TRUE(::IsWindowVisible(m_hDialog)) << pszAfter;
        // A details dialog left open would raise the count as well as a message box.
        EXPECT_EQ(m_run.Windows().size(), 1u) << pszAfter;
        EXPECT_FALSE(FileExists(m_workspace.MapiRecord())) << pszAfter;
    }

    // Commands that reached the dialog, as "id code sender"; the description
    // box's own edit notices left out.
    std::vector<std::string> DialogCommands() {
        std::vector<std::string> arrCommands;
        char szDialog[32];
        std::snprintf(szDialog, sizeof(szDialog), " 0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(m_hDialog)));
        for (const std::string& strLine : ReadLines(m_workspace.HookRecord())) {
            // The target is the last word of a line. "command 1011 0 0x30048 0x20052" is cut at
            // its last blank, " 0x20052" is compared with szDialog, which starts with a blank for
            // this reason, and "1011 0 0x30048" is what the caller gets.
            size_t nTarget = strLine.rfind(' ');
            // The prefix test has to come first: it proves that the line holds a blank. Without
            // one, rfind gives npos and substr would throw.
            if (strLine.compare(0, 8, "command ") == 0 && strLine.substr(nTarget) == szDialog &&
                strLine.compare(8, 5, "1002 ") != 0)
                arrCommands.push_back(strLine.substr(8, nTarget - 8));
        }
        return arrCommands;
    }

    // Counts over the whole record so far, which only grows during a test. std::stoul stops at the
    // first blank, so "1000 0 0x30048" compares as 1000.
    size_t CountCommands(UINT nId) {
        size_t nCount = 0;
        for (const std::string& strCommand : DialogCommands())
            nCount += std::stoul(strCommand) == nId;
        return nCount;
    }

    // Writes the handle in the notation of the hook's record, so that the two can be compared as
    // text. A control that does not exist gives "0x0".
    std::string Sender(int nId) const {
        char sz[32];
        std::snprintf(
            sz, sizeof(sz), "0x%llx",
            static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(::GetDlgItem(m_hDialog, nId))));
        return sz;
    }

    // The run is declared after the workspace, so it is destroyed first, while the workspace still
    // exists.
    CWorkspace m_workspace;
    CFaultpostRun m_run;
    HWND m_hDialog = nullptr;
    HWND m_hEdit = nullptr;
};
} // namespace

TEST_F(KeyboardTest, EscapeAndEveryCloseRequestLeaveTheDialogOpen) {
    struct {
        const char* pszName;
        std::function<void(HWND)> fnRequest;
    } requests[] = {
        {"Escape", [](HWND) { PressKey(VK_ESCAPE); }},
        {"Alt+F4", [](HWND) { PressKeyWith(VK_MENU, VK_F4); }},
        {"close message", [](HWND h) { ::PostMessageW(h, WM_CLOSE, 0, 0); }},
        {"close command", [](HWND h) { ::PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& request : requests) {
        // The four requests share one dialog and one record, so each needs its own count from
        // before to show that it added a cancel command.
        size_t nCancelsBefore = CountCommands(IDCANCEL);
        request.fnRequest(m_hDialog);
        ASSERT_TRUE(InputBarrier(m_hEdit)) << request.pszName;
        ExpectStillOpen(request.pszName);
        // The request did arrive, as the cancelling command, and was ignored.
        EXPECT_GT(CountCommands(IDCANCEL), nCancelsBefore) << request.pszName;
    }
}

TEST_F(KeyboardTest, F1IsAnsweredAndDoesNothing) {
    PressKey(VK_F1);
    ASSERT_TRUE(InputBarrier(m_hEdit));
    ExpectStillOpen("F1");
    EXPECT_TRUE(DialogCommands().empty());
    // The key did become a help request to the dialog.
    const std::vector<std::string> arrHook = ReadLines(m_workspace.HookRecord());
    char szHelp[48];
    std::snprintf(szHelp, sizeof(szHelp), "help 0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(m_hDialog)));
    EXPECT_NE(std::find(arrHook.begin(), arrHook.end(), szHelp), arrHook.end());
    // The help request itself is answered as handled.
    HELPINFO info = {};
    // HELPINFO must carry its own size; the rest describes a request for the description box, as
    // F1 with the focus there would make it.
    info.cbSize = sizeof(info);
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = 1002;
    info.hItemHandle = m_hEdit;
    // Starts as 0, so that TRUE can only come from the dialog's answer. The timeout keeps a hung
    // dialog from stalling the test.
    DWORD_PTR nAnswer = 0;
    ASSERT_TRUE(::SendMessageTimeoutW(m_hDialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info),
                                      SMTO_ABORTIFHUNG, 10000, &nAnswer));
    EXPECT_EQ(nAnswer, static_cast<DWORD_PTR>(TRUE));
    ExpectStillOpen("WM_HELP");
}

TEST_F(KeyboardTest, ReturnInTheDescriptionMakesANewLine) {
    TypeText(L"one");
    PressKey(VK_RETURN);
    TypeText(L"two");
    ASSERT_TRUE(InputBarrier(m_hEdit));
    // The line break arrives as carriage return and line feed. That no command 1000 follows shows
    // that Return did not also press Send Report.
    EXPECT_EQ(ControlText(m_hDialog, 1002), L"one\r\ntwo~");
    ExpectStillOpen("Return in the description");
    EXPECT_EQ(CountCommands(1000), 0u);
}

TEST_F(KeyboardTest, ReturnAndSpaceOnTheFocusedLinkOpenTheDetails) {
    HWND hLink = ::GetDlgItem(m_hDialog, 1011);
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitForFocus(m_run.ThreadId(), hLink));
    for (WORD nKey : {VK_RETURN, VK_SPACE}) {
        PressKey(nKey);
        HWND hDetails = nullptr;
        // The lambda stores the handle it finds, so hDetails is set once the wait succeeds.
        ASSERT_TRUE(WaitUntil([&] { return (hDetails = m_run.FindDialogWith(1025)) != nullptr; }, 30000))
            << "no details dialog after key " << nKey;
        // Modal over the report dialog, in its name.
        EXPECT_FALSE(::IsWindowEnabled(m_hDialog));
        EXPECT_EQ(WindowText(hDetails), L"Board Editor");
        // Escape is a real key and must reach the details dialog, which it closes, and not the
        // report dialog, which would ignore it.
        ASSERT_TRUE(MakeForeground(hDetails));
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(hDetails); }, 30000));
        // The next key of the loop goes to whatever has the focus, so the link must have it back
        // first.
        ASSERT_TRUE(WaitForFocus(m_run.ThreadId(), hLink));
    }
    PressKeyWith(VK_SHIFT, VK_TAB);
    ASSERT_TRUE(WaitForFocus(m_run.ThreadId(), m_hEdit));
    ASSERT_TRUE(InputBarrier(m_hEdit));
    const std::string strClick = "1011 0 " + Sender(1011);
    // Comparing the whole list proves more than two clicks: neither key pressed Send Report, and
    // neither Escape reached the report dialog as a cancel command.
    EXPECT_EQ(DialogCommands(), (std::vector<std::string>{strClick, strClick}));
    ExpectStillOpen("Return and Space on the link");
}

TEST_F(KeyboardTest, ReturnOnTheCheckBoxPressesSendReport) {
    HWND hCheck = ::GetDlgItem(m_hDialog, 1003);
    // The check box is the stop before the description box in the tab order.
    PressKeyWith(VK_SHIFT, VK_TAB);
    ASSERT_TRUE(WaitForFocus(m_run.ThreadId(), hCheck));
    PressKey(VK_SPACE); // ticks the box
    PressKey(VK_RETURN);
    // Sending ends the program, so its exit, and not InputBarrier, marks the point from which the
    // records can be read.
    ASSERT_TRUE(m_run.WaitForExit());
    CRecord record = ReadMapiRecord(m_workspace.MapiRecord());
    EXPECT_EQ(Field(record, "call"), "MAPISendMail");
    EXPECT_EQ(CountCommands(1000), 1u);
    // Send Report read the ticked box back: the host was started again.
    EXPECT_TRUE(WaitUntil([&] { return ReadLines(m_workspace.HostRecord()).size() == 1; }, 30000));
}
