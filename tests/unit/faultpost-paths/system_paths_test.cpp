// The places the platform knows and what it says about a path.

#include "paths/system_paths.h"

#include "../faultpost-testing/scratch.h"
#include "paths/path_parts.h"

#include <gtest/gtest.h>

#include <cwctype>

using fptest::CScratchFolder;
using fptest::WriteBytes;

namespace {

std::wstring Lower(std::wstring strText) {
    for (wchar_t& ch : strText)
        ch = static_cast<wchar_t>(std::towlower(ch));
    return strText;
}

// Sets TMP for the life of the object, then puts the old value back.
class CTmpVariable {
  public:
    explicit CTmpVariable(const std::wstring& strValue) {
        // 32768 characters hold the longest value Windows allows for a variable, with its
        // terminator.
        wchar_t szOld[32768] = {};
        m_bHadOld = GetEnvironmentVariableW(L"TMP", szOld, 32768) > 0;
        m_strOld = szOld;
        SetEnvironmentVariableW(L"TMP", strValue.c_str());
    }
    // A null value deletes the variable, which brings back the state in which TMP was not set.
    ~CTmpVariable() { SetEnvironmentVariableW(L"TMP", m_bHadOld ? m_strOld.c_str() : nullptr); }
    // A copy would restore the old value a second time, perhaps over a later override.
    CTmpVariable(const CTmpVariable&) = delete;
    CTmpVariable& operator=(const CTmpVariable&) = delete;

  private:
    bool m_bHadOld = false;
    std::wstring m_strOld;
};

TEST(SystemPaths, ModulePathAndProgramFolderNameTheRunningFiles) {
    wchar_t szSelf[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, szSelf, MAX_PATH), 0u);
    EXPECT_EQ(ModulePath(), szSelf);
    // The folder keeps its trailing backslash, so adding the name gives the full path without a
    // separator.
    EXPECT_EQ(ProgramFolder() + NameOfPath(szSelf), szSelf);
    EXPECT_EQ(ProgramFolder().back(), L'\\');
    // Tied to the name of the test executable; renaming that target breaks this check.
    EXPECT_TRUE(FileExists(ProgramFolder() + L"faultpost_paths_tests.exe"));

    // Another module of the process names its own file.
    EXPECT_EQ(Lower(NameOfPath(ModulePath(GetModuleHandleW(L"kernel32.dll")))), L"kernel32.dll");
}

TEST(SystemPaths, TempFolderEndsInABackslashOrIsEmptyWhenTooLong) {
    CScratchFolder folder;
    // The separator is cut off so that the test shows TempFolderPath adding it.
    const std::wstring strFolder = folder.Path().substr(0, folder.Path().size() - 1); // no backslash
    {
        // The block limits the override, so TMP is restored before the next case reads and
        // replaces it.
        CTmpVariable tmp(strFolder);
        EXPECT_EQ(Lower(TempFolderPath()), Lower(strFolder + L"\\"));
    }
    {
        // No temporary folder is better than one cut short.
        CTmpVariable tmp(folder.Path() + std::wstring(MAX_PATH, L'n'));
        // The MAX_PATH letters alone fill the limit, so the whole path exceeds it however short
        // the scratch folder is.
        EXPECT_EQ(TempFolderPath(), L"");
    }
}

TEST(SystemPaths, FileExistsForFilesAndFoldersIsDirectoryOnlyForFolders) {
    CScratchFolder folder;
    WriteBytes(folder / L"file.txt", "x");
    // An empty path and a path below a missing folder must both answer false, not fail in some
    // other way.
    const struct {
        std::wstring strPath;
        bool bExists;
        bool bFolder;
    } aCases[] = {
        {folder / L"file.txt", true, false},
        {folder.Path(), true, true},
        {folder / L"missing", false, false},
        {folder / L"missing\\deeper.txt", false, false},
        {L"", false, false},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(FileExists(c.strPath), c.bExists) << fptest::Utf8(c.strPath);
        EXPECT_EQ(IsDirectory(c.strPath), c.bFolder) << fptest::Utf8(c.strPath);
    }
}

} // namespace
