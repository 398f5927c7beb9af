#include "details_harness.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <thread>

namespace {
constexpr UINT WM_TEST_RUN_STEP = WM_APP + 0x40;

INPUT KeyInput(WORD nKey, bool bUp) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = nKey;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(nKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
    return input;
}

struct SEnumState {
    HWND hExcept;
    std::vector<HWND> arrWindows;
};

BOOL CALLBACK CollectDialog(HWND hWnd, LPARAM lParam) {
    SEnumState* pState = reinterpret_cast<SEnumState*>(lParam);
    DWORD nProcessId = 0;
    ::GetWindowThreadProcessId(hWnd, &nProcessId);
    if (nProcessId == ::GetCurrentProcessId() && hWnd != pState->hExcept && ::IsWindowVisible(hWnd) &&
        ClassOf(hWnd) == L"#32770")
        pState->arrWindows.push_back(hWnd);
    return TRUE;
}

// The explorer-style dialog's file-name box (combo 0x47C) or the old edit (0x480).
HWND FileNameBox(HWND hFileDialog) {
    HWND hCombo = ::GetDlgItem(hFileDialog, 0x47C);
    if (hCombo) {
        // The edit sits inside the combo box, one or two levels down.
        HWND hEdit = nullptr;
        ::EnumChildWindows(
            hCombo,
            [](HWND hWnd, LPARAM lParam) -> BOOL {
                if (ClassOf(hWnd) != L"Edit")
                    return TRUE;
                *reinterpret_cast<HWND*>(lParam) = hWnd;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&hEdit));
        return hEdit ? hEdit : hCombo;
    }
    return ::GetDlgItem(hFileDialog, 0x480);
}
} // namespace

BEGIN_MESSAGE_TABLE(CTestCrashDetail, CCrashDetail)
Msg::OnMessage<&CTestCrashDetail::OnRunStep>(WM_TEST_RUN_STEP),
    END_MESSAGE_TABLE()

        BOOL CTestCrashDetail::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->wParam == VK_DELETE && pMsg->message == WM_KEYDOWN)
        ++m_nDeleteDowns;
    BOOL bResult = CCrashDetail::PreTranslateMessage(pMsg);
    // Counted after the dialog has acted on it.
    if (pMsg->wParam == VK_DELETE && pMsg->message == WM_KEYUP)
        ++m_nDeleteUps;
    return bResult;
}

BOOL CTestCrashDetail::OnInitDialog() {
    BOOL bResult = CCrashDetail::OnInitDialog();
    m_hOpened = m_hWnd;
    return bResult;
}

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

bool WaitFor(const std::function<bool()>& fnPredicate, DWORD nTimeout) {
    const DWORD nStart = ::GetTickCount();
    for (;;) {
        if (fnPredicate())
            return true;
        if (::GetTickCount() - nStart >= nTimeout)
            return false;
        ::Sleep(30);
    }
}

