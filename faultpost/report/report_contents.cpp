#include "report/report_contents.h"

#include "handles/unique_handle.h"
#include "registry/registry_export.h"

#include <shlwapi.h>

#include <cwchar>

namespace {

const wchar_t kConfigName[] = L"Faultpost.ini";
const wchar_t kDefaultKey[] = L"HKCU\\Software\\Holmvik\\Brenvar";

// The value of key "<prefix>NNN" in the section, cut before its first comma;
// bStop is set when the value is missing or empty (the numbering ends).
std::wstring ReadEntry(const std::wstring& strConfig, const wchar_t* pszSection, const wchar_t* pszPrefix,
                       int n, bool& bStop) {
    wchar_t szKey[32];
    swprintf(szKey, 32, L"%ls%03d", pszPrefix, n);
    wchar_t szValue[MAX_PATH] = {};
    GetPrivateProfileStringW(pszSection, szKey, L"", szValue, MAX_PATH, strConfig.c_str());
    bStop = szValue[0] == 0;
    std::wstring strValue = szValue;
    return strValue.substr(0, strValue.find(L','));
}

// Offers each entry "<prefix>001", "<prefix>002", ... of the section to
// attach, up to the first missing one; entries empty before their comma are
// skipped. Returns how many attach took.
template <class FAttach>
int AttachEntries(const std::wstring& strConfig, const wchar_t* pszSection, const wchar_t* pszPrefix,
                  FAttach attach) {
    int nAttached = 0;
    for (int n = 1; n <= 999; ++n) {
        bool bStop = false;
        const std::wstring strEntry = ReadEntry(strConfig, pszSection, pszPrefix, n, bStop);
        if (bStop)
            break;
        if (!strEntry.empty() && attach(n, strEntry))
            ++nAttached;
    }
    return nAttached;
}

// Appends a record for a file the program gathered, if the file is there.
bool AttachGathered(CAttachmentList& attachments, const std::wstring& strPath) {
    std::wstring strSize;
    if (!GetFileSizeText(strPath, strSize))
        return false;
    attachments.Add(strPath, strSize, true);
    return true;
}

bool ExportAndAttach(CAttachmentList& attachments, const std::wstring& strKeyPath,
                     const std::wstring& strFile) {
    return ExportRegistryKey(strKeyPath, strFile) && AttachGathered(attachments, strFile);
}

} // namespace

bool GetFileSizeText(const std::wstring& strPath, std::wstring& strText) {
    WIN32_FIND_DATAW findData;
    UniqueFind hFind(FindFirstFileW(strPath.c_str(), &findData));
    if (!hFind)
        return false;
    // All 64 bits: the low half alone misstates files of 4 GiB and more.
    const ULONGLONG nSize = (static_cast<ULONGLONG>(findData.nFileSizeHigh) << 32) | findData.nFileSizeLow;
    wchar_t szSize[64] = {};
    if (!StrFormatKBSizeW(static_cast<LONGLONG>(nSize), szSize, 64))
        szSize[0] = 0;
    strText = szSize;
    return true;
}

void AddRegistryExports(CAttachmentList& attachments, const std::wstring& strModuleDir,
                        const std::wstring& strTempDir) {
    // The exports go to the temporary folder only, never the current one.
    if (strTempDir.empty())
        return;
    const int nAttached =
        AttachEntries(strModuleDir + kConfigName, L"RegistryToAdd", L"Registry",
                      [&](int n, const std::wstring& strKeyPath) {
                          wchar_t szName[32];
                          swprintf(szName, 32, L"Registry%03d.txt", n);
                          return ExportAndAttach(attachments, strKeyPath, strTempDir + szName);
                      });
    if (nAttached == 0)
        ExportAndAttach(attachments, kDefaultKey, strTempDir + L"Registry.txt");
}

void AddConfiguredFiles(CAttachmentList& attachments, const std::wstring& strModuleDir,
                        const std::wstring& strTempDir) {
    const int nAttached = AttachEntries(
        strModuleDir + kConfigName, L"FilesToAdd", L"File", [&](int, const std::wstring& strName) {
            // A bare file name means a file in the temporary folder; without
            // one it means nothing (not the current folder).
            const bool bBare = strName.find(L'\\') == std::wstring::npos;
            if (bBare && strTempDir.empty())
                return false;
            return AttachGathered(attachments, bBare ? strTempDir + strName : strName);
        });
    if (nAttached == 0) {
        AttachGathered(attachments, strModuleDir + L"CrashLog.txt");
        AttachGathered(attachments, strModuleDir + L"Crash.dmp");
    }
}
