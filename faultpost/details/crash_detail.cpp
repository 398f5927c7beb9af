/*
 * Runs the details dialog over a list of attachment records that it changes directly. Data
 * exchange binds the controls, then OnInitDialog styles them, inserts a row for each included
 * record and registers the drop target. Activating a row or switching the view mode leads to
 * ShowFile, which finds the record through the row's item data. Add and Delete change records and
 * rows together, then empty the viewer. The Delete button and the Delete key share
 * DeleteSelectedFile, and idle messages keep the button's enabled state current.
 */
#include "details/crash_detail.h"

#include "controls/file_dialog_ex.h"
#include "details/attachment_rows.h"
#include "framework/text_format.h"
#include "resources/details_resource.h"

namespace {
const COLORREF kWhite = RGB(255, 255, 255);

// The multi-line edit's own limit (about 32,000 characters) is far below the
// dump of 128 KiB; this is the largest a multi-line edit takes.
const WPARAM kViewerTextLimit = 0x7FFFFFFE;

// Pairs a control with the handler that decides its state; a further control needs only another
// row in s_updates.
struct SUpdateEntry {
    UINT nId;
    void (CCrashDetail::*pfnUpdate)(CCmdUI*);
};
} // namespace

CCrashDetail::CCrashDetail(CAttachmentList& attachments, CWnd* pParent)
    : CDialog(IDD_CRASH_DETAIL, pParent), m_nViewMode(0), m_pAttachments(&attachments) {
    // Only the pointers are stored here. The list has no window yet, so registering it for drops
    // waits for OnInitDialog.
    m_dropTarget.BindList(&m_lstFiles, m_pAttachments);
}

const SMessageMap* CCrashDetail::GetThisMessageMap() {
    static const SMessageEntry s_entries[] = {
        Msg::OnMessage<&CCrashDetail::OnKickIdle>(WM_KICKIDLE),
        Msg::OnNotify<&CCrashDetail::OnItemActivate>(IDC_FILE_LIST, static_cast<UINT>(LVN_ITEMACTIVATE)),
        Msg::OnCommand<&CCrashDetail::OnViewMode>(IDC_VIEW_AS_TEXT, BN_CLICKED),
        Msg::OnCommand<&CCrashDetail::OnViewMode>(IDC_VIEW_AS_HEX, BN_CLICKED),
        Msg::OnCommand<&CCrashDetail::OnAdd>(IDC_ADD_FILE, BN_CLICKED),
        Msg::OnCommand<&CCrashDetail::OnDelete>(IDC_DELETE_FILE, BN_CLICKED),
        Msg::OnNotice<&CCrashDetail::OnDestroy>(WM_DESTROY),
    };
    static const SMessageMap s_map = {CDialog::GetThisMessageMap(), s_entries, std::size(s_entries)};
    return &s_map;
}

void CCrashDetail::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LINE_TOP, m_lineTop);
    DDX_Control(pDX, IDC_LINE_BOTTOM, m_lineBottom);
    DDX_Control(pDX, IDC_STATIC_FILENAME, m_stcFileName);
    DDX_Control(pDX, IDC_FILE_LIST, m_lstFiles);
    DDX_Control(pDX, IDC_HEADING, m_stcHeading);
    DDX_Radio(pDX, IDC_VIEW_AS_TEXT, m_nViewMode);
}

BOOL CCrashDetail::OnInitDialog() {
    // Must come first: the member controls used below need their windows, which the data exchange
    // attaches.
    CDialog::OnInitDialog();

    if (m_pParentWnd && m_pParentWnd->m_hWnd)
        SetWindowText(m_pParentWnd->GetWindowText());

    m_stcHeading.SetBackColor(kWhite, TRUE);
    m_stcHeading.SetBold(TRUE, FALSE);
    LOGFONTW logFont;
    // The font is a member because the control goes on drawing with it after this function
    // returns. If either step fails, the heading keeps the font it has.
    if (GetFontDescription(m_stcHeading.GetFont(), logFont) &&
        m_fontHeading.CreatePointFontIndirect(logFont, 90))
        m_stcHeading.SetTextFont(&m_fontHeading, TRUE);
    m_stcHeading.m_nMarginX = 10;
    m_stcHeading.m_nMarginY = 3;

    m_stcFileName.SetWindowText(L"");
    m_stcFileName.SetBold(TRUE, FALSE);

    HWND hViewer = ::GetDlgItem(m_hWnd, IDC_FILE_VIEWER);
    // Starts from the viewer's own font description, so everything but the face and the size stays
    // as the dialog set it.
    if (GetFontDescription(reinterpret_cast<HFONT>(::SendMessageW(hViewer, WM_GETFONT, 0, 0)), logFont)) {
        ::lstrcpynW(logFont.lfFaceName, L"Courier New", LF_FACESIZE);
        // WM_SETFONT does not copy the font, so m_fontViewer has to live as long as the control
        // uses it.
        if (m_fontViewer.CreatePointFontIndirect(logFont, 85))
            ::SendMessageW(hViewer, WM_SETFONT, reinterpret_cast<WPARAM>(m_fontViewer.GetSafeHandle()), TRUE);
    }
    ::SendMessageW(hViewer, EM_SETLIMITTEXT, kViewerTextLimit, 0);

    m_lstFiles.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT);
    m_lstFiles.InsertColumn(0, LoadStringResource(IDS_FILE_COLUMN), LVCFMT_LEFT, 20);
    m_lstFiles.InsertColumn(1, LoadStringResource(IDS_SIZE_COLUMN), LVCFMT_RIGHT, 20);
    m_lstFiles.InsertColumn(2, L"", LVCFMT_LEFT, 20);

    const CAttachmentList& attachments = *m_pAttachments;
    for (size_t i = 0; i < attachments.size(); ++i) {
        // The record's index serves as the wanted row. Excluded records make it run ahead of the
        // row count, and the row is then appended: with records 0 and 2 included, record 2 asks
        // for row 2 and lands in row 1. The order of the records is kept.
        if (attachments[i]->m_bInclude)
            InsertAttachmentRow(m_lstFiles, attachments[i], static_cast<int>(i));
    }
    // The widths given at insertion are provisional; fitting to content is possible only once the
    // rows are in.
    AutoSizeColumns(-1);

    // Needs the list's window, and is undone in OnDestroy.
    m_dropTarget.Register(&m_lstFiles);

    // The focus goes to the first tab stop, the list.
    return TRUE;
}

