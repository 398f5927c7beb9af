/*
 * Runs a template dialog modally without the system's own modal loop. DoModal creates the window,
 * and DialogProc ties it to the object at WM_INITDIALOG, then passes later messages to
 * OnDialogMessage. RunModalLoop pumps the queue while m_bInModalLoop is set; EndDialog stores the
 * result and clears that flag, so the window outlives the call and DoModal destroys it afterwards.
 * UpdateData builds the exchange object that an overridden DoDataExchange uses to fill controls on
 * opening and read them back on OK.
 */
#include "framework/dialog.h"

#include "framework/win_app.h"

#include <vector>

CDialog::CDialog(UINT nIdTemplate, CWnd* pParentWnd) : m_nIdTemplate(nIdTemplate), m_pParentWnd(pParentWnd) {}

// By now the derived part is gone, so messages sent during DestroyWindow reach only CDialog's own
// versions of the virtual methods.
CDialog::~CDialog() {
    if (m_hWnd) {
        HWND hWnd = Detach();
        ::DestroyWindow(hWnd);
    }
}

const SMessageMap* CDialog::GetThisMessageMap() {
    static const SMessageEntry s_entries[] = {
        Msg::OnCommand<&CDialog::OnOK>(IDOK),
        Msg::OnCommand<&CDialog::OnCancel>(IDCANCEL),
    };
    static const SMessageMap s_map = {CWnd::GetThisMessageMap(), s_entries, std::size(s_entries)};
    return &s_map;
}

INT_PTR CDialog::DoModal() {
    HWND hOwner = m_pParentWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : nullptr;
    bool bEnableOwner = false;
    // The owner is enabled again only if it was disabled here; one already disabled by an outer
    // modal dialog stays that way.
    if (hOwner && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        bEnableOwner = true;
    }

    m_nModalResult = -1;
    // Set before creation, because OnInitDialog runs inside the create call and may already call
    // EndDialog. The flag is then false on return, the window is not shown and the loop body never
    // runs.
    m_bInModalLoop = true;
    HWND hWnd = ::CreateDialogParamW(GetResourceHandle(), MAKEINTRESOURCEW(m_nIdTemplate), hOwner,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    if (hWnd) {
        if (m_bInModalLoop && !::IsWindowVisible(hWnd))
            ::ShowWindow(hWnd, SW_SHOWNORMAL);
        RunModalLoop();
        // Hide first, so that activation can go back to the owner.
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_bInModalLoop = false;

    // The owner must be enabled before the dialog is destroyed, since a disabled window cannot
    // take the activation and another program's window could come forward.
    if (bEnableOwner)
        ::EnableWindow(hOwner, TRUE);
    if (hOwner && hWnd && ::GetActiveWindow() == hWnd)
        ::SetActiveWindow(hOwner);
    if (hWnd)
        ::DestroyWindow(hWnd);
    return hWnd ? m_nModalResult : -1;
}

void CDialog::RunModalLoop() {
    bool bIdle = true;
    LONG nIdleCount = 0;
    MSG msg;
    while (m_bInModalLoop) {
        // The queue has run dry: tell the dialog, once per idle spell unless it asks for more.
        if (bIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // A nonzero answer keeps the idle spell going with a higher count; zero ends it, and
            // the next pass blocks in GetMessageW.
            if (!::SendMessageW(m_hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, nIdleCount++))
                bIdle = false;
            // Going round again rechecks the flag, as the idle handler may have ended the dialog.
            continue;
        }
        BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == -1)
            continue;
        if (!bGot) {
            // Leave the quit request for the outer loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            m_nModalResult = IDABORT;
            break;
        }
        if (!msg.hwnd || !WalkPreTranslateTree(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // Painting and caret blinks do not start a new idle spell; otherwise an idle handler that
        // causes a repaint would keep itself running.
        if (msg.message != WM_PAINT && msg.message != 0x0118 /* caret blink */) {
            bIdle = true;
            nIdleCount = 0;
        }
    }
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    if (m_bInModalLoop) {
        m_bInModalLoop = false;
        if (m_hWnd)
            ::PostMessageW(m_hWnd, WM_NULL, 0, 0); // wakes the loop
    }
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

std::wstring CDialog::GetDlgItemText(int nId) const {
    HWND hControl = ::GetDlgItem(m_hWnd, nId);
    int nLength = hControl ? ::GetWindowTextLengthW(hControl) : 0;
    if (nLength <= 0)
        return std::wstring();
    // One unit more than the length leaves room for the terminating zero: 5 characters need a
    // buffer of 6.
    std::vector<wchar_t> buffer(static_cast<size_t>(nLength) + 1);
    int nRead = ::GetWindowTextW(hControl, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), nRead > 0 ? static_cast<size_t>(nRead) : 0);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    // Only keyboard and mouse input goes to the dialog manager.
    bool bInput = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                  (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    return bInput && ::IsDialogMessageW(m_hWnd, pMsg);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// A command or notification is offered to the control that sent it first, and reaches the dialog's
// own table only if the control does not take it.
bool CDialog::OnDialogMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if ((nMessage == WM_COMMAND || nMessage == WM_NOTIFY) &&
        ReflectToChild(nMessage, wParam, lParam, pResult))
        return true;
    return OnWndMsg(nMessage, wParam, lParam, pResult);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    CDialog* pDlg = nullptr;
    if (nMessage == WM_INITDIALOG) {
        pDlg = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        // Attached before OnInitDialog, which needs m_hWnd to reach the controls. Messages that
        // arrive before WM_INITDIALOG find no stored pointer and get the default handling.
        pDlg->Attach(hWnd);
        try {
            return pDlg->OnInitDialog();
        } catch (...) {
            // No exception may unwind through the system's frames.
            return TRUE;
        }
    }
    pDlg = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    if (!pDlg)
        return FALSE;

    LRESULT lResult = 0;
    bool bHandled = false;
    try {
        bHandled = pDlg->OnDialogMessage(nMessage, wParam, lParam, &lResult);
    } catch (...) {
        // No exception may unwind through the system's frames.
        bHandled = true;
        lResult = 0;
    }
    // The link is cut only after dispatch, so handlers of this last message still have their
    // object.
    if (nMessage == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
        pDlg->Detach();
    }
    if (!bHandled)
        return FALSE;

    // For most messages a dialog procedure returns just whether it handled them, and the real
    // result travels in DWLP_MSGRESULT. The listed ones are exceptions whose result, such as a
    // brush, must be returned directly.
    switch (nMessage) {
    // These answer through the return value itself.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return static_cast<INT_PTR>(lResult);
    default:
        ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, lResult);
        return TRUE;
    }
}
