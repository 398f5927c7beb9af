/*
 * Gathers registry exports and files into one attachment list as the dialog opens and packs them
 * at once. Sending and saving both pack again, because the details dialog may have changed the
 * list since. Sending hands the archive's path to the mail client, and both ways out delete the
 * gathered files before the dialog closes. The restart choice stays in a member, which the
 * application reads after the dialog has ended.
 */
#include "shell/faultpost_dlg.h"

#include "details/crash_detail.h"
#include "framework/text_format.h"
#include "framework/wait_cursor.h"
#include "framework/win_app.h"
#include "paths/path_parts.h"
#include "paths/system_paths.h"
#include "report/build_report.h"
#include "report/file_version_info.h"
#include "report/report_contents.h"
#include "resources/resource.h"
#include "shell/faultpost_app.h"
#include "shell/save_report.h"
#include "shell/send_report_mail.h"

#include <shellapi.h>

namespace {
const COLORREF kWhite = RGB(255, 255, 255);
} // namespace

CFaultpostDlg::CFaultpostDlg(CWnd* pParent)
    : CDialog(IDD_FAULTPOST_DIALOG, pParent),
      m_hIcon(::LoadIconW(GetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

const SMessageMap* CFaultpostDlg::GetThisMessageMap() {
    static const SMessageEntry s_entries[] = {
        Msg::OnHelpInfo<&CFaultpostDlg::OnHelpInfo>(),
        Msg::OnCommand<&CFaultpostDlg::OnDontSend>(IDC_DONT_SEND, BN_CLICKED),
        Msg::OnCommand<&CFaultpostDlg::OnSendReport>(IDC_SEND_REPORT, BN_CLICKED),
        Msg::OnCommand<&CFaultpostDlg::OnSaveReport>(IDC_SAVE_REPORT, BN_CLICKED),
        Msg::OnCommand<&CFaultpostDlg::OnDetails>(IDC_DETAILS_LINK, STN_CLICKED),
        Msg::OnCommand<&CFaultpostDlg::OnHostProperties>(IDC_MAIN_APPICON, STN_CLICKED),
    };
    static const SMessageMap s_map = {CDialog::GetThisMessageMap(), s_entries, std::size(s_entries)};
    return &s_map;
}

const std::wstring& CFaultpostDlg::HostExe() {
    // The function returns a reference, so the answer without an application object needs a string
    // that outlives the call.
    static const std::wstring s_strNone;
    CFaultpostApp* pApp = GetFaultpostApp();
    return pApp ? pApp->m_strHostExe : s_strNone;
}

void CFaultpostDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LINE_TOP, m_lineTop);
    DDX_Control(pDX, IDC_LINE_BOTTOM, m_lineBottom);
    DDX_Control(pDX, IDC_DETAILS_LINK, m_linkDetails);
    DDX_Control(pDX, IDC_MAIN_APPICON, m_labelIcon);
    DDX_Control(pDX, IDC_PROMPT, m_labelPrompt);
    DDX_Control(pDX, IDC_HEADING, m_labelHeading);
    DDX_Check(pDX, IDC_RESTART, m_bRestart);
}

BOOL CFaultpostDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // Needed before SetNameTextsAndIcon, because HostPath puts this folder in front of the host's
    // name.
    m_strModuleDir = ProgramFolder();
    // Empty when there is none usable: then nothing is gathered into it or built there.
    m_strTempDir = TempFolderPath();

    SetNameTextsAndIcon();

    AddRegistryExports(m_attachments, m_strModuleDir, m_strTempDir);
    AddConfiguredFiles(m_attachments, m_strModuleDir, m_strTempDir);
    {
        CWaitCursor waitCursor;
        m_nPackedFiles = BuildReport();
    }
    // The focus is in the description box already.
    return FALSE;
}

