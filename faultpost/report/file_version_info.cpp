/*
 * Reads an executable's version resource into a plain struct. ReadFileVersionInfo loads the whole
 * resource into a buffer, takes the numbers from the fixed block, then has QueryString look up the
 * two texts under the first language listed. The pointers VerQueryValueW returns lie inside that
 * buffer, so the values are copied out before it is freed. An early return gives back the struct
 * with its defaults.
 */
#include "report/file_version_info.h"

#include <cwchar>
#include <memory>
#include <new>

namespace {

// The named string of the first translation listed; empty when missing. The
// texts have always been read into path buffers, so they keep that limit.
std::wstring QueryString(const BYTE* pData, const wchar_t* pszName) {
    const WORD* pTranslation = nullptr;
    UINT nLength = 0;
    if (!VerQueryValueW(pData, L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(const_cast<WORD**>(&pTranslation)), &nLength) ||
        !pTranslation || nLength < 2 * sizeof(WORD))
        return std::wstring();

    // Only the first language, whatever the user's own.
    wchar_t szLanguage[16];
    // Language 0x0409 with code page 0x04b0 gives "040904b0", the name of the string table to look
    // in.
    swprintf(szLanguage, 16, L"%04x%04x", pTranslation[0], pTranslation[1]);
    const std::wstring strSubBlock = std::wstring(L"\\StringFileInfo\\") + szLanguage + L"\\" + pszName;

    const wchar_t* pszValue = nullptr;
    nLength = 0;
    if (!VerQueryValueW(pData, strSubBlock.c_str(),
                        reinterpret_cast<void**>(const_cast<wchar_t**>(&pszValue)), &nLength) ||
        !pszValue)
        return std::wstring();
    // The length counts characters; the value need not be terminated within it.
    const size_t nLimit = nLength < MAX_PATH ? nLength : MAX_PATH - 1;
    // A length of 300 has been cut to 259 here; wcsnlen also stops at an earlier terminator.
    return std::wstring(pszValue, wcsnlen(pszValue, nLimit));
}

} // namespace

std::wstring SFileVersionInfo::VersionText() const {
    wchar_t szVersion[32];
    // Four parts of at most 65535 need 23 characters and a terminator, so 32 are enough.
    swprintf(szVersion, 32, L"%d.%d.%d.%d", arrFileVersion[0], arrFileVersion[1], arrFileVersion[2],
             arrFileVersion[3]);
    return szVersion;
}

SFileVersionInfo ReadFileVersionInfo(const std::wstring& strPath) {
    SFileVersionInfo info;
    if (strPath.empty() || strPath.size() >= MAX_PATH)
        return info;
    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeW(strPath.c_str(), &dwHandle);
    if (dwSize == 0)
        return info;
    std::unique_ptr<BYTE[]> pData(new (std::nothrow) BYTE[dwSize]());
    if (!pData || !GetFileVersionInfoW(strPath.c_str(), 0, dwSize, pData.get()))
        return info;

    VS_FIXEDFILEINFO* pFixed = nullptr;
    UINT nLength = 0;
    if (!VerQueryValueW(pData.get(), L"\\", reinterpret_cast<void**>(&pFixed), &nLength) || !pFixed ||
        nLength < sizeof(VS_FIXEDFILEINFO))
        return info;
    // Each DWORD packs two parts, high word first: 0x00020005 and 0x00010010 give 2.5.1.16.
    info.arrFileVersion = {HIWORD(pFixed->dwFileVersionMS), LOWORD(pFixed->dwFileVersionMS),
                           HIWORD(pFixed->dwFileVersionLS), LOWORD(pFixed->dwFileVersionLS)};
    info.strDescription = QueryString(pData.get(), L"FileDescription");
    info.strProduct = QueryString(pData.get(), L"ProductName");
    return info;
}
