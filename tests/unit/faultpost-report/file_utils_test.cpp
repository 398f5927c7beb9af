/*
 * Exercises the file helpers on real files: shifting numbered backups, making fresh names,
 * building and deleting folder trees, and turning wide text into bytes. Each table-driven suite
 * pairs a case struct with one test body, and the lambda given to the suite turns the row's name
 * into the test's name. The disk tests set up a small layout, make the call and then look at what
 * is left, since a return value alone would not show a wrongly deleted or overwritten file. Each
 * of them builds its own scratch folder, so no files pass from one test to the next.
 */
#include "report/file_utils.h"

#include "../faultpost-testing/scratch.h"
#include "paths/system_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

using fptest::CScratchFolder;
using fptest::PathExists;
using fptest::ReadBytes;
using fptest::WriteBytes;

namespace {

// --- RotateBackups -------------------------------------------------------

struct SRotateCase {
    const char* pszName;
    std::vector<std::wstring> vecPresent;             // suffixes present before ("" = the file)
    // A suffix with no entry here must not exist afterwards, so a row lists just the survivors.
    std::map<std::wstring, std::wstring> mapExpected; // suffix -> former suffix of its content
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the struct. Without it a failing row would be printed as raw bytes.
void PrintTo(const SRotateCase& c, std::ostream* os) {
    *os << c.pszName;
}

class RotateBackupsTest : public ::testing::TestWithParam<SRotateCase> {};

TEST_P(RotateBackupsTest, ShiftsGenerationsAndRemovesTheFile) {
    const SRotateCase& rc = GetParam();
    CScratchFolder folder;
    // The name has several dots of its own, so the checks below hold only if the suffix is
    // appended to the whole path: the first backup is "Editor v2.0.1.7.zip.001", with no part of
    // the name replaced.
    const std::wstring strPath = folder / L"Editor v2.0.1.7.zip";
    // Each file's content records the suffix it started with, which lets the checks tell a shifted
    // generation from one that stayed in place.
    for (const std::wstring& strSuffix : rc.vecPresent)
        WriteBytes(strPath + strSuffix, "content of [" + fptest::Utf8(strSuffix) + "]");

    EXPECT_TRUE(RotateBackups(strPath));

    // All four places are checked in every row, including those the row never created, so a stray
    // copy fails the test too.
    for (const std::wstring strSuffix : {L"", L".001", L".002", L".003"}) {
        auto it = rc.mapExpected.find(strSuffix);
        if (it == rc.mapExpected.end()) {
            EXPECT_FALSE(PathExists(strPath + strSuffix)) << fptest::Utf8(strSuffix);
        } else {
            EXPECT_EQ(ReadBytes(strPath + strSuffix), "content of [" + fptest::Utf8(it->second) + "]")
                << fptest::Utf8(strSuffix);
        }
    }
}

// With all present, .002 goes over .003, .001 over .002 and the file over .001, so the content of
// the old .003 is lost. The gap row shows that generations are copied and not moved: .002 reaches
// .003, but with no .001 to replace it, it also stays where it was. Without the file itself no
// shift takes place at all.
INSTANTIATE_TEST_SUITE_P(
    Generations, RotateBackupsTest,
    ::testing::Values(SRotateCase{"AllPresent",
                                  {L"", L".001", L".002", L".003"},
                                  {{L".001", L""}, {L".002", L".001"}, {L".003", L".002"}}},
                      SRotateCase{"GapInTheChain",
                                  {L"", L".002"},
                                  {{L".001", L""}, {L".002", L".002"}, {L".003", L".002"}}},
                      SRotateCase{"OnlyTheFile", {L""}, {{L".001", L""}}},
                      SRotateCase{"NoFileLeavesGenerationsAlone",
                                  {L".001", L".002"},
                                  {{L".001", L".001"}, {L".002", L".002"}}}),
    [](const ::testing::TestParamInfo<SRotateCase>& info) { return std::string(info.param.pszName); });

TEST(RotateBackups, EmptyPathFails) {
    EXPECT_FALSE(RotateBackups(L""));
}

// The oldest generation has to be copied first. When 2 to 3 fails, going on would put "one" over
// "two" and destroy the last copy of it, so both generations must keep their content. The file
// itself still goes, and the result is false.
TEST(RotateBackups, FailedCopyStopsTheChainButRemovesTheFile) {
    CScratchFolder folder;
    const std::wstring strPath = folder / L"report.zip";
    WriteBytes(strPath, "now");
    WriteBytes(strPath + L".001", "one");
    WriteBytes(strPath + L".002", "two");
    // A folder in place of generation 3: copying generation 2 there fails.
    ASSERT_TRUE(CreateDirectoryW((strPath + L".003").c_str(), nullptr));

    EXPECT_FALSE(RotateBackups(strPath));
    EXPECT_FALSE(PathExists(strPath));
    EXPECT_EQ(ReadBytes(strPath + L".001"), "one");
    EXPECT_EQ(ReadBytes(strPath + L".002"), "two");
}

// --- MakeUniqueName --------------------------------------------------------

TEST(MakeUniqueName, Gives32UppercaseHexDigitsFreshEachTime) {
    // A set drops duplicates, so it reaches 50 entries only if no two calls gave the same name.
    std::set<std::wstring> setNames;
    for (int i = 0; i < 50; ++i) {
        const std::wstring strName = MakeUniqueName();
        ASSERT_EQ(strName.size(), 32u) << fptest::Utf8(strName);
        for (wchar_t ch : strName)
            EXPECT_TRUE((ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'F')) << fptest::Utf8(strName);
        setNames.insert(strName);
    }
    EXPECT_EQ(setNames.size(), 50u);
}

TEST(MakeUniqueName, FallbackGives16DistinctCapitalLetters) {
    for (int i = 0; i < 20; ++i) {
        const std::wstring strName = MakeRandomLetters();
        ASSERT_EQ(strName.size(), 16u);
        // Sixteen letters give a set of sixteen only when none repeats, so the fallback has to
        // draw from the alphabet without putting letters back.
        const std::set<wchar_t> setLetters(strName.begin(), strName.end());
        EXPECT_EQ(setLetters.size(), 16u) << fptest::Utf8(strName);
        for (wchar_t ch : strName)
            EXPECT_TRUE(ch >= L'A' && ch <= L'Z') << fptest::Utf8(strName);
    }
}

// --- CreateDirectoryTree ---------------------------------------------------

TEST(CreateDirectoryTree, CreatesEveryMissingLevel) {
    CScratchFolder folder;
    // The first level exists beforehand: the call must accept it and go on to make b and c below
    // it.
    ASSERT_TRUE(CreateDirectoryW((folder / L"a").c_str(), nullptr));

    EXPECT_TRUE(CreateDirectoryTree(folder / L"a\\b\\c"));
    EXPECT_TRUE(IsDirectory(folder / L"a\\b"));
    EXPECT_TRUE(IsDirectory(folder / L"a\\b\\c"));

    // Already there, with or without the trailing backslash.
    EXPECT_TRUE(CreateDirectoryTree(folder / L"a\\b\\c\\"));
    EXPECT_TRUE(CreateDirectoryTree(folder.Path()));
}

TEST(CreateDirectoryTree, ResolvesDotSegments) {
    CScratchFolder folder;
    // The path comes down to x\y before any folder is made. Creating level by level from the raw
    // text would leave "skip" behind, which the last check rules out.
    EXPECT_TRUE(CreateDirectoryTree(folder / L"x\\.\\skip\\..\\y\\"));
    EXPECT_TRUE(IsDirectory(folder / L"x\\y"));
    EXPECT_FALSE(PathExists(folder / L"x\\skip"));
}

TEST(CreateDirectoryTree, FailsBelowAFileAndOnOverlongPaths) {
    CScratchFolder folder;
    // A file stands where a parent folder is needed, so no folder can be made below it.
    WriteBytes(folder / L"plain", "file");
    EXPECT_FALSE(CreateDirectoryTree(folder / L"plain\\sub"));
    EXPECT_FALSE(CreateDirectoryTree(L""));
    // Three hundred characters exceed MAX_PATH (260) whatever the length of the scratch path. The
    // call has to fail as a whole and not create a shortened name.
    EXPECT_FALSE(CreateDirectoryTree(folder.Path() + std::wstring(300, L'n')));
    EXPECT_FALSE(PathExists(folder.Path() + std::wstring(200, L'n')));
}

// --- DeleteTree -------------------------------------------------------------

// A tree with a read-only file, a hidden file and nested subfolders.
void MakeTree(const std::wstring& strRoot) {
    // Names are appended directly, so strRoot must end in a backslash. No folder is created
    // explicitly here: writing the nested files is relied on to bring their parents into being.
    WriteBytes(strRoot + L"top.txt", "1");
    WriteBytes(strRoot + L"readonly.log", "2");
    WriteBytes(strRoot + L"noext", "3");
    WriteBytes(strRoot + L"sub\\inner.log", "4");
    WriteBytes(strRoot + L"sub\\deeper\\leaf.txt", "5");
    WriteBytes(strRoot + L"sub\\deeper\\hidden.dat", "6");
    // Windows refuses to delete a read-only file, so DeleteTree can empty this tree only if it
    // clears the attribute first.
    SetFileAttributesW((strRoot + L"readonly.log").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((strRoot + L"sub\\deeper\\hidden.dat").c_str(),
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

struct SDeleteCase {
    const char* pszName;
    const wchar_t* pszPattern;
    BOOL bRecurse;
    // Applies to folders that are empty once the files are gone, the root included. A folder that
    // still holds a file the pattern spared stays, and so do its parents.
    BOOL bRemoveEmpty;
    std::vector<std::wstring> vecLeft; // relative paths that remain ("" = the root)
};

void PrintTo(const SDeleteCase& c, std::ostream* os) {
    *os << c.pszName;
}

class DeleteTreeTest : public ::testing::TestWithParam<SDeleteCase> {};

TEST_P(DeleteTreeTest, DeletesWhatThePatternAndFlagsSay) {
    const SDeleteCase& dc = GetParam();
    CScratchFolder folder;
    const std::wstring strRoot = folder / L"work\\";
    MakeTree(strRoot);

    DeleteTree(folder / L"work", dc.pszPattern, dc.bRecurse, dc.bRemoveEmpty);

    // The iterator does not report the folder it starts from, so the root is entered by hand as
    // "". It would also throw on a missing folder, hence the check before the walk.
    std::set<std::wstring> setLeft;
    if (PathExists(strRoot)) {
        setLeft.insert(L"");
        for (auto& entry : std::filesystem::recursive_directory_iterator(strRoot))
            setLeft.insert(std::filesystem::relative(entry.path(), strRoot).wstring());
    }
    // Rows are written with forward slashes, while the walk gives backslashes; make_preferred
    // brings both to one form. Comparing whole sets catches a file deleted too many as well as one
    // left behind.
    std::set<std::wstring> setExpected;
    for (const std::wstring& strPath : dc.vecLeft)
        setExpected.insert(std::filesystem::path(strPath).make_preferred().wstring());
    EXPECT_EQ(setLeft, setExpected);
}

// "*.*" also takes "noext", which has no dot. With "*.log" both logs go at their own levels, while
// every folder still holds something and stays. In the last row each question mark stands for
// exactly one character: top.txt goes, but leaf.txt has four letters before the dot and stays.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DeleteTreeTest,
    ::testing::Values(
        SDeleteCase{"EverythingAndTheFolder", L"*.*", TRUE, TRUE, {}},
        SDeleteCase{"EmptiedFoldersStayWithoutRemoval", L"*.*", TRUE, FALSE, {L"", L"sub", L"sub/deeper"}},
        SDeleteCase{
            "TopLevelOnlyWithoutRecursion",
            L"*.*",
            FALSE,
            TRUE,
            {L"", L"sub", L"sub/inner.log", L"sub/deeper", L"sub/deeper/leaf.txt", L"sub/deeper/hidden.dat"}},
        SDeleteCase{"PatternChoosesFilesAtEveryLevel",
                    L"*.log",
                    TRUE,
                    TRUE,
                    {L"", L"top.txt", L"noext", L"sub", L"sub/deeper", L"sub/deeper/leaf.txt",
                     L"sub/deeper/hidden.dat"}},
        SDeleteCase{"QuestionMarkIsOneCharacter",
                    L"*\\???.txt",
                    TRUE,
                    TRUE,
                    {L"", L"readonly.log", L"noext", L"sub", L"sub/inner.log", L"sub/deeper",
                     L"sub/deeper/leaf.txt", L"sub/deeper/hidden.dat"}}),
    [](const ::testing::TestParamInfo<SDeleteCase>& info) { return std::string(info.param.pszName); });

TEST(DeleteTree, FilePathAndWildcardPathDeleteOnlyWhatTheyName) {
    CScratchFolder folder;
    MakeTree(folder.Path());

    // When the path names a file, only that file goes; the "*.*" pattern and the recursion flag do
    // not spread to its neighbours.
    DeleteTree(folder / L"top.txt", L"*.*", TRUE, TRUE);
    EXPECT_FALSE(PathExists(folder / L"top.txt"));
    EXPECT_TRUE(PathExists(folder / L"noext"));

    // A wildcard in the path takes the place of the pattern argument. If "*.*" still counted,
    // hidden.dat would be deleted as well.
    DeleteTree(folder / L"sub\\deeper\\*.txt", L"*.*", TRUE, TRUE);
    EXPECT_FALSE(PathExists(folder / L"sub\\deeper\\leaf.txt"));
    EXPECT_TRUE(PathExists(folder / L"sub\\deeper\\hidden.dat"));
    EXPECT_TRUE(PathExists(folder / L"sub\\inner.log"));
}

TEST(DeleteTree, MissingAndOverlongPathsAreHarmless) {
    CScratchFolder folder;
    WriteBytes(folder / L"keep.txt", "k");
    // The three calls are judged only by keep.txt: neither a missing folder, nor a path too long
    // to use, nor an empty path may turn into a deletion somewhere else.
    DeleteTree(folder / L"missing", L"*.*", TRUE, TRUE);
    DeleteTree(folder.Path() + std::wstring(400, L'x'), L"*.*", TRUE, TRUE);
    DeleteTree(L"", L"*.*", TRUE, TRUE);
    EXPECT_EQ(ReadBytes(folder / L"keep.txt"), "k");
}

TEST(DeleteTree, LinkedFolderIsNotFollowed) {
    CScratchFolder folder;
    WriteBytes(folder / L"outside\\precious.txt", "keep me");
    CreateDirectoryW((folder / L"work").c_str(), nullptr);
    CreateSymbolicLinkW((folder / L"work\\link").c_str(), (folder / L"outside").c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY);
    // Making a symbolic link can need a privilege the account lacks, so the link's attributes
    // decide whether the test can run; it is skipped where no link came about.
    const DWORD dwLink = GetFileAttributesW((folder / L"work\\link").c_str());
    if (dwLink == INVALID_FILE_ATTRIBUTES || !(dwLink & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "folder links cannot be made here";

    // A folder link also carries the directory attribute, so plain recursion would enter it and
    // empty "outside". The link itself must still be removed, or "work" would not be empty and
    // would stay.
    DeleteTree(folder / L"work", L"*.*", TRUE, TRUE);
    EXPECT_EQ(ReadBytes(folder / L"outside\\precious.txt"), "keep me");
    EXPECT_FALSE(PathExists(folder / L"work"));
}

// --- ToMultiByte ------------------------------------------------------------

struct SConvertCase {
    const char* pszName;
    const wchar_t* pszText;
    unsigned int nCodePage;
    std::string strExpected;
};

void PrintTo(const SConvertCase& c, std::ostream* os) {
    *os << c.pszName;
}

class ToMultiByteTest : public ::testing::TestWithParam<SConvertCase> {};

TEST_P(ToMultiByteTest, Converts) {
    const SConvertCase& cc = GetParam();
    const std::optional<std::string> out = ToMultiByte(cc.pszText, cc.nCodePage);
    // An empty result string and no result are different outcomes, and "EmptyStaysEmpty" needs the
    // first. The assertion also stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, cc.strExpected);
}

// Two expected strings are split before the "e" because a hex escape swallows every hex digit
// after it: "\x9fe" would be read as one number. The surrogate pair is two wide characters but
// must become a single four-byte sequence, not two of three bytes.
INSTANTIATE_TEST_SUITE_P(
    CodePages, ToMultiByteTest,
    ::testing::Values(SConvertCase{"EmptyStaysEmpty", L"", CP_ACP, std::string()},
                      SConvertCase{"AsciiInSystemCodePage", L"C:\\Tmp\\Editor v2.0.1.7.zip", CP_ACP,
                                   std::string("C:\\Tmp\\Editor v2.0.1.7.zip")},
                      SConvertCase{"Utf8TwoAndThreeBytes", L"Gr\u00fc\u00dfe \u20ac", CP_UTF8,
                                   std::string("Gr\xc3\xbc\xc3\x9f"
                                               "e \xe2\x82\xac")},
                      SConvertCase{"Utf8SurrogatePair", L"\U0001F600.txt", CP_UTF8,
                                   std::string("\xf0\x9f\x98\x80.txt")},
                      SConvertCase{"WesternCodePage", L"Gr\u00fc\u00dfe", 1252,
                                   std::string("Gr\xfc\xdf"
                                               "e")},
                      SConvertCase{"UnmappableGetsDefaultCharacter", L"a\u4e2db", 1252, std::string("a?b")}),
    [](const ::testing::TestParamInfo<SConvertCase>& info) { return std::string(info.param.pszName); });

TEST(ToMultiByte, SystemCodePageMatchesThePlatformConversion) {
    const wchar_t* pszText = L"Crash \u00e9t\u00e9 \u4e2d.dmp";
    char szPlatform[64] = {};
    // A length of -1 converts the terminator too, so szPlatform is a proper C string for the
    // comparison below.
    ASSERT_GT(WideCharToMultiByte(GetACP(), 0, pszText, -1, szPlatform, sizeof(szPlatform), nullptr, nullptr),
              0);
    // Leaving out the code page must give the same bytes as GetACP(), including whatever stands in
    // for characters the code page lacks.
    const std::optional<std::string> out = ToMultiByte(pszText);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, szPlatform);
}

TEST(ToMultiByte, InvalidCodePageGivesNothing) {
    EXPECT_FALSE(ToMultiByte(L"x", 54321).has_value());
}

// A path with an unpaired surrogate has no UTF-8 form; a replacement
// character would name another file.
TEST(ToMultiByte, Utf8RefusesUnpairedSurrogates) {
    // The four ways a surrogate can lack its partner: a high one before an ordinary character, a
    // low one alone, a high one at the end, and a pair in reverse order.
    const wchar_t* apszTexts[] = {L"a\xD800.zip", L"\xDC00", L"end\xD83D", L"\xDE00\xD83D"};
    for (const wchar_t* pszText : apszTexts)
        EXPECT_FALSE(ToMultiByte(pszText, CP_UTF8).has_value());
}

} // namespace
