/*
 * Gives tests a dialog that logs what reaches it and runs supplied steps from within its own
 * message handling. The message table sends posted test messages, idle notices and the check box
 * click to callbacks, counters or EndDialog, and chains to the CDialog table for the rest. The
 * label and the dialog append to one shared log, so the order of its entries shows who was offered
 * a queued message first.
 */
#include "test_dialog.h"

#include <stdexcept>

BOOL CRecordingLabel::PreTranslateMessage(MSG* pMsg) {
    if (m_pLog && pMsg->hwnd == m_hWnd)
        m_pLog->push_back({'L', pMsg->message, pMsg->wParam});
    return CColorStatic::PreTranslateMessage(pMsg);
}

bool CSelfHandlingButton::OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM, LRESULT* pResult) {
    // The notification code sits in the high word of wParam. On the false path *pResult stays
    // untouched.
    if (!m_bHandleOwnClicks || nMessage != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return false;
    ++m_nOwnClicks;
    *pResult = 0;
    return true;
}

const SMessageMap* CTestDialog::GetThisMessageMap() {
    static const SMessageEntry s_entries[] = {
        Msg::OnMessage<&CTestDialog::OnTestStep>(WM_TEST_STEP),
        Msg::OnMessage<&CTestDialog::OnTestEnd>(WM_TEST_END),
        Msg::OnMessage<&CTestDialog::OnKickIdle>(WM_KICKIDLE),
        Msg::OnMessage<&CTestDialog::OnTestAnswer>(WM_TEST_ANSWER),
        Msg::OnCommand<&CTestDialog::OnCheckClicked>(IDC_TEST_CHECK, BN_CLICKED),
    };
    static const SMessageMap s_map = {CDialog::GetThisMessageMap(), s_entries, std::size(s_entries)};
    return &s_map;
}

BOOL CTestDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_label.m_hWnd)
        m_arrOffers.push_back({'D', pMsg->message, pMsg->wParam});
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CTestDialog::OnInitDialog() {
    // Attached before the base call, so label messages offered during initialisation are logged
    // too.
    m_label.m_pLog = &m_arrOffers;
    CDialog::OnInitDialog();
    if (m_fnInit)
        m_fnInit(*this);
    return TRUE;
}

void CTestDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_TEST_LABEL, m_label);
    DDX_Control(pDX, IDC_TEST_CENTRED, m_centred);
    DDX_Control(pDX, IDC_TEST_ICON, m_icon);
    DDX_Control(pDX, IDC_TEST_LINE, m_line);
    DDX_Check(pDX, IDC_TEST_CHECK, m_bCheck);
    if (m_bBindCheckButton)
        DDX_Control(pDX, IDC_TEST_CHECK, m_checkButton);
}

void CTestDialog::OnOK() {
    // Neither calls the base nor EndDialog, so the count can grow while the dialog stays open.
    ++m_nOkCalls;
}

void CTestDialog::OnCancel() {
    ++m_nCancelCalls;
}

bool CTestDialog::OnDialogMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Recorded before the base runs, so a command whose handler throws is still in the list.
    if (nMessage == WM_COMMAND)
        m_arrCommands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
    return CDialog::OnDialogMessage(nMessage, wParam, lParam, pResult);
}

LRESULT CTestDialog::OnTestStep(WPARAM, LPARAM) {
    if (m_fnStep)
        m_fnStep(*this);
    return 0;
}

LRESULT CTestDialog::OnTestEnd(WPARAM wParam, LPARAM) {
    EndDialog(static_cast<int>(wParam));
    return 0;
}

LRESULT CTestDialog::OnKickIdle(WPARAM wParam, LPARAM) {
    ++m_nKickIdle;
    m_nKickIdleFlag = wParam;
    if (m_bEndOnIdle)
        EndDialog(7);
    return 0;
}

LRESULT CTestDialog::OnTestAnswer(WPARAM wParam, LPARAM) {
    return static_cast<LRESULT>(wParam * 2);
}

void CTestDialog::OnCheckClicked() {
    ++m_nCheckHandlerCalls;
    if (m_bThrowOnCommand)
        throw std::runtime_error("handler failure");
}

void CTestDialog::Pump(DWORD nMilliseconds) {
    DWORD nStart = ::GetTickCount();
    MSG msg;
    // Unsigned subtraction survives the tick count wrapping: a start of 0xFFFFFFF0 and a present
    // 0x10 give 32 ms.
    while (::GetTickCount() - nStart < nMilliseconds) {
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        // Thread messages have no window and skip the walk; a message the walk consumes is not
        // dispatched.
        if (!msg.hwnd || !WalkPreTranslateTree(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}
