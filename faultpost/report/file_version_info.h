#pragma once
// Reads the version resource of one executable: the four-part file version,
// the file description and the product name (of the first language listed).

#include <windows.h>

#include <memory>

class CFileVersionInfo {
  public:
    // Loads at once; a path of MAX_PATH characters or more is taken as missing.
    explicit CFileVersionInfo(const wchar_t* pszPath);
    CFileVersionInfo(const CFileVersionInfo&) = delete;
    CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

    // Nonzero when the resource was read and its fixed part found.
    BOOL Load();
    // Copies the named string of the first translation into a buffer of
    // MAX_PATH characters (cut to MAX_PATH - 1); the buffer is emptied first.
    BOOL QueryString(const wchar_t* pszName, wchar_t* pszDest);

    // These serve the copies taken by Load, so they work after Unload too.
    BOOL GetFileDescription(wchar_t* pszDest, int nCapacity) const;
    BOOL GetProductName(wchar_t* pszDest, int nCapacity) const;
    // Always nonzero: a file without version information gives 0.0.0.0.
    BOOL GetFileVersion(WORD& wMajor, WORD& wMinor, WORD& wBuild, WORD& wRevision) const;

    void Unload();

  private:
    std::unique_ptr<BYTE[]> m_pData;
    WORD m_wFileVersion[4] = {};
    wchar_t m_szPath[MAX_PATH] = {};
    wchar_t m_szProductName[MAX_PATH] = {};
    wchar_t m_szFileDescription[MAX_PATH] = {};
};
