// Test helpers of the report program's tests: a scratch folder removed
// afterwards, and whole-file reads and writes that do not go through the
// code under test.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fptest {

// Strips the braces and dashes from the 38-character GUID form, leaving 32 hex digits that fit in
// a folder or registry key name.
inline std::wstring NewGuidText() {
    GUID guid;
    CoCreateGuid(&guid);
    wchar_t szGuid[64] = {};
    StringFromGUID2(guid, szGuid, 64);
    std::wstring strText;
    for (const wchar_t* p = szGuid; *p; ++p) {
        if (*p != L'{' && *p != L'}' && *p != L'-')
            strText += *p;
    }
    return strText;
}

// Folder of the running test executable, with a trailing backslash.
inline std::wstring ExeFolder() {
    wchar_t szPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    std::wstring strPath = szPath;
    // If there is no backslash, npos + 1 wraps to 0 and the result is empty.
    return strPath.substr(0, strPath.rfind(L'\\') + 1);
}

// GetTempPathW ends its result with a backslash, so callers append a name directly.
inline std::wstring TempFolder() {
    wchar_t szTemp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, szTemp);
    return szTemp;
}

// A fresh folder in the temporary folder; Path() ends with a backslash.
class CScratchFolder {
  public:
    CScratchFolder() : m_strPath(TempFolder() + L"fpt-" + NewGuidText() + L"\\") {
        std::filesystem::create_directories(m_strPath);
    }
    // Write permission is added first because Windows refuses to delete read-only files, which a
    // test may leave behind. Errors reported through the error_code are ignored, so a failed
    // cleanup does not fail the test.
    ~CScratchFolder() {
        std::error_code error;
        std::filesystem::permissions(m_strPath, std::filesystem::perms::all,
                                     std::filesystem::perm_options::add, error);
        for (auto& entry : std::filesystem::recursive_directory_iterator(m_strPath, error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_strPath, error);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::wstring& Path() const { return m_strPath; }
    // Plain concatenation: strName needs no leading backslash and may name a nested path.
    std::wstring operator/(const std::wstring& strName) const { return m_strPath + strName; }

  private:
    std::wstring m_strPath;
};

// Creates missing parent folders and replaces existing content. Binary mode keeps "\n" from being
// written as "\r\n".
inline void WriteBytes(const std::wstring& strPath, const std::string& strBytes) {
    std::filesystem::create_directories(std::filesystem::path(strPath).parent_path());
    std::ofstream file(std::filesystem::path(strPath), std::ios::binary | std::ios::trunc);
    file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty file; PathExists tells
// a missing one apart.
inline std::string ReadBytes(const std::wstring& strPath) {
    std::ifstream file(std::filesystem::path(strPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// True for folders as well as files.
inline bool PathExists(const std::wstring& strPath) {
    return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string Utf8(const std::wstring& strText) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), nullptr,
                                      0, nullptr, nullptr);
    std::string strOut(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), &strOut[0], n,
                            nullptr, nullptr);
    return strOut;
}

} // namespace fptest