void CCrashDetail::OnDestroy() {
    // The registration must go while the list window still exists.
    m_dropTarget.Revoke();
}

void CCrashDetail::OnOK() {}

// Deletes on the release of the key, so holding it down removes one file and not a whole run of
// them. The focus test keeps the key's normal meaning in other controls such as the viewer. The
// message still goes on to the base class.
BOOL CCrashDetail::PreTranslateMessage(MSG* pMsg) {
    // Held down, the key repeats its presses but is released once.
    if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_DELETE && m_lstFiles.m_hWnd &&
        ::GetFocus() == m_lstFiles.m_hWnd)
        DeleteSelectedFile();
    return CDialog::PreTranslateMessage(pMsg);
}

// The selection can change in many ways, by mouse, keyboard or code, so the button state is
// refreshed when the dialog is idle instead of after each change.
LRESULT CCrashDetail::OnKickIdle(WPARAM, LPARAM) {
    UpdateDialogControls();
    return 0;
}

void CCrashDetail::UpdateDialogControls() {
    static const SUpdateEntry s_updates[] = {
        {IDC_DELETE_FILE, &CCrashDetail::OnUpdateDelete},
    };
    for (const SUpdateEntry& entry : s_updates) {
        CCmdUI cmdUI(m_hWnd, entry.nId);
        (this->*entry.pfnUpdate)(&cmdUI);
    }
}

void CCrashDetail::OnUpdateDelete(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_lstFiles.GetSelectedItem() != -1);
}

void CCrashDetail::OnItemActivate(const NMITEMACTIVATE* pActivate, LRESULT*) {
    // An activation that hit no row is ignored; passing -1 on would empty the viewer.
    if (pActivate && pActivate->iItem != -1)
        ShowFile(pActivate->iItem);
}

void CCrashDetail::OnViewMode() {
    // Brings the newly clicked radio button into m_nViewMode. With no row selected the mode is
    // just remembered for the next file shown.
    UpdateData(TRUE);
    const int nRow = m_lstFiles.GetSelectedItem();
    if (nRow != -1)
        ShowFile(nRow);
}

void CCrashDetail::AutoSizeColumns(int nColumn) {
    AutoSizeListColumns(m_lstFiles, nColumn);
}

void CCrashDetail::OnAdd() {
    CFileDialogEx dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    const std::wstring strPath = dlg.GetPathName();
    // A path that already has a row is not added again, so a file goes into the report once.
    if (m_lstFiles.FindItemText(strPath) >= 0)
        return;
    const int nRow = AttachUserFile(m_lstFiles, *m_pAttachments, strPath, m_lstFiles.GetItemCount());
    if (nRow < 0)
        return;
    SelectRow(m_lstFiles, nRow);
    m_lstFiles.EnsureVisible(nRow, FALSE);
    // The new row is selected but not opened; the viewer is emptied because its text would belong
    // to another file.
    ShowFile(-1);
    AutoSizeColumns(-1);
}

void CCrashDetail::OnDelete() {
    DeleteSelectedFile();
}

void CCrashDetail::DeleteSelectedFile() {
    int nPosition = m_lstFiles.GetSelectedItem();
    if (nPosition != -1) {
        // The row goes with its record: its pointer is not used again.
        m_pAttachments->TakeOut(reinterpret_cast<const CAttachment*>(m_lstFiles.GetItemData(nPosition)));
        m_lstFiles.DeleteItem(nPosition);
    }
    // The position now names the row that moved up, so the next file gets selected. After the last
    // row it steps back: deleting row 2 of three leaves a count of 2, and the position becomes 1.
    // Deleting the sole row gives -1, which SelectRow ignores. With nothing selected it stays -1
    // and only the viewer and the column widths change.
    const int nCount = m_lstFiles.GetItemCount();
    if (nPosition >= nCount)
        nPosition = nCount - 1;
    SelectRow(m_lstFiles, nPosition);
    AutoSizeColumns(-1);
    ShowFile(-1);
}

// Changes reach the attachment list as the user makes them, so the dialog's result is not needed
// and closing it undoes nothing.
void ShowDetails(CAttachmentList& attachments, CWnd* pParent) {
    CCrashDetail dlg(attachments, pParent);
    dlg.DoModal();
}
