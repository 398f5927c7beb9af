// The framework: insert formatting, the modal loop, pre-translation, message
// tables, data exchange and the safe library search.

#include "framework/system_library.h"
#include "framework/text_format.h"
#include "handles/unique_handle.h"
#include "test_dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Queues a press and its release, so that the modal loop fetches them and offers them for
// pre-translation; a sent message would go straight to the window procedure. In 0xC0000001 the two
// top bits say that the key was down and is now going up, with a repeat count of 1.
void PostKey(HWND hWnd, WPARAM nKey) {
    ::PostMessageW(hWnd, WM_KEYDOWN, nKey, 1);
    ::PostMessageW(hWnd, WM_KEYUP, nKey, 0xC0000001);
}

// Counts by id alone, whatever the notification code; each comparison adds 0 or 1.
size_t CountCommands(const CTestDialog& dlg, UINT nId) {
    size_t nCount = 0;
    for (const SCommand& command : dlg.m_arrCommands)
        nCount += command.nId == nId;
    return nCount;
}
} // namespace

// Inserts are numbered from one, so with a single insert %3 has nothing to put in and stays as
// written. Unlike FormatTextInserts, this one leaves %% doubled.
TEST(FormatInserts, ReplacesNumberedInsertsAndLeavesTheRest) {
    struct {
        const wchar_t* pszFormat;
        std::initializer_list<std::wstring> inserts;
        const wchar_t* pszExpected;
    } cases[] = {
        {L"%1 has crashed.", {L"Board Editor"}, L"Board Editor has crashed."},
        {L"send '%1' to %2.", {L"C:\\a b\\x.zip", L"r@x"}, L"send 'C:\\a b\\x.zip' to r@x."},
        {L"%2 then %1", {L"one", L"two"}, L"two then one"},
        {L"no insert %3 here", {L"one"}, L"no insert %3 here"},
        {L"percent %% and %s stay", {L"one"}, L"percent %% and %s stay"},
        {L"trailing %", {L"one"}, L"trailing %"},
        // An insert is never read as format text itself.
        {L"[%1]", {L"%2 100%"}, L"[%2 100%]"},
        {L"", {L"one"}, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatInserts(c.pszFormat, c.inserts), c.pszExpected) << c.pszFormat;
}

// Inserts are taken in list order. A %s beyond the list becomes empty text, so "%s and %s" with
// one insert gives "only and ". %d uses up no insert: in "%d stays, %s goes" the x still lands in
// the %s.
TEST(FormatTextInserts, ReplacesEachTextInsertInTurn) {
    struct {
        const wchar_t* pszFormat;
        std::initializer_list<std::wstring> inserts;
        const wchar_t* pszExpected;
    } cases[] = {
        {L"Error report for %s %s",
         {L"Board Editor", L"v1.2.3.4"},
         L"Error report for Board Editor v1.2.3.4"},
        {L"Error report for %s %s", {L"", L"v0.0.0.0"}, L"Error report for  v0.0.0.0"},
        {L"%s and %s", {L"only"}, L"only and "},
        {L"100%% of %s", {L"it"}, L"100% of it"},
        {L"%d stays, %s goes", {L"x"}, L"%d stays, x goes"},
        {L"[%s]", {L"%s %1"}, L"[%s %1]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTextInserts(c.pszFormat, c.inserts), c.pszExpected) << c.pszFormat;
}

TEST(ModalLoop, RunsUntilEndDialogAndDestroysTheWindow) {
    CTestDialog dlg;
    // Keeps the handle value beyond the dialog's life, as m_hWnd is null again once DoModal
    // returns.
    HWND hSeen = nullptr;
    // The end message is posted, so it is still queued when initialisation returns and the loop
    // must run to fetch it. Its wParam comes back as the result, 42.
    dlg.m_fnInit = [&](CTestDialog& d) {
        hSeen = d.m_hWnd;
        ::PostMessageW(d.m_hWnd, WM_TEST_END, 42, 0);
    };
    EXPECT_EQ(dlg.DoModal(), 42);
    ASSERT_NE(hSeen, nullptr);
    EXPECT_FALSE(::IsWindow(hSeen));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    // The lookup from handle to object must forget the window too: Windows reuses handle values,
    // and a stale entry would pair a later window with this dialog.
    EXPECT_EQ(CWnd::FromHandlePermanent(hSeen), nullptr);
}

TEST(ModalLoop, SendsKickIdleWhenTheQueueRunsDry) {
    CTestDialog dlg;
    // Nothing is posted to end this dialog, so DoModal returns only if the loop reports an empty
    // queue. One idle notice is enough to end it with 7.
    dlg.m_bEndOnIdle = true;
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_EQ(dlg.m_nKickIdle, 1);
    EXPECT_EQ(dlg.m_nKickIdleFlag, static_cast<WPARAM>(MSGF_DIALOGBOX));
}

TEST(ModalLoop, EndDialogDuringInitialisationSkipsTheLoop) {
    CTestDialog dlg;
    // The result 5 is set before the loop starts and must survive until DoModal returns. The idle
    // count of 0 shows that the loop never ran dry.
    dlg.m_fnInit = [](CTestDialog& d) { d.EndDialog(5); };
    EXPECT_EQ(dlg.DoModal(), 5);
    EXPECT_EQ(dlg.m_nKickIdle, 0);
}

TEST(ModalLoop, DisablesTheOwnerOnlyWhileRunning) {
    HWND hOwner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(hOwner, nullptr);
    // This object only borrows the window: the handle is written in directly and taken out again
    // at the end.
    CWnd owner;
    owner.m_hWnd = hOwner;
    // Starts with the failing value, so the check cannot pass if initialisation never runs.
    bool bEnabledWhileModal = true;
    HWND hOwnerSeen = nullptr;
    {
        // The framework dialog takes its parent object as owner.
        struct COwned : CTestDialog {
            // Assigned in the body because an initialiser list cannot name an inherited member.
            explicit COwned(CWnd* p) { m_pParentWnd = p; }
        } owned(&owner);
        // Both facts are sampled during initialisation, since the owner is disabled and the dialog
        // window exists only while the dialog is up.
        owned.m_fnInit = [&](CTestDialog& d) {
            bEnabledWhileModal = ::IsWindowEnabled(hOwner) != FALSE;
            hOwnerSeen = ::GetWindow(d.m_hWnd, GW_OWNER);
            ::PostMessageW(d.m_hWnd, WM_TEST_END, 1, 0);
        };
        EXPECT_EQ(owned.DoModal(), 1);
    }
    EXPECT_FALSE(bEnabledWhileModal);
    EXPECT_EQ(hOwnerSeen, hOwner);
    EXPECT_TRUE(::IsWindowEnabled(hOwner));
    // Clears the borrowed handle before the object's destructor can see it; the test destroys the
    // window itself.
    owner.m_hWnd = nullptr;
    ::DestroyWindow(hOwner);
}

TEST(PreTranslate, OffersTheTargetWindowFirstThenItsParent) {
    CTestDialog dlg;
    // The key goes to the label, not to the dialog, so that there is a parent above the target for
    // the second offer.
    dlg.m_fnInit = [](CTestDialog& d) {
        PostKey(d.m_label.m_hWnd, 'A');
        ::PostMessageW(d.m_hWnd, WM_TEST_END, 1, 0);
    };
    dlg.DoModal();
    // Keeps just the key-down of 'A', in the order offered; other messages, such as its key-up,
    // would blur the sequence.
    std::vector<char> order;
    for (const SOffer& offer : dlg.m_arrOffers)
        if (offer.nMessage == WM_KEYDOWN && offer.wParam == 'A')
            order.push_back(offer.chWho);
    EXPECT_EQ(order, (std::vector<char>{'L', 'D'}));
}

TEST(PreTranslate, AConsumedKeyReachesNeitherTheParentNorTheDialogManager) {
    CTestDialog dlg;
    // Return is the telling key here: the dialog manager would turn it into the accepting command,
    // which m_nOkCalls would count.
    dlg.m_fnInit = [](CTestDialog& d) {
        PostKey(d.m_label.m_hWnd, VK_RETURN);
        ::PostMessageW(d.m_hWnd, WM_TEST_END, 1, 0);
    };
    dlg.DoModal();
    for (const SOffer& offer : dlg.m_arrOffers)
        EXPECT_FALSE(offer.chWho == 'D' && offer.nMessage == WM_KEYDOWN) << "the dialog saw the consumed key";
    // The key still had its effect: exactly one command with the label's id arrived.
    EXPECT_EQ(CountCommands(dlg, IDC_TEST_LABEL), 1u);
    EXPECT_EQ(dlg.m_nOkCalls, 0);
}

TEST(PreTranslate, KeysOfOtherControlsGoToTheDialogManager) {
    // Escape and Return in a single-line edit become the cancelling and
    // accepting commands, which reach the overridable steps.
    CTestDialog dlg;
    dlg.m_fnInit = [](CTestDialog& d) {
        HWND hEdit = ::GetDlgItem(d.m_hWnd, IDC_TEST_EDIT);
        PostKey(hEdit, VK_ESCAPE);
        PostKey(hEdit, VK_RETURN);
        ::PostMessageW(d.m_hWnd, WM_CLOSE, 0, 0);
        // The close request posts its cancel command: end after that.
        ::PostMessageW(d.m_hWnd, WM_TEST_STEP, 0, 0);
    };
    // The step gives the end message its place in the queue. WM_CLOSE posts its cancel command
    // behind the waiting step, and the step then posts the end behind that command. An end posted
    // during initialisation would be fetched before the cancel command, and the count would stay
    // at 1.
    dlg.m_fnStep = [](CTestDialog& d) { ::PostMessageW(d.m_hWnd, WM_TEST_END, 3, 0); };
    // Getting 3 also shows that neither the accepting nor the cancelling step ended the dialog
    // early.
    EXPECT_EQ(dlg.DoModal(), 3);
    EXPECT_EQ(dlg.m_nOkCalls, 1);
    EXPECT_EQ(dlg.m_nCancelCalls, 2); // Escape and the close request
}

TEST(MessageTable, AnswersThroughTheMessageResult) {
    CTestDialog dlg;
    // A dialog procedure's return value mostly says just whether it handled the message, so an
    // answer to the sender travels separately as the message result. Here 21 goes in and 42 must
    // come back from SendMessageW.
    LRESULT nAnswer = 0;
    dlg.m_fnInit = [&](CTestDialog& d) {
        nAnswer = ::SendMessageW(d.m_hWnd, WM_TEST_ANSWER, 21, 0);
        d.EndDialog(1);
    };
    dlg.DoModal();
    EXPECT_EQ(nAnswer, 42);
}

TEST(MessageTable, RoutesCommandsByIdAndCode) {
    CTestDialog dlg;
    // BM_CLICK makes the real check box send BN_CLICKED with its own id, the one message of the
    // three that matches both parts of the entry. All are sent, so the count is final before
    // EndDialog.
    dlg.m_fnInit = [](CTestDialog& d) {
        HWND hCheck = ::GetDlgItem(d.m_hWnd, IDC_TEST_CHECK);
        // Same id, other code: not the handler's.
        ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TEST_CHECK, BN_DOUBLECLICKED),
                       reinterpret_cast<LPARAM>(hCheck));
        // Same code, other id: not the handler's either.
        ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TEST_EDIT, BN_CLICKED), 0);
        ::SendMessageW(hCheck, BM_CLICK, 0, 0);
        d.EndDialog(1);
    };
    dlg.DoModal();
    EXPECT_EQ(dlg.m_nCheckHandlerCalls, 1);
}

