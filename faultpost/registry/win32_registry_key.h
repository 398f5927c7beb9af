// The real registry behind IRegistryKey, opened read only.
#pragma once

#include "registry/registry_source.h"

#include "handles/unique_handle.h"

#include <windows.h>

class CWin32RegistryKey : public IRegistryKey {
  public:
    // A predefined root: used, never closed.
    static std::unique_ptr<CWin32RegistryKey> ForRoot(HKEY hRoot);

    CWin32RegistryKey(const CWin32RegistryKey&) = delete;
    CWin32RegistryKey& operator=(const CWin32RegistryKey&) = delete;

    std::unique_ptr<IRegistryKey> OpenSubKey(const std::u16string& strName) override;
    bool QueryInfo(SRegistryKeyInfo& info) override;
    bool EnumValue(uint32_t nIndex, char16_t* pszName, uint32_t nNameCapacity, uint32_t& nNameLength,
                   uint32_t& nType, uint8_t* pData, uint32_t nDataCapacity, uint32_t& nDataSize) override;
    bool EnumSubKey(uint32_t nIndex, char16_t* pszName, uint32_t nNameCapacity,
                    uint32_t& nNameLength) override;

  private:
    explicit CWin32RegistryKey(HKEY hRoot) : m_hKey(hRoot) {}
    explicit CWin32RegistryKey(UniqueRegKey hOwned) : m_hKey(hOwned.get()), m_hOwned(std::move(hOwned)) {}

    HKEY m_hKey;           // the key in use
    UniqueRegKey m_hOwned; // set for a key this object opened
};
