/*
 * Runs the system's open or save dialog and routes its notices to virtual methods of a C++ object.
 * The object's address travels in lCustData; the hook stores it in the dialog window at
 * WM_INITDIALOG and finds it there for each later notice. Two parameter blocks are in play: the
 * system works on m_ofnWork, and its state is copied into m_ofn before each notice is handled and
 * again after the run. Both blocks point at the same name buffers.
 */
#include "controls/file_dialog_ex.h"

#include "framework/win_app.h"

#include <cstring>
#include <cwchar>

// The block points into this object's own buffers and strings, so the object must stay in place
// while the block is in use.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, const wchar_t* pszDefExt, const wchar_t* pszFileName,
                         DWORD dwFlags, const wchar_t* pszFilter, CWnd* pParentWnd)
    : m_ofn(), m_bOpenFileDialog(bOpenFileDialog), m_pParentWnd(pParentWnd) {
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hInstance = GetResourceHandle();
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = MAX_PATH;
    // The hook brings the dialog's notices to this object.
    m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.lpfnHook = &CFileDialog::HookProc;
    if (pszDefExt) {
        m_strDefExt = pszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt.c_str();
    }
    if (pszFileName)
        ::lstrcpynW(m_szFileName, pszFileName, MAX_PATH);
    if (pszFilter) {
        m_strFilter = pszFilter;
        // The system expects terminators between the parts, so "Zip|*.zip||" becomes Zip, *.zip
        // and an empty part that ends the list.
        for (wchar_t& ch : m_strFilter)
            if (ch == L'|')
                ch = L'\0';
        // Two terminators end the list even when the text lacks its last bar.
        m_strFilter.append(2, L'\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

HWND CFileDialog::PreModal() const {
    HWND hOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!hOwner) {
        CWinApp* pApp = GetApp();
        hOwner = pApp && pApp->m_pMainWnd ? pApp->m_pMainWnd->m_hWnd : nullptr;
    }
    if (!hOwner)
        hOwner = ::GetActiveWindow();
    if (!hOwner)
        return nullptr;
    // An owner has to be a top-level window, so a child is replaced by its root. With no popup
    // open, GetLastActivePopup gives back that root itself.
    hOwner = ::GetAncestor(hOwner, GA_ROOT);
    return hOwner ? ::GetLastActivePopup(hOwner) : nullptr;
}

// The return value says whether the notice was handled; *pResult carries the answer to the dialog.
// Only CDN_FILEOK sets an answer other than 0, and that keeps the dialog open.
BOOL CFileDialog::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    const OFNOTIFYW* pNotify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (!pNotify)
        return FALSE;
    *pResult = 0;
    switch (pNotify->hdr.code) {
    case CDN_INITDONE:
        OnInitDone();
        return TRUE;
    case CDN_SELCHANGE:
        OnFileNameChange();
        return TRUE;
    case CDN_FOLDERCHANGE:
        OnFolderChange();
        return TRUE;
    case CDN_TYPECHANGE:
        OnTypeChange();
        return TRUE;
    case CDN_FILEOK:
        *pResult = OnFileNameOK();
        return TRUE;
    default:
        return FALSE;
    }
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_INITDIALOG) {
        const OPENFILENAMEW* pBlock = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        ::SetWindowLongPtrW(hWnd, DWLP_USER, pBlock ? static_cast<LONG_PTR>(pBlock->lCustData) : 0);
        return TRUE;
    }
    if (nMessage != WM_NOTIFY)
        return FALSE;
    CFileDialog* pDialog = reinterpret_cast<CFileDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    // Notices that arrive before WM_INITDIALOG has stored the object find null here and are left
    // to the default handling.
    if (!pDialog)
        return FALSE;
    LRESULT lResult = 0;
    BOOL bHandled = FALSE;
    try {
        bHandled = pDialog->OnNotify(wParam, lParam, &lResult);
    } catch (...) {
        // No exception may unwind through the system's frames.
        bHandled = FALSE;
    }
    // A dialog procedure's return value only says that the message was handled; the answer itself
    // has to be left in DWLP_MSGRESULT.
    if (bHandled)
        ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, lResult);
    return bHandled;
}

CFileDialogEx::CFileDialogEx(BOOL bOpenFileDialog, const wchar_t* pszDefExt, const wchar_t* pszFileName,
                             DWORD dwFlags, const wchar_t* pszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, pszDefExt, pszFileName, dwFlags, pszFilter, pParentWnd), m_ofnWork() {
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

INT_PTR CFileDialogEx::DoModal() {
    // Whatever follows the initial name's terminator must not show up as a
    // second name in the dialog.
    const size_t nMax = m_ofn.nMaxFile;
    if (m_ofn.lpstrFile && nMax > 0) {
        size_t nEnd = ::wcsnlen(m_ofn.lpstrFile, nMax);
        // With "a.zip" in a buffer of 260, nEnd is 5 and the 254 characters from index 6 on are
        // cleared. Without a terminator there is nothing behind the name to clear.
        if (nEnd < nMax)
            std::memset(m_ofn.lpstrFile + nEnd + 1, 0, (nMax - nEnd - 1) * sizeof(wchar_t));
    }

    // Taken before the owner is disabled, as that can move the focus.
    HWND hFocus = ::GetFocus();
    m_ofn.hwndOwner = PreModal();

    bool bEnableOwner = false;
    // An owner that was already disabled is not noted, so the end of the run does not enable it
    // against whoever disabled it.
    if (m_ofn.hwndOwner && ::IsWindowEnabled(m_ofn.hwndOwner)) {
        ::EnableWindow(m_ofn.hwndOwner, FALSE);
        bEnableOwner = true;
    }

    std::memset(&m_ofnWork, 0, sizeof(m_ofnWork));
    std::memcpy(&m_ofnWork, &m_ofn, sizeof(m_ofn));
    m_ofnWork.lStructSize = sizeof(m_ofnWork);
    m_ofnWork.lCustData = reinterpret_cast<LPARAM>(this);

    BOOL bResult = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofnWork) : ::GetSaveFileNameW(&m_ofnWork);

    SyncFromWork();

    // The owner is enabled before the focus returns, since a disabled window cannot take keyboard
    // input. The saved window may have been destroyed meanwhile, hence the check.
    if (bEnableOwner)
        ::EnableWindow(m_ofn.hwndOwner, TRUE);
    if (hFocus && ::IsWindow(hFocus))
        ::SetFocus(hFocus);
    return bResult ? IDOK : IDCANCEL;
}

// Copies first, so that the handlers find the dialog's current state in m_ofn.
BOOL CFileDialogEx::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    SyncFromWork();
    return CFileDialog::OnNotify(wParam, lParam, pResult);
}

// Goes one way only: a change made to m_ofn during the run does not reach the dialog and is
// overwritten at the next notice.
void CFileDialogEx::SyncFromWork() {
    std::memcpy(&m_ofn, &m_ofnWork, sizeof(m_ofn));
    m_ofn.lStructSize = sizeof(m_ofn);
}