void CFaultpostDlg::SetNameTextsAndIcon() {
    const std::wstring strHostPath = HostPath();
    const SFileVersionInfo versionInfo = ReadFileVersionInfo(strHostPath);
    // The title falls back from the description to the product name and then to the executable's
    // name, so a host without version data still gets a title.
    std::wstring strTitle =
        versionInfo.strDescription.empty() ? versionInfo.strProduct : versionInfo.strDescription;
    if (strTitle.empty())
        strTitle = HostExe();

    SetWindowText(strTitle);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    FillTitleInsert(IDC_HEADING, strTitle);
    m_labelHeading.SetBackColor(kWhite, TRUE);
    m_labelHeading.SetBold(TRUE, FALSE);
    m_labelHeading.m_nMarginX = 15;
    m_labelHeading.m_nMarginY = 5;

    // ExtractIcon answers 1 for a file that is no executable or icon file.
    HICON hHostIcon = ::ExtractIconW(GetResourceHandle(), strHostPath.c_str(), 0);
    if (hHostIcon == reinterpret_cast<HICON>(1))
        hHostIcon = nullptr;
    m_hostIcon.reset(hHostIcon);
    // The label gets a bare handle while m_hostIcon keeps ownership, so that member must hold the
    // icon for as long as the label shows it. Without a host icon the dialog's own one is shown.
    m_labelIcon.SetLabelIcon(hHostIcon ? hHostIcon : m_hIcon, FALSE);
    m_labelIcon.SetBackColor(kWhite, TRUE);
    m_labelIcon.m_bLink = TRUE;

    m_labelPrompt.SetBold(TRUE, FALSE);

    FillTitleInsert(IDC_RESTORE_NOTE, strTitle);
    FillTitleInsert(IDC_RESTART, strTitle);

    m_linkDetails.m_bLink = TRUE;

    ::SetFocus(::GetDlgItem(m_hWnd, IDC_DESCRIPTION));
}

// The control's text is the format and is then overwritten by the result, so each control is
// filled just once: with the title "Editor", a text "Restart %1" becomes "Restart Editor".
void CFaultpostDlg::FillTitleInsert(int nId, const std::wstring& strTitle) {
    HWND hControl = ::GetDlgItem(m_hWnd, nId);
    std::wstring strText = FormatInserts(GetDlgItemText(nId), {strTitle});
    ::SetWindowTextW(hControl, strText.c_str());
}

int CFaultpostDlg::BuildReport() {
    // The leading :: picks the free function; without it the name would mean this member. The call
    // also sets m_strReportZip, which the send and save handlers read afterwards.
    return ::BuildReport(m_attachments, m_strTempDir, m_strModuleDir, HostExe(), m_strReportZip);
}

// Empty on purpose: OnSendReport ends the dialog through the qualified CDialog::OnOK, which
// bypasses this override. OnDontSend does the same with CDialog::OnCancel.
void CFaultpostDlg::OnOK() {}

void CFaultpostDlg::OnCancel() {}

BOOL CFaultpostDlg::OnHelpInfo(HELPINFO*) {
    return TRUE;
}

void CFaultpostDlg::OnDontSend() {
    m_attachments.DeleteGatheredFiles();
    // The controls are not read back, and an earlier Send Report that found
    // nothing to send may have read the box already: Don't Send never restarts.
    m_bRestart = FALSE;
    CDialog::OnCancel();
}

