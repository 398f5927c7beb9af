/*
 * Keeps list rows and attachment records in step: AttachUserFile creates a record and hands it to
 * InsertAttachmentRow, which ties it to a row through the item data. The other two functions tidy
 * the list after such a change.
 */
#include "details/attachment_rows.h"

#include "report/report_contents.h"

int InsertAttachmentRow(const CFileListCtrl& list, CAttachment* pAttachment, int nRow) {
    const int nInserted = list.InsertItem(nRow, pAttachment->m_strPath);
    if (nInserted < 0)
        return -1;
    // Uses the answered index, not nRow: asked for row 10 in a list of three, the list view
    // appends at row 3.
    list.SetItemData(nInserted, reinterpret_cast<DWORD_PTR>(pAttachment));
    list.SetItemText(nInserted, 1, pAttachment->m_strSize);
    return nInserted;
}

int AttachUserFile(const CFileListCtrl& list, CAttachmentList& attachments, const std::wstring& strPath,
                   int nRow) {
    std::wstring strSize;
    // Tested before Add, so a file without a size text leaves no record behind.
    if (!GetFileSizeText(strPath, strSize))
        return -1;
    return InsertAttachmentRow(list, attachments.Add(strPath, strSize, false), nRow);
}

void SelectRow(const CFileListCtrl& list, int nRow) {
    if (nRow < 0)
        return;
    const UINT nBoth = LVIS_SELECTED | LVIS_FOCUSED;
    list.SetItemState(nRow, nBoth, nBoth);
}

void AutoSizeListColumns(const CListCtrl& list, int nColumn) {
    const int nCount = list.GetColumnCount();
    if (nColumn >= 0 && nColumn < nCount)
        list.SetColumnWidth(nColumn, LVSCW_AUTOSIZE_USEHEADER);
    else if (nColumn == -1)
        for (int i = 0; i < nCount; ++i)
            list.SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
}
