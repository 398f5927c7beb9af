#include "report/file_version_info.h"

#include <cwchar>
#include <new>
#include <string>

namespace {

BOOL CopyOut(const wchar_t* pszStored, wchar_t* pszDest, int nCapacity) {
    if (!pszDest || nCapacity <= 0)
        return FALSE;
    wmemset(pszDest, 0, static_cast<size_t>(nCapacity));
    wcsncpy(pszDest, pszStored, static_cast<size_t>(nCapacity) - 1);
    return TRUE;
}

} // namespace

CFileVersionInfo::CFileVersionInfo(const wchar_t* pszPath) {
    if (pszPath && wcslen(pszPath) < MAX_PATH)
        wcscpy(m_szPath, pszPath);
    Load();
}

BOOL CFileVersionInfo::Load() {
    if (!m_szPath[0])
        return FALSE;
    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeW(m_szPath, &dwHandle);
    if (dwSize == 0)
        return FALSE;
    m_pData.reset(new (std::nothrow) BYTE[dwSize]());
    if (!m_pData || !GetFileVersionInfoW(m_szPath, 0, dwSize, m_pData.get()))
        return FALSE;

    VS_FIXEDFILEINFO* pFixed = nullptr;
    UINT nLength = 0;
    if (!VerQueryValueW(m_pData.get(), L"\\", reinterpret_cast<void**>(&pFixed), &nLength) || !pFixed ||
        nLength < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    m_wFileVersion[0] = HIWORD(pFixed->dwFileVersionMS);
    m_wFileVersion[1] = LOWORD(pFixed->dwFileVersionMS);
    m_wFileVersion[2] = HIWORD(pFixed->dwFileVersionLS);
    m_wFileVersion[3] = LOWORD(pFixed->dwFileVersionLS);

    QueryString(L"FileDescription", m_szFileDescription);
    QueryString(L"ProductName", m_szProductName);
    return TRUE;
}

BOOL CFileVersionInfo::QueryString(const wchar_t* pszName, wchar_t* pszDest) {
    if (!m_pData || !pszDest || !pszName)
        return FALSE;
    pszDest[0] = 0;

    const WORD* pTranslation = nullptr;
    UINT nLength = 0;
    if (!VerQueryValueW(m_pData.get(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(const_cast<WORD**>(&pTranslation)), &nLength) ||
        !pTranslation || nLength < 2 * sizeof(WORD))
        return FALSE;

    // Only the first language, whatever the user's own.
    wchar_t szLanguage[16];
    swprintf(szLanguage, 16, L"%04x%04x", pTranslation[0], pTranslation[1]);
    const std::wstring strSubBlock = std::wstring(L"\\StringFileInfo\\") + szLanguage + L"\\" + pszName;

    const wchar_t* pszValue = nullptr;
    nLength = 0;
    if (!VerQueryValueW(m_pData.get(), strSubBlock.c_str(),
                        reinterpret_cast<void**>(const_cast<wchar_t**>(&pszValue)), &nLength) ||
        !pszValue)
        return FALSE;
    // The length counts characters; the value need not be terminated within it.
    size_t nCopy = nLength < MAX_PATH ? nLength : MAX_PATH - 1;
    size_t i = 0;
    for (; i < nCopy && pszValue[i]; ++i)
        pszDest[i] = pszValue[i];
    pszDest[i] = 0;
    return TRUE;
}

BOOL CFileVersionInfo::GetFileDescription(wchar_t* pszDest, int nCapacity) const {
    return CopyOut(m_szFileDescription, pszDest, nCapacity);
}

BOOL CFileVersionInfo::GetProductName(wchar_t* pszDest, int nCapacity) const {
    return CopyOut(m_szProductName, pszDest, nCapacity);
}

BOOL CFileVersionInfo::GetFileVersion(WORD& wMajor, WORD& wMinor, WORD& wBuild, WORD& wRevision) const {
    wMajor = m_wFileVersion[0];
    wMinor = m_wFileVersion[1];
    wBuild = m_wFileVersion[2];
    wRevision = m_wFileVersion[3];
    return TRUE;
}

void CFileVersionInfo::Unload() {
    m_pData.reset();
}