void CFaultpostDlg::OnSendReport() {
    UpdateData(TRUE);

    const SFileVersionInfo versionInfo = ReadFileVersionInfo(HostPath());
    const std::wstring strSubject = FormatTextInserts(
        LoadStringResource(IDS_MAIL_SUBJECT), {versionInfo.strDescription, L"v" + versionInfo.VersionText()});
    const std::wstring strBody = GetDlgItemText(IDC_DESCRIPTION);

    {
        CWaitCursor waitCursor;
        m_nPackedFiles = BuildReport();
    }

    std::wstring strAttachment;
    // A description alone still goes out, as a mail without attachment. Only when nothing was
    // packed and the description is empty does the handler return early, with the dialog open and
    // the gathered files kept.
    if (m_nPackedFiles > 0) {
        strAttachment = m_strReportZip;
    } else if (strBody.empty()) {
        AppMessageBox(LoadStringResource(IDS_NOTHING_TO_SEND), MB_OK);
        return;
    }

    // The mail client's windows must be able to come in front.
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BOOL bDone = FALSE;
    // An exception counts as a mail not sent, so the steps below still run: the window becomes
    // topmost again, the user is told and the gathered files are deleted.
    try {
        bDone = SendReportMail(m_hWnd, ReportRecipientAddress, ReportRecipientName, strSubject, strBody,
                               strAttachment);
    } catch (...) {
        bDone = FALSE;
    }
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // SendReportMail also answers TRUE when the user cancels the mail or the logon fails, so
    // neither case brings up this message. With files packed, the text names the archive and the
    // address.
    if (!bDone) {
        std::wstring strText = m_nPackedFiles > 0 ? FormatInserts(LoadStringResource(IDS_NOT_SENT_SEND_FILE),
                                                                  {m_strReportZip, ReportRecipientAddress})
                                                  : LoadStringResource(IDS_NOT_SENT);
        AppMessageBox(strText, MB_OK);
    }

    m_attachments.DeleteGatheredFiles();
    CDialog::OnOK();
}

void CFaultpostDlg::OnSaveReport() {
    // This sets m_strReportZip but leaves m_nPackedFiles alone; OnSendReport counts again before
    // it uses that number.
    SaveReport(m_attachments, m_strTempDir, m_strModuleDir, HostExe(), m_strReportZip);
}

void CFaultpostDlg::OnDetails() {
    // The details dialog edits the attachment list itself.
    ShowDetails(m_attachments, this);
}

void CFaultpostDlg::OnHostProperties() {
    const std::wstring strHostPath = HostPath();
    SHELLEXECUTEINFOW executeInfo = {};
    executeInfo.cbSize = sizeof(executeInfo);
    // SEE_MASK_INVOKEIDLIST lets the shell find "properties", a verb of the file's shortcut menu.
    // SEE_MASK_FLAG_NO_UI keeps the shell's own error box away, so a failure leads quietly to
    // ShowHostSummary.
    executeInfo.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
    executeInfo.hwnd = nullptr;
    executeInfo.lpVerb = L"properties";
    executeInfo.lpFile = strHostPath.c_str();
    executeInfo.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&executeInfo))
        ShowHostSummary(strHostPath);
}

void CFaultpostDlg::ShowHostSummary(const std::wstring& strHostPath) {
    // Where the shell has no property sheet for files, a summary of the host's
    // executable stands in for it; for a missing file nothing does, as when a
    // property sheet fails.
    const SFileVersionInfo versionInfo = ReadFileVersionInfo(strHostPath);
    std::wstring strSize;
    // The size lookup doubles as the test that the file exists.
    if (!GetFileSizeText(strHostPath, strSize))
        return;
    const std::wstring strName = NameOfPath(strHostPath);
    // The folder as the shell shows it, without its closing separator.
    std::wstring strFolder = FolderOfPath(strHostPath);
    // "C:\App\" becomes "C:\App"; the root "C:\" becomes "C:".
    if (!strFolder.empty() && (strFolder.back() == L'\\' || strFolder.back() == L'/'))
        strFolder.pop_back();
    const std::wstring strText = FormatInserts(LoadStringResource(IDS_HOST_SUMMARY),
                                               {strName, strFolder, strSize, versionInfo.strDescription,
                                                versionInfo.strProduct, versionInfo.VersionText()});
    const std::wstring strCaption = FormatInserts(LoadStringResource(IDS_HOST_SUMMARY_CAPTION), {strName});
    ::MessageBoxW(m_hWnd, strText.c_str(), strCaption.c_str(), MB_OK | MB_ICONINFORMATION);
}
