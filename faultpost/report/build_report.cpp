#include "report/build_report.h"

#include "report/file_utils.h"
#include "report/pack_folder.h"
#include "report/staged_names.h"
#include "report/file_version_info.h"

#include <cstdio>

namespace {

// Limits of the staged copies, in characters without the terminator.
const size_t kMaxFolderPath = MAX_PATH - 1;
const size_t kMaxNamePart = 255;
const size_t kMaxExtension = 255;
const size_t kMaxStagedName = 255;
const size_t kMaxStagedPath = 255;

// Removes the work folder on every way out.
class CWorkFolder {
  public:
    explicit CWorkFolder(std::wstring strPath) : m_strPath(std::move(strPath)) {}
    ~CWorkFolder() {
        if (!m_strPath.empty())
            DeleteTree(m_strPath, L"*.*", TRUE, TRUE);
    }
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;
    const std::wstring& Path() const { return m_strPath; }

  private:
    std::wstring m_strPath;
};

std::wstring NewWorkFolderPath() {
    const std::wstring strTemp = TempFolderPath();
    if (strTemp.empty())
        return std::wstring();
    std::wstring strPath = strTemp + MakeUniqueName();
    return strPath.size() <= kMaxFolderPath ? strPath : std::wstring();
}

// Copies the included attachments into the work folder; returns the count.
int StageAttachments(const CAttachmentArray& arrAttachments, const std::wstring& strWorkFolder) {
    CStagedNames names;
    const std::wstring strPrefix = strWorkFolder + L"\\";
    auto isTaken = [&strPrefix](const std::wstring& strName) { return FileExists(strPrefix + strName); };

    int nCount = 0;
    for (const CAttachment* pAttachment : arrAttachments) {
        if (!pAttachment || !pAttachment->m_bInclude || !FileExists(pAttachment->m_strPath))
            continue;
        const std::wstring strFileName = FileNamePart(pAttachment->m_strPath);
        const size_t nExtension = ExtensionOf(strFileName).size();
        if (strFileName.empty() || nExtension > kMaxExtension ||
            strFileName.size() - nExtension > kMaxNamePart)
            continue;
        const std::wstring strStaged = names.Take(strFileName, isTaken);
        if (strStaged.empty() || strStaged.size() > kMaxStagedName ||
            strPrefix.size() + strStaged.size() > kMaxStagedPath)
            continue;
        if (CopyFileW(pAttachment->m_strPath.c_str(), (strPrefix + strStaged).c_str(), FALSE))
            ++nCount;
    }
    return nCount;
}

} // namespace

std::wstring ReportArchivePath(const std::wstring& strTempDir, const std::wstring& strModuleDir,
                               const std::wstring& strHostExe) {
    WORD wMajor = 0, wMinor = 0, wBuild = 0, wRevision = 0;
    {
        CFileVersionInfo versionInfo((strModuleDir + strHostExe).c_str());
        versionInfo.GetFileVersion(wMajor, wMinor, wBuild, wRevision);
        versionInfo.Unload();
    }
    const size_t nDot = strHostExe.rfind(L'.');
    const std::wstring strHostName = nDot == std::wstring::npos ? strHostExe : strHostExe.substr(0, nDot);
    wchar_t szVersion[64];
    swprintf(szVersion, 64, L" v%d.%d.%d.%d", wMajor, wMinor, wBuild, wRevision);
    return strTempDir + strHostName + szVersion + L".zip";
}

int BuildReport(const CAttachmentArray& arrAttachments, const std::wstring& strTempDir,
                const std::wstring& strModuleDir, const std::wstring& strHostExe,
                std::wstring& strReportZip) {
    try {
        // Without a temporary folder the archive would land in the current folder.
        if (strTempDir.empty()) {
            strReportZip.clear();
            return 0;
        }
        strReportZip = ReportArchivePath(strTempDir, strModuleDir, strHostExe);
        RotateBackups(strReportZip);

        const std::wstring strWorkPath = NewWorkFolderPath();
        if (strWorkPath.empty())
            return 0;
        CreateDirectoryTree(strWorkPath);
        CWorkFolder workFolder(strWorkPath);

        int nCount = StageAttachments(arrAttachments, workFolder.Path());
        if (nCount > 0 && !PackFolder(strReportZip, workFolder.Path()))
            nCount = 0;
        return nCount;
    } catch (...) {
        return 0;
    }
}