TEST(MessageTable, ABoundControlHandlesItsOwnNoticeFirst) {
    // The same click is tried both ways: unhandled by the control, it falls through to the
    // dialog's handler; handled there, it stops. One counter is 1 and the other 0 in either case.
    for (bool bOwn : {false, true}) {
        CTestDialog dlg;
        dlg.m_bBindCheckButton = true;
        dlg.m_checkButton.m_bHandleOwnClicks = bOwn;
        dlg.m_fnInit = [](CTestDialog& d) {
            ::SendMessageW(::GetDlgItem(d.m_hWnd, IDC_TEST_CHECK), BM_CLICK, 0, 0);
            d.EndDialog(1);
        };
        dlg.DoModal();
        EXPECT_EQ(dlg.m_checkButton.m_nOwnClicks, bOwn ? 1 : 0);
        EXPECT_EQ(dlg.m_nCheckHandlerCalls, bOwn ? 0 : 1);
    }
}

TEST(MessageTable, AnExceptionInAHandlerDoesNotLeaveTheDialog) {
    CTestDialog dlg;
    // The handler is counted as entered although it throws. The end message waits behind the
    // command, so a result of 9 shows that the loop went on after the exception.
    dlg.m_bThrowOnCommand = true;
    dlg.m_fnInit = [](CTestDialog& d) {
        ::PostMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TEST_CHECK, BN_CLICKED), 0);
        ::PostMessageW(d.m_hWnd, WM_TEST_END, 9, 0);
    };
    EXPECT_EQ(dlg.DoModal(), 9);
    EXPECT_EQ(dlg.m_nCheckHandlerCalls, 1);
}

