// The list-view control wrapper: a taken-over "SysListView32" of a dialog,
// driven by its messages.
#pragma once

#include "framework/wnd.h"

#include <commctrl.h>

#include <string>

class CListCtrl : public CWnd {
  public:
    int GetItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
    int GetColumnCount() const {
        HWND hHeader = reinterpret_cast<HWND>(Send(LVM_GETHEADER));
        return hHeader ? static_cast<int>(::SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0)) : 0;
    }
    DWORD SetExtendedStyle(DWORD dwStyle) const {
        return static_cast<DWORD>(Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwStyle));
    }
    int InsertColumn(int nColumn, const std::wstring& strHeading, int nFormat, int nWidth) const;
    BOOL SetColumnWidth(int nColumn, int nWidth) const {
        return static_cast<BOOL>(
            Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nColumn), MAKELPARAM(nWidth, 0)));
    }
    int InsertItem(int nItem, const std::wstring& strText) const;
    BOOL SetItemText(int nItem, int nSubItem, const std::wstring& strText) const;
    std::wstring GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData) const;
    DWORD_PTR GetItemData(int nItem) const;
    BOOL DeleteItem(int nItem) const {
        return static_cast<BOOL>(Send(LVM_DELETEITEM, static_cast<WPARAM>(nItem)));
    }
    // The first item after nStart (-1: from the start) with the given LVNI_ flags, or -1.
    int GetNextItem(int nStart, UINT nFlags) const {
        return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(nStart), MAKELPARAM(nFlags, 0)));
    }
    int GetSelectedItem() const { return GetNextItem(-1, LVNI_SELECTED); }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask) const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOk) const {
        return static_cast<BOOL>(Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOk));
    }
    // The row whose text is the whole string, letter case ignored, or -1.
    int FindItemText(const std::wstring& strText) const;

  private:
    LRESULT Send(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, nMessage, wParam, lParam);
    }
};
