/*
 * Moves values between dialog controls and members in the direction set by the exchange object's
 * save flag, finding each control by its id in the dialog's window. A check box or first radio
 * button that is missing leaves its member untouched. Control binding ignores the direction and
 * acts only while the object has no window.
 */
#include "framework/data_exchange.h"

#include "framework/wnd.h"

void DDX_Control(CDataExchange* pDX, int nId, CWnd& rControl) {
    if (!rControl.m_hWnd)
        rControl.SubclassDlgItem(static_cast<UINT>(nId), pDX->m_pDlgWnd);
}

void DDX_Check(CDataExchange* pDX, int nId, BOOL& rValue) {
    HWND hControl = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nId);
    if (!hControl)
        return;
    if (pDX->m_bSaveAndValidate)
        rValue = static_cast<BOOL>(::SendMessageW(hControl, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(hControl, BM_SETCHECK, static_cast<WPARAM>(rValue), 0);
}

void DDX_Radio(CDataExchange* pDX, int nFirstId, int& rValue) {
    HWND hDialog = pDX->m_pDlgWnd->m_hWnd;
    HWND hButton = ::GetDlgItem(hDialog, nFirstId);
    if (!hButton)
        return;
    if (pDX->m_bSaveAndValidate)
        rValue = -1;
    // Only radio buttons advance the index: a radio button, a label and another radio button give
    // 0 and 1.
    int nIndex = 0;
    // The group test follows the step because the first button normally carries WS_GROUP itself.
    do {
        const LONG_PTR nStyle = ::GetWindowLongPtrW(hButton, GWL_STYLE);
        const LONG_PTR nType = nStyle & BS_TYPEMASK;
        if (nType == BS_AUTORADIOBUTTON || nType == BS_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessageW(hButton, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    rValue = nIndex;
            } else
                ::SendMessageW(hButton, BM_SETCHECK, nIndex == rValue ? BST_CHECKED : BST_UNCHECKED, 0);
            ++nIndex;
        }
        hButton = ::GetWindow(hButton, GW_HWNDNEXT);
    } while (hButton && !(::GetWindowLongPtrW(hButton, GWL_STYLE) & WS_GROUP));
}
