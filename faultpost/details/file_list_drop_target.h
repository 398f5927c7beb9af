// Drag and drop onto the attachment list: accepts the desktop shell's file
// lists (CF_HDROP) and adds the files that are new to the list.
#pragma once

#include "details/file_list_ctrl.h"
#include "framework/ole_drop_target.h"
#include "report/attachment.h"

class CFileListDropTarget : public COleDropTarget {
  public:
    void BindList(CFileListCtrl* pList, CAttachmentList* pAttachments) {
        m_pList = pList;
        m_pAttachments = pAttachments;
        m_bCanDrop = 0;
    }

    // Adds the dropped files that are acceptable; false when the data holds
    // no readable file list.
    bool AddDroppedFiles(IDataObject* pDataObject);

    CFileListCtrl* m_pList = nullptr;
    CAttachmentList* m_pAttachments = nullptr;
    BOOL m_bCanDrop = 0; // the drag in progress may be dropped

  protected:
    DWORD OnDragEnter(CWnd* pWnd, IDataObject* pDataObject, DWORD dwKeyState, POINT point) override;
    DWORD OnDragOver(CWnd* pWnd, IDataObject* pDataObject, DWORD dwKeyState, POINT point) override;
    BOOL OnDrop(CWnd* pWnd, IDataObject* pDataObject, DWORD dropEffect, POINT point) override;
    void OnDragLeave(CWnd* pWnd) override;

  private:
    // A path that may become a new row: readable into 260 characters, not a
    // folder, attributes readable, no row yet.
    bool IsNewFile(const wchar_t* pszPath) const;
};
