/*
 * Drives a modal details dialog from a second thread and reads its state back. Run shows the
 * dialog on the calling thread while the driver waits for the window handle that OnInitDialog
 * publishes, brings the window to the front, runs the test's steps and then closes whatever is
 * left. Steps that touch the dialog's members travel as a pointer in a sent message, so they
 * execute on the dialog's thread while the driver waits. Helpers that look for other dialogs poll
 * the process's windows until one matches or time runs out.
 */
#include "details_harness.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <thread>

namespace {
constexpr UINT WM_TEST_RUN_STEP = WM_APP + 0x40;

struct SEnumState {
    HWND hExcept;
    std::vector<HWND> arrWindows;
};

// Picks visible windows of this process with the system's dialog class, leaving out hExcept. It
// returns TRUE in every case, since FALSE would end the enumeration at the first window.
BOOL CALLBACK CollectDialog(HWND hWnd, LPARAM lParam) {
    SEnumState* pState = reinterpret_cast<SEnumState*>(lParam);
    DWORD nProcessId = 0;
    ::GetWindowThreadProcessId(hWnd, &nProcessId);
    if (nProcessId == ::GetCurrentProcessId() && hWnd != pState->hExcept && ::IsWindowVisible(hWnd) &&
        ClassOf(hWnd) == L"#32770")
        pState->arrWindows.push_back(hWnd);
    return TRUE;
}

} // namespace

// Adds the run-step entry and links to the base class's map, so messages not listed here still
// reach the details dialog's own handlers.
const SMessageMap* CTestCrashDetail::GetThisMessageMap() {
    static const SMessageEntry s_entries[] = {
        Msg::OnMessage<&CTestCrashDetail::OnRunStep>(WM_TEST_RUN_STEP),
    };
    static const SMessageMap s_map = {CCrashDetail::GetThisMessageMap(), s_entries, std::size(s_entries)};
    return &s_map;
}

// Key downs are counted before the base class sees the message and key ups after it. A driver that
// sees the up count rise therefore knows the base call for that key has returned.
BOOL CTestCrashDetail::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->wParam == VK_DELETE && pMsg->message == WM_KEYDOWN)
        ++m_nDeleteDowns;
    BOOL bResult = CCrashDetail::PreTranslateMessage(pMsg);
    // Counted after the dialog has acted on it.
    if (pMsg->wParam == VK_DELETE && pMsg->message == WM_KEYUP)
        ++m_nDeleteUps;
    return bResult;
}

// The handle is published only after the base class has finished its set-up, because the driver
// starts to work as soon as it is no longer null.
BOOL CTestCrashDetail::OnInitDialog() {
    BOOL bResult = CCrashDetail::OnInitDialog();
    m_hOpened = m_hWnd;
    return bResult;
}

// lParam points to a function object owned by the sender. It stays valid because the sender is
// blocked in SendMessage until this returns; a posted message would break that.
LRESULT CTestCrashDetail::OnRunStep(WPARAM, LPARAM lParam) {
    (*reinterpret_cast<const std::function<void(CTestCrashDetail&)>*>(lParam))(*this);
    return 0;
}

CTestParent::CTestParent(const std::wstring& strCaption) {
    HWND hWnd = ::CreateWindowExW(0, L"Static", strCaption.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, 10,
                                  10, 300, 100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    Attach(hWnd);
}

CTestParent::~CTestParent() {
    HWND hWnd = Detach();
    if (hWnd)
        ::DestroyWindow(hWnd);
}

std::vector<HWND> OtherDialogs(HWND hExcept) {
    SEnumState state = {hExcept, {}};
    ::EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&state));
    return state.arrWindows;
}

// Polls until a dialog with a file-name box appears and answers null on timeout. If several match
// in one pass, the last one enumerated wins.
HWND WaitForFileDialog(HWND hExcept, DWORD nTimeout) {
    HWND hFound = nullptr;
    WaitUntil(
        [&] {
            for (HWND hWnd : OtherDialogs(hExcept))
                if (FileNameBox(hWnd))
                    hFound = hWnd;
            return hFound != nullptr;
        },
        nTimeout);
    return hFound;
}

// Tells a message box from a file dialog by a child with id 0xFFFF and the absence of a file-name
// box.
HWND WaitForMessageBox(HWND hExcept, DWORD nTimeout) {
    HWND hFound = nullptr;
    WaitUntil(
        [&] {
            for (HWND hWnd : OtherDialogs(hExcept))
                if (::GetDlgItem(hWnd, 0xFFFF) && !FileNameBox(hWnd))
                    hFound = hWnd;
            return hFound != nullptr;
        },
        nTimeout);
    return hFound;
}

