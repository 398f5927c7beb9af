#include "shell/save_report.h"

#include "controls/file_dialog_ex.h"
#include "framework/text_format.h"
#include "framework/wait_cursor.h"
#include "framework/win_app.h"
#include "paths/path_parts.h"
#include "report/build_report.h"
#include "resources/resource.h"

namespace {
const size_t kMaxBaseName = 255;
} // namespace

std::wstring ReportBaseName(const std::wstring& strPath) {
    // Not the platform's checked splitter: it stops the program on a name of
    // more than 255 characters, where a shortened name serves as well.
    std::wstring strName = StemOfPath(strPath);
    if (strName.size() > kMaxBaseName)
        strName.erase(kMaxBaseName);
    return strName;
}

void SaveReport(const CAttachmentList& attachments, const std::wstring& strTempDir,
                const std::wstring& strModuleDir, const std::wstring& strHostExe,
                std::wstring& strReportZip) {
    int nPacked = 0;
    {
        CWaitCursor waitCursor;
        nPacked = BuildReport(attachments, strTempDir, strModuleDir, strHostExe, strReportZip);
    }
    if (nPacked == 0) {
        AppMessageBox(LoadStringResource(IDS_NOTHING_TO_SEND), MB_OK);
        return;
    }

    const std::wstring strName = ReportBaseName(strReportZip);
    CFileDialogEx dlg(FALSE, L"zip", strName.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      L"*.zip|*.zip||", nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog has asked before replacing; a failed copy passes silently.
    ::CopyFileW(strReportZip.c_str(), dlg.GetPathName().c_str(), FALSE);
}