TEST(DataExchange, BindsControlsAndExchangesTheCheckBoxBothWays) {
    CTestDialog dlg;
    // Set before DoModal, so that the first exchange has carried it to the control by the time
    // m_fnInit runs.
    dlg.m_bCheck = BST_CHECKED;
    // -1 is neither BST_UNCHECKED (0) nor BST_CHECKED (1), so a value that was never fetched fails
    // the checks.
    LRESULT nShown = -1;
    BOOL bReadBack = -1;
    HWND hLabelBound = nullptr, hLabelControl = nullptr;
    dlg.m_fnInit = [&](CTestDialog& d) {
        HWND hCheck = ::GetDlgItem(d.m_hWnd, IDC_TEST_CHECK);
        nShown = ::SendMessageW(hCheck, BM_GETCHECK, 0, 0);
        ::SendMessageW(hCheck, BM_SETCHECK, BST_UNCHECKED, 0);
        // TRUE copies from the controls to the members. The box was just cleared, so m_bCheck must
        // go from 1 to 0.
        d.UpdateData(TRUE);
        bReadBack = d.m_bCheck;
        hLabelBound = d.m_label.m_hWnd;
        hLabelControl = ::GetDlgItem(d.m_hWnd, IDC_TEST_LABEL);
        d.EndDialog(1);
    };
    dlg.DoModal();
    EXPECT_EQ(nShown, BST_CHECKED);
    EXPECT_EQ(bReadBack, BST_UNCHECKED);
    // Without this, two null handles would pass as equal in the next check.
    EXPECT_NE(hLabelBound, nullptr);
    EXPECT_EQ(hLabelBound, hLabelControl);
    // The control went with its dialog; the object let go of it.
    EXPECT_EQ(dlg.m_label.m_hWnd, nullptr);
}

