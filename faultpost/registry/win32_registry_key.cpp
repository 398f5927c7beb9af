/*
 * Adapts the Win32 registry calls to the key interface that the export walks. A walk starts from a
 * root wrapped by ForRoot, and each successful OpenSubKey hands back a new object that owns the
 * key it opened. The counts and longest sizes from QueryInfo let a caller size its buffers before
 * enumerating. The length, type and count outputs are set only on success, and an error code
 * becomes false or null.
 */
#include "registry/win32_registry_key.h"

// The enumerations pass char16_t buffers to the wide API by cast, which needs both types to be of
// one size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters expected");

std::unique_ptr<CWin32RegistryKey> CWin32RegistryKey::ForRoot(HKEY hRoot) {
    return std::unique_ptr<CWin32RegistryKey>(new CWin32RegistryKey(hRoot));
}

std::unique_ptr<IRegistryKey> CWin32RegistryKey::OpenSubKey(const std::u16string& strName) {
    HKEY hKey = nullptr;
    const std::wstring strWide(strName.begin(), strName.end());
    if (RegOpenKeyExW(m_hKey, strWide.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return nullptr;
    return std::unique_ptr<IRegistryKey>(new CWin32RegistryKey(UniqueRegKey(hKey)));
}

bool CWin32RegistryKey::QueryInfo(SRegistryKeyInfo& info) {
    DWORD nSubKeys = 0, nMaxSubKeyName = 0, nValues = 0, nMaxValueName = 0, nMaxValueData = 0;
    if (RegQueryInfoKeyW(m_hKey, nullptr, nullptr, nullptr, &nSubKeys, &nMaxSubKeyName, nullptr, &nValues,
                         &nMaxValueName, &nMaxValueData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    info.nSubKeys = nSubKeys;
    info.nMaxSubKeyName = nMaxSubKeyName;
    info.nValues = nValues;
    info.nMaxValueName = nMaxValueName;
    info.nMaxValueData = nMaxValueData;
    return true;
}

bool CWin32RegistryKey::EnumValue(uint32_t nIndex, char16_t* pszName, uint32_t nNameCapacity,
                                  uint32_t& nNameLength, uint32_t& nType, uint8_t* pData,
                                  uint32_t nDataCapacity, uint32_t& nDataSize) {
    // Both sizes go in as capacities and come back as lengths: a name buffer of 256 with the value
    // name "Path" returns 4, without the terminator.
    DWORD cchName = nNameCapacity, dwType = 0, cbData = nDataCapacity;
    if (RegEnumValueW(m_hKey, nIndex, reinterpret_cast<wchar_t*>(pszName), &cchName, nullptr, &dwType, pData,
                      &cbData) != ERROR_SUCCESS)
        return false;
    nNameLength = cchName;
    nType = dwType;
    nDataSize = cbData;
    return true;
}

bool CWin32RegistryKey::EnumSubKey(uint32_t nIndex, char16_t* pszName, uint32_t nNameCapacity,
                                   uint32_t& nNameLength) {
    DWORD cchName = nNameCapacity;
    if (RegEnumKeyExW(m_hKey, nIndex, reinterpret_cast<wchar_t*>(pszName), &cchName, nullptr, nullptr,
                      nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    nNameLength = cchName;
    return true;
}
