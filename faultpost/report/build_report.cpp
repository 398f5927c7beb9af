/*
 * Builds the report archive by copying the included attachments into a new work folder and packing
 * that folder as a whole. BuildReport names the archive, rotates older ones out of the way, stages
 * the copies, packs them, and removes the work folder on leaving. The directory arguments are
 * joined to names without a separator, so they must end in a backslash. A file that cannot be
 * staged is left out without stopping the report.
 */
#include "report/build_report.h"

#include "paths/path_parts.h"
#include "paths/system_paths.h"
#include "report/file_utils.h"
#include "report/file_version_info.h"
#include "report/pack_folder.h"
#include "report/staged_names.h"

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
    // A copy's destructor would remove the folder while the first object still uses it.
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
    // A GUID name has 32 characters, so a temporary path of up to 227 fits the limit of 259; a
    // longer one yields an empty path and no report.
    return strPath.size() <= kMaxFolderPath ? strPath : std::wstring();
}

// Copies the included attachments into the work folder; returns the count.
int StageAttachments(const CAttachmentList& attachments, const std::wstring& strWorkFolder) {
    CStagedNames names;
    const std::wstring strPrefix = strWorkFolder + L"\\";
    auto isTaken = [&strPrefix](const std::wstring& strName) { return FileExists(strPrefix + strName); };

    int nCount = 0;
    for (const std::unique_ptr<CAttachment>& pAttachment : attachments) {
        if (!pAttachment->m_bInclude || !FileExists(pAttachment->m_strPath))
            continue;
        const std::wstring strFileName = NameOfPath(pAttachment->m_strPath);
        const size_t nExtension = ExtensionOfPath(strFileName).size();
        if (strFileName.empty() || nExtension > kMaxExtension ||
            strFileName.size() - nExtension > kMaxNamePart)
            continue;
        const std::wstring strStaged = names.Take(strFileName, isTaken);
        // With a prefix of 201 characters, for example, a staged name may have 54 at most, as 201
        // + 54 = 255.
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
    const std::wstring strVersion = ReadFileVersionInfo(strModuleDir + strHostExe).VersionText();
    return strTempDir + StemOfPath(strHostExe) + L" v" + strVersion + L".zip";
}

int BuildReport(const CAttachmentList& attachments, const std::wstring& strTempDir,
                const std::wstring& strModuleDir, const std::wstring& strHostExe,
                std::wstring& strReportZip) {
    try {
        // Without a temporary folder the archive would land in the current folder.
        if (strTempDir.empty()) {
            strReportZip.clear();
            return 0;
        }
        // The path is set before anything is packed, so callers must go by the returned count, not
        // by a filled path.
        strReportZip = ReportArchivePath(strTempDir, strModuleDir, strHostExe);
        RotateBackups(strReportZip);

        const std::wstring strWorkPath = NewWorkFolderPath();
        if (strWorkPath.empty())
            return 0;
        CreateDirectoryTree(strWorkPath);
        // Being declared before staging, it also removes a half-filled folder, and it outlives the
        // packing that reads from it.
        CWorkFolder workFolder(strWorkPath);

        int nCount = StageAttachments(attachments, workFolder.Path());
        if (nCount > 0 && !PackFolder(strReportZip, workFolder.Path()))
            nCount = 0;
        return nCount;
    } catch (...) {
        return 0;
    }
}