// fnModal blocks this thread until the driver ends the modal state, so fnDrive or fnClose must see
// to that or the join is never reached. OLE is set up per thread, hence the two separate pairs,
// each undone only if its own set-up succeeded.
void RunDriven(const std::function<void()>& fnModal, const std::function<void()>& fnDrive,
               const std::function<void()>& fnClose) {
    HRESULT hrOle = ::OleInitialize(nullptr);
    std::thread driver([&] {
        HRESULT hr = ::OleInitialize(nullptr);
        fnDrive();
        if (fnClose)
            fnClose();
        if (SUCCEEDED(hr))
            ::OleUninitialize();
    });
    fnModal();
    driver.join();
    if (SUCCEEDED(hrOle))
        ::OleUninitialize();
}

void CDetailsSession::Run(const std::function<void(CDetailsSession&)>& fnDrive) {
    RunDriven([&] { m_dlg.DoModal(); },
              [&] {
                  // A failed ASSERT returns from this lambda only. The closing step still runs
                  // afterwards, so a failed test does not leave the modal loop waiting.
                  ASSERT_TRUE(WaitUntil([&] { return m_dlg.m_hOpened.load() != nullptr; }))
                      << "dialog did not open";
                  m_hDialog = m_dlg.m_hOpened;
                  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(m_hDialog) != FALSE; }));
                  ASSERT_TRUE(MakeForeground(m_hDialog));
                  fnDrive(*this);
              },
              [&] {
                  // Close it in any case, so the main thread's modal loop ends.
                  HWND hDialog = m_dlg.m_hOpened;
                  // Other dialogs are cancelled first, since one opened over the details dialog
                  // can keep it from closing. The requests are repeated every 100 ms until the
                  // window is gone.
                  while (hDialog && ::IsWindow(hDialog)) {
                      for (HWND hOther : OtherDialogs(hDialog))
                          ::PostMessageW(hOther, WM_COMMAND, IDCANCEL, 0);
                      ::PostMessageW(hDialog, WM_COMMAND, IDCANCEL, 0);
                      ::Sleep(100);
                  }
              });
}

void CDetailsSession::RunOnUi(const std::function<void(CTestCrashDetail&)>& fnStep) {
    ::SendMessageW(m_hDialog, WM_TEST_RUN_STEP, 0, reinterpret_cast<LPARAM>(&fnStep));
}

int CDetailsSession::RowCount() {
    return static_cast<int>(::SendMessageW(Item(1013), LVM_GETITEMCOUNT, 0, 0));
}

int CDetailsSession::SelectedRow() {
    return static_cast<int>(
        ::SendMessageW(Item(1013), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::wstring CDetailsSession::RowText(int nRow, int nColumn) {
    std::wstring strText;
    RunOnUi([&](CTestCrashDetail& dlg) { strText = dlg.m_lstFiles.GetItemText(nRow, nColumn); });
    return strText;
}

std::vector<std::wstring> CDetailsSession::Paths() {
    std::vector<std::wstring> arrPaths;
    const int nCount = RowCount();
    for (int i = 0; i < nCount; ++i)
        arrPaths.push_back(RowText(i, 0));
    return arrPaths;
}

std::wstring CDetailsSession::ViewerText() {
    return WindowText(Item(1014));
}

std::wstring CDetailsSession::FileLabel() {
    return WindowText(Item(1016));
}

// LVM_GETITEMRECT reads the wanted part from rc.left on input, so it is set before the call. The
// click lands 10 pixels into the label at mid-height: a label from 20 to 36 is hit at 28.
void CDetailsSession::ClickRow(int nRow) {
    RECT rc = {};
    rc.left = LVIR_LABEL;
    ::SendMessageW(Item(1013), LVM_GETITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rc));
    POINT pt = {rc.left + 10, (rc.top + rc.bottom) / 2};
    ::ClientToScreen(Item(1013), &pt);
    ClickAt(pt);
}

bool CDetailsSession::ShowRow(int nRow) {
    const std::wstring strPath = RowText(nRow, 0);
    // Another row may be on show already: empty it first so the wait means something.
    RunOnUi([](CTestCrashDetail& dlg) { dlg.ShowFile(-1); });
    ClickRow(nRow);
    return WaitUntil([&] { return FileLabel() == strPath; });
}

// With TRUE as the last argument, WM_NEXTDLGCTL takes a window handle instead of a direction.
// Space is pressed only once the focus has arrived, or it would go to another control.
void CDetailsSession::PressButton(int nId) {
    HWND hButton = Item(nId);
    ::SendMessageW(m_hDialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hButton), TRUE);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(m_hDialog) == hButton; }));
    PressKey(VK_SPACE);
}
