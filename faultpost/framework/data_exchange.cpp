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
