/*
 * Reads version resources from small executables beside the test program and compares the
 * description, product and version text with a table. Files without a resource, missing files and
 * unusable paths go through the same checks: they must give empty texts and a version of zeros,
 * not an error. A separate test looks at the numeric parts behind the version text.
 */
#include "report/file_version_info.h"

#include "../faultpost-testing/scratch.h"

#include <gtest/gtest.h>

#include <string>

using fptest::ExeFolder;

namespace {

struct SFileCase {
    const char* pszName;
    std::wstring strPath; // relative to the test folder unless absolute
    std::wstring strDescription;
    std::wstring strProduct;
    std::wstring strVersion;
};

void PrintTo(const SFileCase& c, std::ostream* os) {
    *os << c.pszName;
}

class FileVersionInfoTest : public ::testing::TestWithParam<SFileCase> {};

TEST_P(FileVersionInfoTest, ReadsWhatTheResourceHolds) {
    const SFileCase& fc = GetParam();
    // A colon marks a path as absolute. The empty path is passed on as it is, because adding the
    // folder would test a folder path and not an empty one.
    const std::wstring strPath = fc.strPath.empty() || fc.strPath.find(L':') != std::wstring::npos
                                     ? fc.strPath
                                     : ExeFolder() + fc.strPath;
    const SFileVersionInfo info = ReadFileVersionInfo(strPath);
    // Comparing the UTF-8 forms keeps the texts readable in a failure message.
    EXPECT_EQ(fptest::Utf8(info.strDescription), fptest::Utf8(fc.strDescription));
    EXPECT_EQ(fptest::Utf8(info.strProduct), fptest::Utf8(fc.strProduct));
    EXPECT_EQ(fptest::Utf8(info.VersionText()), fptest::Utf8(fc.strVersion));
}

// The digits repeat from 0 to 9, so a lost or shifted character shows. At MAX_PATH - 1, which is
// 259 characters, the text ends in 8.
std::wstring Digits(size_t nCount) {
    std::wstring strText;
    for (size_t i = 0; i < nCount; ++i)
        strText += static_cast<wchar_t>(L'0' + i % 10);
    return strText;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileVersionInfoTest,
    ::testing::Values(
        SFileCase{"FirstLanguageOfTheTranslationTable", L"fp_ver_two_languages.exe", L"Platinen-Editor",
                  L"Brenvar CAM (de)", L"2.1.3.4"},
        SFileCase{"NoProductName", L"fp_ver_no_product.exe", L"Board Editor", L"", L"2.0.1.7"},
        // Every part up to 65535, none read as a negative number.
        SFileCase{"NoTranslationTable", L"fp_ver_no_translation.exe", L"", L"", L"65535.0.7.65534"},
        // Texts longer than a path buffer are cut to MAX_PATH - 1 characters.
        SFileCase{"LongTextsAreCut", L"fp_ver_long_texts.exe", Digits(MAX_PATH - 1),
                  std::wstring(MAX_PATH - 1, L'p'), L"3.0.0.1"},
        SFileCase{"NoVersionResource", L"fp_ver_none.exe", L"", L"", L"0.0.0.0"},
        SFileCase{"MissingFile", L"does-not-exist.exe", L"", L"", L"0.0.0.0"},
        SFileCase{"EmptyPath", L"", L"", L"", L"0.0.0.0"},
        SFileCase{"OverlongPath", L"C:\\" + std::wstring(300, L'a') + L".exe", L"", L"", L"0.0.0.0"}),
    [](const ::testing::TestParamInfo<SFileCase>& info) { return std::string(info.param.pszName); });

TEST(FileVersionInfo, TheVersionIsItsFourParts) {
    const SFileVersionInfo info = ReadFileVersionInfo(ExeFolder() + L"fp_ver_two_languages.exe");
    EXPECT_EQ(info.arrFileVersion, (std::array<WORD, 4>{2, 1, 3, 4}));
}

} // namespace