void ClickAt(POINT ptScreen) {
    // Every event carries the place itself: a warped pointer alone can be
    // overtaken by a late motion event of the display.
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    const int nWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int nHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const LONG nX = static_cast<LONG>((ptScreen.x * 65536LL + nWidth / 2) / nWidth);
    const LONG nY = static_cast<LONG>((ptScreen.y * 65536LL + nHeight / 2) / nHeight);
    INPUT inputs[3] = {};
    const DWORD dwFlags[3] = {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        inputs[i].type = INPUT_MOUSE;
        inputs[i].mi.dx = nX;
        inputs[i].mi.dy = nY;
        inputs[i].mi.dwFlags = dwFlags[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    ::SendInput(3, inputs, sizeof(INPUT));
}

void ClickWindow(HWND hWnd) {
    RECT rc = {};
    ::GetWindowRect(hWnd, &rc);
    ClickAt({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

void PressKey(WORD nKey) {
    INPUT inputs[] = {KeyInput(nKey, false), KeyInput(nKey, true)};
    ::SendInput(2, inputs, sizeof(INPUT));
}

void SendKey(WORD nKey, bool bUp, bool) {
    INPUT input = KeyInput(nKey, bUp);
    ::SendInput(1, &input, sizeof(INPUT));
}

void TypeText(const std::wstring& strText) {
    for (wchar_t ch : strText) {
        INPUT inputs[2] = {};
        for (int i = 0; i < 2; ++i) {
            inputs[i].type = INPUT_KEYBOARD;
            inputs[i].ki.wScan = ch;
            inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
        }
        ::SendInput(2, inputs, sizeof(INPUT));
    }
}

bool MakeForeground(HWND hWnd) {
    return WaitFor(
        [&] {
            if (::GetForegroundWindow() == hWnd)
                return true;
            ::SetForegroundWindow(hWnd);
            return false;
        },
        10000);
}

HWND FocusOf(HWND hWindowOfThread) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    DWORD nThreadId = ::GetWindowThreadProcessId(hWindowOfThread, nullptr);
    return ::GetGUIThreadInfo(nThreadId, &info) ? info.hwndFocus : nullptr;
}

std::wstring WindowText(HWND hWnd) {
    DWORD_PTR nLength = 0;
    if (!::SendMessageTimeoutW(hWnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &nLength))
        return L"<no answer>";
    std::vector<wchar_t> buffer(nLength + 2);
    DWORD_PTR nCopied = 0;
    ::SendMessageTimeoutW(hWnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                          SMTO_ABORTIFHUNG, 10000, &nCopied);
    return std::wstring(buffer.data(), nCopied);
}

std::string Narrow(const std::wstring& strText) {
    return std::string(strText.begin(), strText.end());
}

std::wstring ClassOf(HWND hWnd) {
    wchar_t szClass[64] = {};
    ::GetClassNameW(hWnd, szClass, 64);
    return szClass;
}

std::vector<HWND> OtherDialogs(HWND hExcept) {
    SEnumState state = {hExcept, {}};
    ::EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&state));
    return state.arrWindows;
}

HWND WaitForFileDialog(HWND hExcept, DWORD nTimeout) {
    HWND hFound = nullptr;
    WaitFor(
        [&] {
            for (HWND hWnd : OtherDialogs(hExcept))
                if (FileNameBox(hWnd))
                    hFound = hWnd;
            return hFound != nullptr;
        },
        nTimeout);
    return hFound;
}

HWND WaitForMessageBox(HWND hExcept, DWORD nTimeout) {
    HWND hFound = nullptr;
    WaitFor(
        [&] {
            for (HWND hWnd : OtherDialogs(hExcept))
                if (::GetDlgItem(hWnd, 0xFFFF) && !FileNameBox(hWnd))
                    hFound = hWnd;
            return hFound != nullptr;
        },
        nTimeout);
    return hFound;
}

void TypeIntoFileDialog(HWND hFileDialog, const std::wstring& strPath) {
    ASSERT_TRUE(MakeForeground(hFileDialog));
    HWND hBox = FileNameBox(hFileDialog);
    ASSERT_NE(hBox, nullptr);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(hFileDialog) == hBox; }, 10000))
        << "no focus in the name box: " << Narrow(ClassOf(FocusOf(hFileDialog))) << " "
        << ::GetDlgCtrlID(FocusOf(hFileDialog)) << " box " << Narrow(ClassOf(hBox)) << " "
        << ::GetDlgCtrlID(hBox);
    // Replace whatever name the dialog offers.
    ::SendMessageW(hBox, EM_SETSEL, 0, -1);
    TypeText(strPath);
    ASSERT_TRUE(WaitFor([&] { return WindowText(hBox) == strPath; })) << "typed text did not arrive";
    PressKey(VK_RETURN);
}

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
                  ASSERT_TRUE(WaitFor([&] { return m_dlg.m_hOpened.load() != nullptr; }))
                      << "dialog did not open";
                  m_hDialog = m_dlg.m_hOpened;
                  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(m_hDialog) != FALSE; }));
                  ASSERT_TRUE(MakeForeground(m_hDialog));
                  fnDrive(*this);
              },
              [&] {
                  // Close it in any case, so the main thread's modal loop ends.
                  HWND hDialog = m_dlg.m_hOpened;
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
    return WaitFor([&] { return FileLabel() == strPath; });
}

void CDetailsSession::PressButton(int nId) {
    HWND hButton = Item(nId);
    ::SendMessageW(m_hDialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hButton), TRUE);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(m_hDialog) == hButton; }));
    PressKey(VK_SPACE);
}
