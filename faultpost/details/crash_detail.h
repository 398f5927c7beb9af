// The details dialog: the files that go into the report, each viewable as
// text or as a hexadecimal dump, with Add, Delete and drag and drop. It edits
// the report dialog's attachment list in place.
#pragma once

#include "controls/color_static.h"
#include "controls/static_line.h"
#include "framework/cmd_ui.h"
#include "details/file_list_ctrl.h"
#include "details/file_list_drop_target.h"
#include "framework/dialog.h"
#include "framework/gdi_objects.h"
#include "report/attachment.h"

class CCrashDetail : public CDialog {
  public:
    CCrashDetail(CAttachmentList& attachments, CWnd* pParent = nullptr);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Shows the row's file in the current view mode; -1 only empties the
    // viewer and the file-name label.
    void ShowFile(int nRow);
    // Sizes one column, or every column for -1.
    void AutoSizeColumns(int nColumn);
    // Takes the selected row out of the report and selects a neighbour.
    void DeleteSelectedFile();

    CStaticLine m_lineTop;
    CStaticLine m_lineBottom;
    CColorStatic m_stcFileName;
    CFileListCtrl m_lstFiles;
    CColorStatic m_stcHeading;
    int m_nViewMode;                 // 0 text, 1 hexadecimal
    CAttachmentList* m_pAttachments; // the report dialog's; not owned
    CFont m_fontViewer;
    CFont m_fontHeading;
    CFileListDropTarget m_dropTarget;

    DECLARE_MESSAGE_TABLE()

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter does nothing; the dialog has no default button.
    void OnOK() override;

    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    void OnItemActivate(const NMITEMACTIVATE* pActivate, LRESULT* pResult);
    void OnViewMode();
    void OnAdd();
    void OnDelete();
    void OnUpdateDelete(CCmdUI* pCmdUI);
    void OnDestroy();

    void ShowFileAsText(const BYTE* pBytes, DWORD nCount);
    void ShowFileAsHex(const BYTE* pBytes, DWORD nCount);

  private:
    // The command-state update of every control that has an update handler.
    void UpdateDialogControls();
    void SetViewerText(const std::wstring& strText);
};

// Runs the details dialog on the attachment list, modally over the parent.
void ShowDetails(CAttachmentList& attachments, CWnd* pParent);
