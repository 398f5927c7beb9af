#include "report/file_version_info.h"

#include "../faultpost-testing/scratch.h"

#include <gtest/gtest.h>

#include <string>

using fptest::ExeFolder;

namespace {

struct SVersion {
    WORD w[4];
    bool operator==(const SVersion& o) const {
        return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2] && w[3] == o.w[3];
    }
};

std::ostream& operator<<(std::ostream& os, const SVersion& v) {
    return os << v.w[0] << '.' << v.w[1] << '.' << v.w[2] << '.' << v.w[3];
}

struct SRead {
    std::wstring strDescription;
    std::wstring strProduct;
    SVersion version;
};

SRead ReadAll(CFileVersionInfo& info) {
    SRead read;
    wchar_t sz[MAX_PATH];
    EXPECT_TRUE(info.GetFileDescription(sz, MAX_PATH));
    read.strDescription = sz;
    EXPECT_TRUE(info.GetProductName(sz, MAX_PATH));
    read.strProduct = sz;
    EXPECT_TRUE(
        info.GetFileVersion(read.version.w[0], read.version.w[1], read.version.w[2], read.version.w[3]));
    return read;
}

struct SFileCase {
    const char* pszName;
    std::wstring strPath; // relative to the test folder unless absolute
    std::wstring strDescription;
    std::wstring strProduct;
    SVersion version;
};

void PrintTo(const SFileCase& c, std::ostream* os) {
    *os << c.pszName;
}

class FileVersionInfoTest : public ::testing::TestWithParam<SFileCase> {};

TEST_P(FileVersionInfoTest, ReadsWhatTheResourceHolds) {
    const SFileCase& fc = GetParam();
    const std::wstring strPath =
        fc.strPath.find(L':') == std::wstring::npos ? ExeFolder() + fc.strPath : fc.strPath;
    CFileVersionInfo info(strPath.c_str());
    const SRead read = ReadAll(info);
    EXPECT_EQ(fptest::Utf8(read.strDescription), fptest::Utf8(fc.strDescription));
    EXPECT_EQ(fptest::Utf8(read.strProduct), fptest::Utf8(fc.strProduct));
    EXPECT_EQ(read.version, fc.version);
    info.Unload();
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileVersionInfoTest,
    ::testing::Values(
        SFileCase{"FirstLanguageOfTheTranslationTable",
                  L"fp_ver_two_languages.exe",
                  L"Platinen-Editor",
                  L"Brenvar CAM (de)",
                  {{2, 1, 3, 4}}},
        SFileCase{"NoProductName", L"fp_ver_no_product.exe", L"Board Editor", L"", {{2, 0, 1, 7}}},
        SFileCase{"NoTranslationTable", L"fp_ver_no_translation.exe", L"", L"", {{65535, 0, 7, 65534}}},
        SFileCase{"NoVersionResource", L"fp_ver_none.exe", L"", L"", {{0, 0, 0, 0}}},
        SFileCase{"MissingFile", L"does-not-exist.exe", L"", L"", {{0, 0, 0, 0}}},
        SFileCase{"OverlongPath", L"C:\\" + std::wstring(300, L'a') + L".exe", L"", L"", {{0, 0, 0, 0}}}),
    [](const ::testing::TestParamInfo<SFileCase>& info) { return std::string(info.param.pszName); });

TEST(FileVersionInfo, NullPathReadsNothing) {
    CFileVersionInfo info(nullptr);
    EXPECT_FALSE(info.Load());
    const SRead read = ReadAll(info);
    EXPECT_TRUE(read.strDescription.empty());
    EXPECT_EQ(read.version, (SVersion{{0, 0, 0, 0}}));
}

TEST(FileVersionInfo, LoadAnswersWhetherTheFixedPartWasFound) {
    EXPECT_TRUE(CFileVersionInfo((ExeFolder() + L"fp_ver_no_translation.exe").c_str()).Load());
    EXPECT_FALSE(CFileVersionInfo((ExeFolder() + L"fp_ver_none.exe").c_str()).Load());
}

TEST(FileVersionInfo, GettersServeTheirCopiesAfterUnload) {
    CFileVersionInfo info((ExeFolder() + L"fp_ver_two_languages.exe").c_str());
    info.Unload();
    info.Unload();
    const SRead read = ReadAll(info);
    EXPECT_EQ(fptest::Utf8(read.strDescription), "Platinen-Editor");
    EXPECT_EQ(read.version, (SVersion{{2, 1, 3, 4}}));

    // The block itself is gone: a new query fails without touching the buffer.
    wchar_t sz[MAX_PATH] = L"stale";
    EXPECT_FALSE(info.QueryString(L"FileDescription", sz));
    EXPECT_EQ(std::wstring(sz), L"stale");
}

TEST(FileVersionInfo, QueryStringReadsOtherNamesAndCutsLongValues) {
    CFileVersionInfo info((ExeFolder() + L"fp_ver_two_languages.exe").c_str());
    wchar_t sz[MAX_PATH + 8];
    wmemset(sz, L'#', MAX_PATH + 8);
    ASSERT_TRUE(info.QueryString(L"Comments", sz));
    const std::wstring strValue = sz;
    ASSERT_EQ(strValue.size(), static_cast<size_t>(MAX_PATH - 1));
    for (size_t i = 0; i < strValue.size(); ++i)
        ASSERT_EQ(strValue[i], static_cast<wchar_t>(L'0' + i % 10)) << i;
    EXPECT_EQ(sz[MAX_PATH], L'#'); // nothing written past the buffer

    wchar_t szMissing[MAX_PATH] = L"stale";
    EXPECT_FALSE(info.QueryString(L"CompanyName", szMissing));
    EXPECT_EQ(szMissing[0], L'\0');
    EXPECT_FALSE(info.QueryString(nullptr, szMissing));
    EXPECT_FALSE(info.QueryString(L"ProductName", nullptr));
}

TEST(FileVersionInfo, CopiesRespectTheCallersCapacity) {
    CFileVersionInfo info((ExeFolder() + L"fp_ver_no_product.exe").c_str());
    EXPECT_FALSE(info.GetFileDescription(nullptr, MAX_PATH));
    EXPECT_FALSE(info.GetProductName(nullptr, MAX_PATH));

    wchar_t sz[8];
    wmemset(sz, L'#', 8);
    ASSERT_TRUE(info.GetFileDescription(sz, 6));
    EXPECT_EQ(std::wstring(sz), L"Board");
    EXPECT_EQ(sz[6], L'#');

    wmemset(sz, L'#', 8);
    ASSERT_TRUE(info.GetProductName(sz, 8));
    for (wchar_t ch : sz)
        EXPECT_EQ(ch, L'\0'); // zeroed over the whole capacity
}

} // namespace
