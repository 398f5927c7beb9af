/*
 * Checks how repeated file names are numbered for a shared folder. Take hands back the first use
 * of a name unchanged and puts a counter before the extension on later uses; an optional predicate
 * lets the caller reject names already in use, and Clear resets the counters. The results depend
 * on the order of calls, so each sequence runs against one fresh object.
 */
#include "report/staged_names.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <set>
#include <vector>

namespace {

// Cuts each wide character down to one byte, which is enough for the ASCII names shown in failure
// messages.
std::string Narrow(const std::wstring& strText) {
    return std::string(strText.begin(), strText.end());
}

struct SNamingCase {
    const char* pszName;
    std::vector<std::wstring> vecFiles;
    std::vector<std::wstring> vecStaged;
};

void PrintTo(const SNamingCase& c, std::ostream* os) {
    *os << c.pszName;
}

class StagedNamesTest : public ::testing::TestWithParam<SNamingCase> {};

TEST_P(StagedNamesTest, NumbersRepeatedNamesPerExactName) {
    CStagedNames names;
    std::vector<std::wstring> vecStaged;
    for (const std::wstring& strFile : GetParam().vecFiles)
        vecStaged.push_back(names.Take(strFile));
    EXPECT_EQ(vecStaged, GetParam().vecStaged);
}

// The number goes before the last dot, so "a.b.txt" becomes "a.b(1).txt". In ".profile" that dot
// is the first character, and the number leads the name.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StagedNamesTest,
    ::testing::Values(
        SNamingCase{"ThreeOfOneName",
                    {L"CrashLog.txt", L"CrashLog.txt", L"CrashLog.txt"},
                    {L"CrashLog.txt", L"CrashLog(1).txt", L"CrashLog(2).txt"}},
        SNamingCase{"ExtensionIsAfterTheLastDot", {L"a.b.txt", L"a.b.txt"}, {L"a.b.txt", L"a.b(1).txt"}},
        SNamingCase{
            "NoExtension", {L"README", L"README", L"README"}, {L"README", L"README(1)", L"README(2)"}},
        SNamingCase{"LetterCaseMakesANewName",
                    {L"Log.txt", L"log.txt", L"Log.txt"},
                    {L"Log.txt", L"log.txt", L"Log(1).txt"}},
        SNamingCase{"CountersAreKeptPerName",
                    {L"a.txt", L"b.txt", L"a.txt", L"b.txt", L"a.txt"},
                    {L"a.txt", L"b.txt", L"a(1).txt", L"b(1).txt", L"a(2).txt"}},
        SNamingCase{"DotFile", {L".profile", L".profile"}, {L".profile", L"(1).profile"}}),
    [](const ::testing::TestParamInfo<SNamingCase>& info) { return std::string(info.param.pszName); });

// The work folder ignores letter case and already holds what was staged.
struct SFolder {
    std::set<std::wstring> setNames;
    // The parameter is a copy, so folding leaves the caller's spelling intact.
    static std::wstring Fold(std::wstring strName) {
        for (wchar_t& ch : strName)
            ch = static_cast<wchar_t>(std::towupper(ch));
        return strName;
    }
    // The predicate compares folded names, and the chosen name is recorded right after Take, so
    // the next call sees it as occupied. Without that step "log.txt" could be staged beside
    // "Log.txt".
    std::wstring Stage(CStagedNames& names, const std::wstring& strFile) {
        const std::wstring strName =
            names.Take(strFile, [this](const std::wstring& s) { return setNames.count(Fold(s)) > 0; });
        setNames.insert(Fold(strName));
        return strName;
    }
};

// The counter alone is not enough here. In the third row the second "a.txt" finds "a(1).txt"
// occupied and moves to 2, and the next one goes on to 3. In the second row "a(1).txt" is itself
// requested after being handed out, and gets a number of its own.
TEST(StagedNames, NameTakenInTheFolderMovesToTheNextFreeNumber) {
    const std::vector<std::pair<std::vector<std::wstring>, std::vector<std::wstring>>> aCases = {
        {{L"Log.txt", L"log.txt"}, {L"Log.txt", L"log(1).txt"}},
        {{L"a.txt", L"a.txt", L"a(1).txt"}, {L"a.txt", L"a(1).txt", L"a(1)(1).txt"}},
        {{L"a(1).txt", L"a.txt", L"a.txt", L"a.txt"}, {L"a(1).txt", L"a.txt", L"a(2).txt", L"a(3).txt"}},
    };
    for (const auto& c : aCases) {
        CStagedNames names;
        SFolder folder;
        std::vector<std::wstring> vecStaged;
        for (const std::wstring& strFile : c.first)
            vecStaged.push_back(folder.Stage(names, strFile));
        EXPECT_EQ(vecStaged, c.second) << Narrow(c.first.back());
    }
}

TEST(StagedNames, GivesUpWhenEveryNameIsTaken) {
    CStagedNames names;
    // The search has to end even if the predicate never accepts a name; an empty string tells the
    // caller that none was found.
    EXPECT_EQ(names.Take(L"x.txt", [](const std::wstring&) { return true; }), L"");
}

TEST(StagedNames, ClearStartsTheCountersAgain) {
    CStagedNames names;
    names.Take(L"a.txt");
    names.Clear();
    EXPECT_EQ(names.Take(L"a.txt"), L"a.txt");
}

} // namespace
