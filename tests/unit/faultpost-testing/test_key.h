// A registry key made for one test and deleted with its subtree afterwards.
#pragma once

#include "scratch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace fptest {

// A fresh key below HKCU\Software\FaultpostTest (or another root), deleted
// with its subtree afterwards.
class CTestKey {
  public:
    static constexpr const wchar_t* kParent = L"Software\\FaultpostTest";

    explicit CTestKey(HKEY hRoot = HKEY_CURRENT_USER)
        : CTestKey(hRoot, std::wstring(kParent) + L"\\" + NewGuidText()) {}
    // A key of a given path; deleted afterwards only when it was made here.
    CTestKey(HKEY hRoot, const std::wstring& strPath) : m_hRoot(hRoot), m_strPath(strPath) {
        DWORD dwDisposition = 0;
        m_bMade = RegCreateKeyExW(m_hRoot, m_strPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_hKey,
                                  &dwDisposition) == ERROR_SUCCESS;
        m_bNew = m_bMade && dwDisposition == REG_CREATED_NEW_KEY;
    }
    ~CTestKey() {
        if (m_bMade)
            RegCloseKey(m_hKey);
        if (m_bNew)
            RegDeleteTreeW(m_hRoot, m_strPath.c_str());
        // The shared parent goes with the last test key (it fails while others remain).
        if (m_bNew && m_strPath.rfind(kParent, 0) == 0)
            RegDeleteKeyW(m_hRoot, kParent);
    }
    CTestKey(const CTestKey&) = delete;
    CTestKey& operator=(const CTestKey&) = delete;

    bool Made() const { return m_bMade; }
    const std::wstring& Path() const { return m_strPath; }

    void Set(const std::wstring& strSub, const std::wstring& strName, DWORD dwType,
             const std::vector<uint8_t>& vecData) {
        HKEY hKey = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(m_hKey, strSub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(hKey, strName.c_str(), 0, dwType, vecData.empty() ? nullptr : vecData.data(),
                                 static_cast<DWORD>(vecData.size())),
                  ERROR_SUCCESS);
        RegCloseKey(hKey);
    }
    void AddSubKey(const std::wstring& strSub) {
        HKEY hKey = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(m_hKey, strSub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
        RegCloseKey(hKey);
    }

  private:
    HKEY m_hRoot;
    std::wstring m_strPath;
    HKEY m_hKey = nullptr;
    bool m_bMade = false;
    bool m_bNew = false;
};

} // namespace fptest