TEST(UniqueHandle, ClosesOnceAndMovesOwnership) {
    HANDLE hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(hEvent, nullptr);
    UniqueKernelHandle first(hEvent);
    // The source must end up empty, or both objects would close the same event.
    UniqueKernelHandle second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), hEvent);
    second.reset();
    EXPECT_FALSE(second);
    // Closed exactly once: the handle is gone now.
    DWORD nFlags = 0;
    // hEvent is a bare copy that owns nothing; the failing query shows that the system no longer
    // knows the value.
    EXPECT_FALSE(::GetHandleInformation(hEvent, &nFlags));

    // CreateFileW reports failure with INVALID_HANDLE_VALUE, CreateEventW with null, so the empty
    // state of a file handle differs from that of the event's owner.
    UniqueFile hFile;
    EXPECT_FALSE(hFile);
    EXPECT_EQ(hFile.get(), INVALID_HANDLE_VALUE);
}

namespace {
// Keeps the last backslash, so a file name can be appended directly. Without any backslash, npos +
// 1 wraps to 0 and the result is empty.
std::wstring ProgramFolder() {
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    std::wstring strPath = szPath;
    return strPath.substr(0, strPath.rfind(L'\\') + 1);
}

// Restores the current directory when the test ends.
class CCurrentDirectory {
  public:
    // The current directory belongs to the whole process, so the old one is read before it is
    // changed.
    explicit CCurrentDirectory(const std::wstring& strFolder) {
        ::GetCurrentDirectoryW(MAX_PATH, m_szPrevious);
        ::SetCurrentDirectoryW(strFolder.c_str());
    }
    ~CCurrentDirectory() { ::SetCurrentDirectoryW(m_szPrevious); }

  private:
    wchar_t m_szPrevious[MAX_PATH] = {};
};
} // namespace

TEST(SystemLibrary, NeverLoadsALibraryPlantedInTheCurrentFolder) {
    const std::wstring strProbe = ProgramFolder() + L"fp_probe.dll";
    wchar_t szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    const std::wstring strPlantFolder = std::wstring(szTemp) + L"fp_plant_folder";
    ::CreateDirectoryW(strPlantFolder.c_str(), nullptr);
    // The copy needs a name not found beside the program: as fp_probe.dll, the safe search would
    // rightly find the program's own.
    const std::wstring strPlanted = strPlantFolder + L"\\fp_planted.dll";
    ASSERT_TRUE(::CopyFileW(strProbe.c_str(), strPlanted.c_str(), FALSE)) << "fp_probe.dll beside the tests";

    {
        // Declared first, so it is destroyed last, after the modules are freed. Both must happen
        // before the clean-up below: Windows neither deletes a loaded library nor removes a
        // process's current directory.
        CCurrentDirectory cwd(strPlantFolder);
        // Must come before the plain load: once a module of that name is loaded, a request by bare
        // name can be answered without a search.
        UniqueModule hSafe(LoadSystemLibrary(L"fp_planted.dll"));
        EXPECT_FALSE(hSafe);
        // The platform's default search would have taken it.
        UniqueModule hUnsafe(::LoadLibraryW(L"fp_planted.dll"));
        // Shows that the copy is loadable, so the refusal above comes from the search and not from
        // a broken file.
        EXPECT_TRUE(hUnsafe);
    }
    // The program's own folder and the system folder stay searched.
    UniqueModule hOwn(LoadSystemLibrary(L"fp_probe.dll"));
    EXPECT_TRUE(hOwn);
    EXPECT_NE(GetProc<int(WINAPI*)()>(hOwn.get(), "ProbeAnswer"), nullptr);
    UniqueModule hSystem(LoadSystemLibrary(L"version.dll"));
    EXPECT_TRUE(hSystem);

    ::DeleteFileW(strPlanted.c_str());
    ::RemoveDirectoryW(strPlantFolder.c_str());
}
