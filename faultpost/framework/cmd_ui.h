// The command state of one dialog control, handed to an update handler while
// the dialog's modal loop is idle.
#pragma once

#include <windows.h>

class CCmdUI {
  public:
    CCmdUI(HWND hDialog, UINT nId)
        : m_hDialog(hDialog), m_hControl(::GetDlgItem(hDialog, static_cast<int>(nId))) {}

    // Enables or disables the control; a control that loses its enabled state
    // while it has the focus passes the focus on first, so the keyboard is
    // never left on a dead control.
    void Enable(BOOL bOn = TRUE) const {
        if (!m_hControl)
            return;
        if (!bOn && ::GetFocus() == m_hControl)
            ::SendMessageW(m_hDialog, WM_NEXTDLGCTL, 0, FALSE);
        ::EnableWindow(m_hControl, bOn);
    }

  private:
    HWND m_hDialog;
    HWND m_hControl;
};
