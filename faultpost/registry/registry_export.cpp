/*
 * Exports a registry key to a text file. ExportRegistryKey splits a path into root and subkey,
 * ExportKeyToFile wraps the root handle, and ExportTreeToFile opens the sink, writes the tree
 * through a buffer and deletes the file when anything fails.
 */
#include "registry/registry_export.h"

#include "registry/file_sink.h"
#include "registry/win32_registry_key.h"

namespace {

struct SRootName {
    const wchar_t* pszLong;
    const wchar_t* pszShort;
    HKEY hKey;
};

const SRootName kRoots[] = {
    {L"HKEY_CLASSES_ROOT", L"HKCR", HKEY_CLASSES_ROOT},
    {L"HKEY_CURRENT_USER", L"HKCU", HKEY_CURRENT_USER},
    {L"HKEY_LOCAL_MACHINE", L"HKLM", HKEY_LOCAL_MACHINE},
    {L"HKEY_CURRENT_CONFIG", L"HKCC", HKEY_CURRENT_CONFIG},
    {L"HKEY_USERS", L"HKU", HKEY_USERS},
    {L"HKEY_PERFORMANCE_DATA", L"HKPD", HKEY_PERFORMANCE_DATA},
    {L"HKEY_DYN_DATA", L"HKDD", HKEY_DYN_DATA},
};

std::u16string ToU16(const std::wstring& strText) {
    return std::u16string(strText.begin(), strText.end());
}

} // namespace

HKEY RootKeyFromName(const std::wstring& strName) {
    for (const SRootName& root : kRoots) {
        // The match is exact and case-sensitive.
        if (strName == root.pszLong || strName == root.pszShort)
            return root.hKey;
    }
    return nullptr;
}

std::wstring RootLongName(HKEY hRoot) {
    for (const SRootName& root : kRoots) {
        if (root.hKey == hRoot)
            return root.pszLong;
    }
    // An unlisted root does not stop an export; its key lines then start with this word.
    return L"UNKNOWN";
}

BOOL ExportRegistryKey(const std::wstring& strKeyPath, const std::wstring& strFilePath) {
    if (strKeyPath.empty() || strFilePath.empty())
        return FALSE;
    // "HKLM\Software\A" gives the root "HKLM" and the subkey "Software\A". A root name alone has
    // no backslash and is refused.
    const size_t nSlash = strKeyPath.find(L'\\');
    if (nSlash == std::wstring::npos)
        return FALSE;
    const HKEY hRoot = RootKeyFromName(strKeyPath.substr(0, nSlash));
    if (!hRoot)
        return FALSE;
    return ExportKeyToFile(hRoot, strKeyPath.substr(nSlash + 1), strFilePath);
}

BOOL ExportKeyToFile(HKEY hRoot, const std::wstring& strSubKey, const std::wstring& strFilePath) {
    if (!hRoot || strSubKey.empty() || strFilePath.empty())
        return FALSE;
    std::unique_ptr<CWin32RegistryKey> root = CWin32RegistryKey::ForRoot(hRoot);
    return ExportTreeToFile(*root, RootLongName(hRoot), strSubKey, strFilePath) ? TRUE : FALSE;
}

bool ExportTreeToFile(IRegistryKey& root, const std::wstring& strRootName, const std::wstring& strSubKey,
                      const std::wstring& strFilePath, const SinkOpener& openSink) {
    if (strSubKey.empty() || strFilePath.empty())
        return false;
    bool bOk = false;
    // Stays false if the opener throws, so a file that was not opened here is not deleted.
    bool bMade = false;
    try {
        std::unique_ptr<IOutputSink> sink =
            openSink ? openSink(strFilePath) : std::unique_ptr<IOutputSink>(CFileSink::Create(strFilePath));
        if (!sink)
            return false;
        bMade = true;
        CBufferedSink buffered(*sink);
        bOk = WriteRegistryExport(buffered, ToU16(strRootName), root, ToU16(strSubKey));
        // Flush stands first so that it runs even after a failed export. The last buffered bytes
        // reach the sink only here, so its answer counts towards the result.
        bOk = buffered.Flush() && bOk;
    } catch (...) {
        bOk = false;
    }
    // The sink is closed here, so the file can go.
    if (!bOk && bMade)
        DeleteFileW(strFilePath.c_str());
    return bOk;
}
