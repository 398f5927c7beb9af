#include "shell/faultpost_dlg.h"

#include "details/crash_detail.h"
#include "framework/text_format.h"
#include "framework/wait_cursor.h"
#include "framework/win_app.h"
#include "report/build_report.h"
#include "report/file_utils.h"
#include "shell/save_report.h"
#include "shell/send_report_mail.h"
#include "resources/resource.h"
#include "shell/faultpost_app.h"
#include "report/file_version_info.h"
#include "report/report_contents.h"

#include <shellapi.h>

#include <cwchar>
#include <vector>

namespace {
const COLORREF kWhite = RGB(255, 255, 255);

// The path of the running program's own executable.
std::wstring ModulePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD nLength = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (nLength == 0)
            return std::wstring();
        if (nLength < buffer.size())
            return std::wstring(buffer.data(), nLength);
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

CFaultpostDlg::CFaultpostDlg(CWnd* pParent)
    : CDialog(IDD_FAULTPOST_DIALOG, pParent),
      m_hIcon(::LoadIconW(GetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

CFaultpostDlg::~CFaultpostDlg() {
    // Records left when the dialog never ran to its end; their files stay.
    for (CAttachment* pAttachment : m_arrAttachments)
        delete pAttachment;
}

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

    std::wstring strModulePath = ModulePath();
    size_t nSlash = strModulePath.rfind(L'\\');
    m_strModuleDir = nSlash == std::wstring::npos ? std::wstring() : strModulePath.substr(0, nSlash + 1);
    // Empty when there is none usable: then nothing is gathered into it or built there.
    m_strTempDir = TempFolderPath();

    SetNameTextsAndIcon();

    AddRegistryExports();
    AddConfiguredFiles();
    {
        CWaitCursor waitCursor;
        m_nPackedFiles = BuildReport();
    }
    // The focus is in the description box already.
    return FALSE;
}

void CFaultpostDlg::SetNameTextsAndIcon() {
    const std::wstring strHostPath = HostPath();
    std::wstring strTitle;
    {
        CFileVersionInfo versionInfo(strHostPath.c_str());
        wchar_t szTitle[MAX_PATH] = {};
        versionInfo.GetFileDescription(szTitle, MAX_PATH);
        if (!szTitle[0])
            versionInfo.GetProductName(szTitle, MAX_PATH);
        versionInfo.Unload();
        strTitle = szTitle;
    }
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
    m_labelIcon.SetLabelIcon(hHostIcon ? hHostIcon : m_hIcon, FALSE);
    m_labelIcon.SetBackColor(kWhite, TRUE);
    m_labelIcon.m_bLink = TRUE;

    m_labelPrompt.SetBold(TRUE, FALSE);

    FillTitleInsert(IDC_RESTORE_NOTE, strTitle);
    FillTitleInsert(IDC_RESTART, strTitle);

    m_linkDetails.m_bLink = TRUE;

    ::SetFocus(::GetDlgItem(m_hWnd, IDC_DESCRIPTION));
}

void CFaultpostDlg::FillTitleInsert(int nId, const std::wstring& strTitle) {
    HWND hControl = ::GetDlgItem(m_hWnd, nId);
    std::wstring strText = FormatInserts(GetDlgItemText(nId), {strTitle});
    ::SetWindowTextW(hControl, strText.c_str());
}

void CFaultpostDlg::AddRegistryExports() {
    ::AddRegistryExports(m_arrAttachments, m_strModuleDir, m_strTempDir);
}

void CFaultpostDlg::AddConfiguredFiles() {
    ::AddConfiguredFiles(m_arrAttachments, m_strModuleDir, m_strTempDir);
}

int CFaultpostDlg::BuildReport() {
    return ::BuildReport(m_arrAttachments, m_strTempDir, m_strModuleDir, HostExe(), m_strReportZip);
}

void CFaultpostDlg::ReleaseAttachments() {
    for (CAttachment*& pAttachment : m_arrAttachments) {
        if (!pAttachment)
            continue;
        if (!pAttachment->m_strPath.empty() && pAttachment->m_bDeleteWhenDone &&
            FileExists(pAttachment->m_strPath))
            ::DeleteFileW(pAttachment->m_strPath.c_str());
        delete pAttachment;
        pAttachment = nullptr;
    }
    m_arrAttachments.clear();
}

void CFaultpostDlg::OnOK() {}

void CFaultpostDlg::OnCancel() {}

BOOL CFaultpostDlg::OnHelpInfo(HELPINFO*) {
    return TRUE;
}

void CFaultpostDlg::OnDontSend() {
    ReleaseAttachments();
    // The controls are not read back, and an earlier Send Report that found
    // nothing to send may have read the box already: Don't Send never restarts.
    m_bRestart = FALSE;
    CDialog::OnCancel();
}

void CFaultpostDlg::OnSendReport() {
    UpdateData(TRUE);

    std::wstring strDescription;
    wchar_t szVersion[64] = {};
    {
        CFileVersionInfo versionInfo(HostPath().c_str());
        wchar_t szDescription[MAX_PATH] = {};
        versionInfo.GetFileDescription(szDescription, MAX_PATH);
        WORD wMajor = 0, wMinor = 0, wBuild = 0, wRevision = 0;
        versionInfo.GetFileVersion(wMajor, wMinor, wBuild, wRevision);
        versionInfo.Unload();
        strDescription = szDescription;
        std::swprintf(szVersion, 64, L"v%d.%d.%d.%d", wMajor, wMinor, wBuild, wRevision);
    }
    const std::wstring strSubject =
        FormatTextInserts(LoadStringResource(IDS_MAIL_SUBJECT), {strDescription, szVersion});
    const std::wstring strBody = GetDlgItemText(IDC_DESCRIPTION);

    {
        CWaitCursor waitCursor;
        m_nPackedFiles = BuildReport();
    }

    std::wstring strAttachment;
    if (m_nPackedFiles > 0) {
        strAttachment = m_strReportZip;
    } else if (strBody.empty()) {
        AppMessageBox(LoadStringResource(IDS_NOTHING_TO_SEND), MB_OK);
        return;
    }

    // The mail client's windows must be able to come in front.
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BOOL bDone = FALSE;
    try {
        bDone = SendReportMail(m_hWnd, ReportRecipientAddress, ReportRecipientName, strSubject, strBody,
                               strAttachment);
    } catch (...) {
        bDone = FALSE;
    }
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    if (!bDone) {
        std::wstring strText = m_nPackedFiles > 0 ? FormatInserts(LoadStringResource(IDS_NOT_SENT_SEND_FILE),
                                                                  {m_strReportZip, ReportRecipientAddress})
                                                  : LoadStringResource(IDS_NOT_SENT);
        AppMessageBox(strText, MB_OK);
    }

    ReleaseAttachments();
    CDialog::OnOK();
}

void CFaultpostDlg::OnSaveReport() {
    SaveReport(m_arrAttachments, m_strTempDir, m_strModuleDir, HostExe(), m_strReportZip);
}

void CFaultpostDlg::OnDetails() {
    // The details dialog edits the attachment list itself.
    ShowDetails(m_arrAttachments, this);
}

void CFaultpostDlg::OnHostProperties() {
    const std::wstring strHostPath = HostPath();
    SHELLEXECUTEINFOW executeInfo = {};
    executeInfo.cbSize = sizeof(executeInfo);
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
    std::wstring strSize, strDescription, strProduct;
    wchar_t szVersion[64] = {};
    {
        CFileVersionInfo versionInfo(strHostPath.c_str());
        wchar_t szText[MAX_PATH] = {};
        versionInfo.GetFileDescription(szText, MAX_PATH);
        strDescription = szText;
        versionInfo.GetProductName(szText, MAX_PATH);
        strProduct = szText;
        WORD wMajor = 0, wMinor = 0, wBuild = 0, wRevision = 0;
        versionInfo.GetFileVersion(wMajor, wMinor, wBuild, wRevision);
        versionInfo.Unload();
        std::swprintf(szVersion, 64, L"%d.%d.%d.%d", wMajor, wMinor, wBuild, wRevision);
    }
    if (!GetFileSizeText(strHostPath, strSize))
        return;
    const size_t nSlash = strHostPath.rfind(L'\\');
    const std::wstring strName = nSlash == std::wstring::npos ? strHostPath : strHostPath.substr(nSlash + 1);
    const std::wstring strFolder =
        nSlash == std::wstring::npos ? std::wstring() : strHostPath.substr(0, nSlash);
    const std::wstring strText =
        FormatInserts(LoadStringResource(IDS_HOST_SUMMARY),
                      {strName, strFolder, strSize, strDescription, strProduct, szVersion});
    const std::wstring strCaption = FormatInserts(LoadStringResource(IDS_HOST_SUMMARY_CAPTION), {strName});
    ::MessageBoxW(m_hWnd, strText.c_str(), strCaption.c_str(), MB_OK | MB_ICONINFORMATION);
}
