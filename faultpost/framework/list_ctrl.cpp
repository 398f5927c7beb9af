/*
 * Turns list-view operations into window messages for the attached control. Each method fills a
 * zeroed structure and sends its address; SendMessageW returns only after processing, so local
 * structures and buffers live long enough. Text pointers are cast from const because the same
 * structures also serve for reading, while these calls only supply text. Rows and columns count
 * from 0, and subitem 0 is the row's own label.
 */
#include "framework/list_ctrl.h"

#include <vector>

int CListCtrl::InsertColumn(int nColumn, const std::wstring& strHeading, int nFormat, int nWidth) const {
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = nFormat;
    column.cx = nWidth;
    column.pszText = const_cast<wchar_t*>(strHeading.c_str());
    column.iSubItem = nColumn;
    return static_cast<int>(
        Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(nColumn), reinterpret_cast<LPARAM>(&column)));
}

// Use the returned index for later calls, since a sorting list may place the row elsewhere; -1
// means failure.
int CListCtrl::InsertItem(int nItem, const std::wstring& strText) const {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<wchar_t*>(strText.c_str());
    return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const std::wstring& strText) const {
    LVITEMW item = {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<wchar_t*>(strText.c_str());
    return static_cast<BOOL>(
        Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

std::wstring CListCtrl::GetItemText(int nItem, int nSubItem) const {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        LVITEMW item = {};
        item.iSubItem = nSubItem;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        const size_t nLength = static_cast<size_t>(
            Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        // A completely filled buffer may hold cut-off text, so it is doubled and read again. With
        // 261 units, 259 characters are accepted, but 260 lead to a retry with 522.
        if (nLength + 1 < buffer.size())
            return std::wstring(buffer.data(), nLength);
        buffer.resize(buffer.size() * 2);
    }
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) const {
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return static_cast<BOOL>(Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// A result of 0 can mean a failed lookup or a stored value of 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    if (nItem < 0 || !Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return 0;
    return static_cast<DWORD_PTR>(item.lParam);
}

// Only the bits in nMask change. An index of -1 applies the change to all rows.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) const {
    LVITEMW item = {};
    item.state = nState;
    item.stateMask = nMask;
    return static_cast<BOOL>(
        Send(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// Starting at -1 includes row 0 in the search.
int CListCtrl::FindItemText(const std::wstring& strText) const {
    LVFINDINFOW find = {};
    find.flags = LVFI_STRING;
    find.psz = strText.c_str();
    return static_cast<int>(Send(LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}
