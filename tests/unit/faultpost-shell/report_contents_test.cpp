/*
 * Builds the attachment list of a report in real folders and registry keys and checks what ends up
 * in it. AddRegistryExports writes the configured keys to text files in the temporary folder,
 * AddConfiguredFiles attaches files that exist, and each turns to its defaults only when its own
 * configured entries yield nothing. Both append to one list, so the order of the calls is the
 * order of the attachments. The tests write the configuration into the module folder before either
 * call, because it is read from there.
 */
#include "report/report_contents.h"

#include "../faultpost-testing/scratch.h"
#include "../faultpost-testing/test_key.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <string>
#include <vector>

using namespace fptest;

namespace {

// The key exported when no configured entry succeeds. DefaultKeyWhenNoEntryExports spells the same
// path out in its expected text, so the two must be changed together.
const wchar_t kDefaultKeyPath[] = L"Software\\Holmvik\\Brenvar";

// The attachment list as the dialog holds it, and the paths in it.
struct SList {
    CAttachmentList arr;
    // Keeps the list's order and any duplicates, since both are part of what the tests compare.
    std::vector<std::wstring> Paths() const {
        std::vector<std::wstring> vec;
        for (const auto& p : arr)
            vec.push_back(p->m_strPath);
        return vec;
    }
};

// A program folder, a temporary folder and a third folder for absolute paths.
class CReportFolders {
  public:
    // The scratch root is a member and so exists before this body runs; the three folders are made
    // directly below it.
    CReportFolders() {
        CreateDirectoryW(Module().c_str(), nullptr);
        CreateDirectoryW(Temp().c_str(), nullptr);
        CreateDirectoryW(Other().c_str(), nullptr);
    }
    // The trailing backslash belongs to the path: file names are appended to these results with
    // nothing between.
    std::wstring Module() const { return m_root / L"module\\"; }
    std::wstring Temp() const { return m_root / L"temp\\"; }
    std::wstring Other() const { return m_root / L"other\\"; }

    // {M}, {T} and {O} stand for the three folders.
    std::wstring Expand(std::wstring strText) const {
        const std::pair<const wchar_t*, std::wstring> aMarks[] = {
            {L"{M}", Module()}, {L"{T}", Temp()}, {L"{O}", Other()}};
        for (const auto& mark : aMarks) {
            // The search starts again from the front after each replacement, so a mark may occur
            // several times. The 3 is the length of a mark such as "{M}". The loop ends because a
            // replaced mark is gone and the folder paths do not bring in new ones.
            for (size_t n; (n = strText.find(mark.first)) != std::wstring::npos;)
                strText.replace(n, 3, mark.second);
        }
        return strText;
    }
    // The folder marks are expanded here, so the tables can name files before the scratch paths
    // are known. The text is written as UTF-8 without a byte-order mark; UnicodeConfiguration
    // below writes its own bytes.
    void WriteConfig(const std::wstring& strText) const {
        WriteBytes(Module() + L"Faultpost.ini", Utf8(Expand(strText)));
    }

  private:
    CScratchFolder m_root;
};

// Adding 1023 before the division rounds up: 700 bytes give 1, 2200 bytes give 3, and 0 stays 0.
// There is no digit grouping, so the result fits only sizes below 1000 KB.
std::string SizeText(size_t nBytes) {
    return std::to_string((nBytes + 1023) / 1024) + " KB";
}

// --- GetFileSizeText --------------------------------------------------------

// Digits of a size text, with whatever grouping the user's locale puts in.
std::string Digits(const std::wstring& strText) {
    std::string strDigits;
    for (wchar_t ch : strText) {
        if (ch >= L'0' && ch <= L'9')
            strDigits += static_cast<char>(ch);
    }
    return strDigits;
}

TEST(GetFileSizeText, KilobytesRoundedUp) {
    CScratchFolder folder;
    // The values sit on both sides of each kilobyte step: 1024 bytes are still 1 KB, and one more
    // byte makes 2. An empty file is 0 KB, not 1.
    const std::pair<size_t, const char*> aCases[] = {
        {0, "0 KB"},    {1, "1 KB"},          {1023, "1 KB"},           {1024, "1 KB"},
        {1025, "2 KB"}, {10 * 1024, "10 KB"}, {10 * 1024 + 1, "11 KB"},
    };
    for (const auto& c : aCases) {
        const std::wstring strPath = folder / (L"f" + std::to_wstring(c.first));
        WriteBytes(strPath, std::string(c.first, 'x'));
        std::wstring strText;
        ASSERT_TRUE(GetFileSizeText(strPath, strText)) << c.first;
        EXPECT_EQ(Utf8(strText), c.second) << c.first;
    }

    // One byte over a mebibyte is 1025 KB, the first size here with four digits. The locale may
    // write it as "1,025" or "1.025", so digits and unit are checked separately.
    const std::wstring strPath = folder / L"large";
    WriteBytes(strPath, std::string(1024 * 1024 + 1, 'x'));
    std::wstring strText;
    ASSERT_TRUE(GetFileSizeText(strPath, strText));
    EXPECT_EQ(Digits(strText), "1025");
    EXPECT_EQ(Utf8(strText.substr(strText.size() - 3)), " KB");
}

// The low 32 bits of 4 GiB + 1000 bytes would read as 1 KB.
TEST(GetFileSizeText, FileOfFourGibibytesAndMore) {
    CScratchFolder folder;
    const std::wstring strPath = folder / L"huge.dmp";
    {
        HANDLE hFile = CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
        DWORD dwReturned = 0;
        // As a sparse file it need not take up four gibibytes of disk. The result is ignored
        // because the size reported is the same either way.
        DeviceIoControl(hFile, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &dwReturned, nullptr);
        LARGE_INTEGER size;
        size.QuadPart = (4LL << 30) + 1000;
        // Moving the pointer past the end changes nothing yet; SetEndOfFile then fixes the length
        // there without writing any data.
        const bool bSized = SetFilePointerEx(hFile, size, nullptr, FILE_BEGIN) && SetEndOfFile(hFile);
        // Closed before the assertion, which would leave the test at once on failure. The handle
        // was also opened without sharing, so it must be gone before the size is asked for.
        CloseHandle(hFile);
        ASSERT_TRUE(bSized);
    }
    std::wstring strText;
    ASSERT_TRUE(GetFileSizeText(strPath, strText));
    // 4 GiB are 4194304 KB, and the remaining 1000 bytes round up to one more.
    EXPECT_EQ(Digits(strText), "4194305");
}

TEST(GetFileSizeText, MissingEntryLeavesTheTextAlone) {
    CScratchFolder folder;
    // A known text shows whether a failed call writes to its output; both failures must leave it
    // as it was.
    std::wstring strText = L"unchanged";
    EXPECT_FALSE(GetFileSizeText(folder / L"missing.txt", strText));
    EXPECT_FALSE(GetFileSizeText(L"", strText));
    EXPECT_EQ(strText, L"unchanged");
    // A folder is found like a file.
    const std::wstring strFolder = folder.Path().substr(0, folder.Path().size() - 1);
    EXPECT_TRUE(GetFileSizeText(strFolder, strText));
}

// --- AddConfiguredFiles ----------------------------------------------------

struct SFilesCase {
    const char* pszName;
    const wchar_t* pszConfig;           // null: no configuration file
    std::vector<std::wstring> vecFiles; // files made, with the folder marks
    // In list order. Files that were made but are not named here must stay out of the list.
    std::vector<std::wstring> vecExpected;
};

void PrintTo(const SFilesCase& c, std::ostream* os) {
    *os << c.pszName;
}

class AddConfiguredFilesTest : public ::testing::TestWithParam<SFilesCase> {};

TEST_P(AddConfiguredFilesTest, AttachesTheFilesFoundInEntryOrder) {
    const SFilesCase& fc = GetParam();
    CReportFolders folders;
    if (fc.pszConfig)
        folders.WriteConfig(fc.pszConfig);
    // Sizes differ from file to file so that a swapped size text shows.
    size_t nSize = 700;
    std::vector<std::pair<std::wstring, size_t>> vecMade;
    for (const std::wstring& strFile : fc.vecFiles) {
        WriteBytes(folders.Expand(strFile), std::string(nSize, 'd'));
        vecMade.emplace_back(folders.Expand(strFile), nSize);
        // The steps give 700, 2200 and 3700 bytes, shown as 1, 3 and 4 KB, so no two files of a
        // row share a size text.
        nSize += 1500;
    }

    SList list;
    AddConfiguredFiles(list.arr, folders.Module(), folders.Temp());

    std::vector<std::wstring> vecExpected;
    for (const std::wstring& strFile : fc.vecExpected)
        vecExpected.push_back(folders.Expand(strFile));
    ASSERT_EQ(list.Paths(), vecExpected);
    for (const auto& p : list.arr) {
        EXPECT_TRUE(p->m_bInclude);
        EXPECT_TRUE(p->m_bDeleteWhenDone);
        // Sizes are looked up by path and not by position, because the list may be in another
        // order than the files were made, and one file can appear in it twice.
        for (const auto& made : vecMade) {
            if (made.first == p->m_strPath) {
                EXPECT_EQ(Utf8(p->m_strSize), SizeText(made.second)) << Utf8(p->m_strPath);
            }
        }
    }
}

// Reading goes from File001 upwards and ends at the first missing number, so File003 is not
// reached when File002 is absent. An entry holding only a comment still counts as present and
// reading goes on. One configured file that exists is enough to keep the defaults out; if none
// does, the two default files are looked for in the module folder only, CrashLog.txt before
// Crash.dmp.
INSTANTIATE_TEST_SUITE_P(
    Configurations, AddConfiguredFilesTest,
    ::testing::Values(SFilesCase{"NoConfigurationTakesTheDefaults",
                                 nullptr,
                                 {L"{M}Crash.dmp", L"{M}CrashLog.txt", L"{T}CrashLog.txt"},
                                 {L"{M}CrashLog.txt", L"{M}Crash.dmp"}},
                      SFilesCase{"MissingDefaultIsSkipped", nullptr, {L"{M}Crash.dmp"}, {L"{M}Crash.dmp"}},
                      SFilesCase{"NothingAtAll", nullptr, {}, {}},
                      SFilesCase{"NumberingStopsAtAGap",
                                 L"[FilesToAdd]\nFile001={O}a.txt\nFile003={O}c.txt\n",
                                 {L"{O}a.txt", L"{O}c.txt"},
                                 {L"{O}a.txt"}},
                      SFilesCase{"EntryOfJustACommentIsSkipped",
                                 L"[FilesToAdd]\nFile001={O}a.txt\nFile002=,only a note\nFile003={O}c.txt\n",
                                 {L"{O}a.txt", L"{O}c.txt"},
                                 {L"{O}a.txt", L"{O}c.txt"}},
                      SFilesCase{"BareNameIsInTheTemporaryFolder",
                                 L"[FilesToAdd]\nFile001=crash.log\n",
                                 {L"{M}crash.log", L"{T}crash.log"},
                                 {L"{T}crash.log"}},
                      SFilesCase{"TextAfterACommaIsIgnored",
                                 L"[FilesToAdd]\nFile001={O}run.log,any text, more\n",
                                 {L"{O}run.log"},
                                 {L"{O}run.log"}},
                      SFilesCase{"ConfiguredFileKeepsTheDefaultsOut",
                                 L"[FilesToAdd]\nFile001={O}a.txt\nFile002={O}gone.txt\n",
                                 {L"{O}a.txt", L"{M}CrashLog.txt"},
                                 {L"{O}a.txt"}},
                      SFilesCase{"AllConfiguredMissingTakesTheDefaults",
                                 L"[FilesToAdd]\nFile001={O}gone.txt\nFile002=gone.log\n",
                                 {L"{M}CrashLog.txt", L"{M}Crash.dmp"},
                                 {L"{M}CrashLog.txt", L"{M}Crash.dmp"}},
                      SFilesCase{"SameFileTwice",
                                 L"[FilesToAdd]\nFile001={O}a.txt\nFile002={O}a.txt\n",
                                 {L"{O}a.txt"},
                                 {L"{O}a.txt", L"{O}a.txt"}},
                      SFilesCase{"EmptySectionTakesTheDefaults",
                                 L"[FilesToAdd]\n[Other]\nFile001={O}a.txt\n",
                                 {L"{O}a.txt", L"{M}Crash.dmp"},
                                 {L"{M}Crash.dmp"}},
                      SFilesCase{"SectionAndKeyNamesIgnoreCase",
                                 L"[filestoadd]\nFILE001 = {O}a.txt \n",
                                 {L"{O}a.txt"},
                                 {L"{O}a.txt"}},
                      SFilesCase{"QuotesAroundAValueAreDropped",
                                 L"[FilesToAdd]\nFile001=\"{O}q.txt\"\n",
                                 {L"{O}q.txt"},
                                 {L"{O}q.txt"}}),
    [](const ::testing::TestParamInfo<SFilesCase>& info) { return std::string(info.param.pszName); });

// Only the first 259 characters of a value are read, before the comma split.
TEST(AddConfiguredFiles, LongValueIsCutBeforeTheComma) {
    CReportFolders folders;
    std::wstring strPath = folders.Other();
    // Fills the path to exactly 259 characters, the 4 being the length of ".log". The "x" in the
    // configuration is then character 260 and falls away with the note behind it. Splitting at the
    // comma first would keep the "x" and name the other file.
    strPath += std::wstring(MAX_PATH - 1 - strPath.size() - 4, L'n') + L".log";
    ASSERT_EQ(strPath.size(), static_cast<size_t>(MAX_PATH - 1));
    WriteBytes(strPath, "long");
    WriteBytes(strPath + L"x", "longer");
    folders.WriteConfig(L"[FilesToAdd]\nFile001=" + strPath + L"x,note\n");

    SList list;
    AddConfiguredFiles(list.arr, folders.Module(), folders.Temp());
    EXPECT_EQ(list.Paths(), std::vector<std::wstring>{strPath});
}

// A configuration in UTF-16 with a byte-order mark can name any file.
TEST(AddConfiguredFiles, UnicodeConfiguration) {
    CReportFolders folders;
    const std::wstring strFile = folders.Other() + L"Gr\u00fc\u00dfe \u4e2d.log";
    WriteBytes(strFile, "x");
    // The byte-order mark comes first, and the loop writes each character low byte first, so the
    // file begins with FF FE, the mark of little-endian UTF-16.
    const std::wstring strText = L"\ufeff[FilesToAdd]\r\nFile001=" + strFile + L"\r\n";
    std::string strBytes;
    for (wchar_t ch : strText) {
        strBytes += static_cast<char>(ch & 0xff);
        strBytes += static_cast<char>(ch >> 8);
    }
    WriteBytes(folders.Module() + L"Faultpost.ini", strBytes);

    SList list;
    AddConfiguredFiles(list.arr, folders.Module(), folders.Temp());
    EXPECT_EQ(list.Paths(), std::vector<std::wstring>{strFile});
}

// --- AddRegistryExports -----------------------------------------------------

std::u16string FileText(const std::wstring& strPath) {
    const std::string strBytes = ReadBytes(strPath);
    std::u16string strText;
    // Joins two bytes, low one first. The casts to uint8_t matter: a plain char above 0x7F can be
    // negative, and its sign bits would overwrite the high byte. The bound is i + 1, so a leftover
    // odd byte is not read as half a character, and an empty file gives an empty text.
    for (size_t i = 0; i + 1 < strBytes.size(); i += 2)
        strText += static_cast<char16_t>(static_cast<uint8_t>(strBytes[i]) |
                                         (static_cast<uint8_t>(strBytes[i + 1]) << 8));
    return strText;
}

// A wchar_t is one UTF-16 unit on Windows, so copying one by one loses nothing.
std::u16string U16(const std::wstring& strText) {
    return std::u16string(strText.begin(), strText.end());
}

// The root is spelled out in full however the entry abbreviated it, and a blank line closes the
// key even if it has no values. No byte-order mark is expected, since the comparison covers the
// file from its first character.
std::u16string ExportText(const std::wstring& strKeyPath, const std::u16string& strValueLines) {
    return u"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + U16(strKeyPath) + u"]\r\n" + strValueLines + u"\r\n";
}

void ExpectExport(const CAttachment* p, const std::wstring& strFile, const std::wstring& strKeyPath,
                  const std::u16string& strValueLines) {
    // Stops only this helper, not the calling test, but that is enough to keep the lines below
    // from using a null pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_strPath, strFile);
    EXPECT_TRUE(p->m_bInclude);
    EXPECT_TRUE(p->m_bDeleteWhenDone);
    const std::u16string strExpected = ExportText(strKeyPath, strValueLines);
    EXPECT_TRUE(FileText(strFile) == strExpected) << Utf8(strFile);
    // The file holds two bytes for each character, so the length is doubled before it is turned
    // into kilobytes.
    EXPECT_EQ(Utf8(p->m_strSize), SizeText(strExpected.size() * 2));
}

TEST(AddRegistryExports, ConfiguredKeysInEntryOrder) {
    CTestKey first, second;
    // The data are raw bytes: '1' and a terminator in UTF-16 here, and the number 2 with its
    // lowest byte first for the DWORD.
    first.Set(L"", L"a", REG_SZ, {'1', 0, 0, 0});
    second.Set(L"", L"b", REG_DWORD, {2, 0, 0, 0});
    CReportFolders folders;
    // An older export of the same name is replaced.
    WriteBytes(folders.Temp() + L"Registry002.txt", std::string(10000, 'o'));
    // Both spellings of the root are accepted, and text after the comma is dropped. There is no
    // Registry003, so reading ends there and the fourth entry is never exported, though its key
    // exists.
    folders.WriteConfig(L"[RegistryToAdd]\nRegistry001=HKCU\\" + first.Path() +
                        L",the first one\nRegistry002=HKEY_CURRENT_USER\\" + second.Path() +
                        L"\nRegistry004=HKCU\\" + first.Path() + L"\n");

    SList list;
    AddRegistryExports(list.arr, folders.Module(), folders.Temp());
    // Checked with an assertion because the next lines index into the list.
    ASSERT_EQ(list.arr.size(), 2u);
    ExpectExport(list.arr[0], folders.Temp() + L"Registry001.txt", first.Path(), u"\"a\"=\"1\"\r\n");
    ExpectExport(list.arr[1], folders.Temp() + L"Registry002.txt", second.Path(),
                 u"\"b\"=dword:00000002\r\n");
    EXPECT_FALSE(PathExists(folders.Temp() + L"Registry004.txt"));
    EXPECT_FALSE(PathExists(folders.Temp() + L"Registry.txt"));
}

// The tests below rely on the default key; ctest runs them one at a time.
TEST(AddRegistryExports, FileNumberIsTheEntrysAndTheDefaultStaysOut) {
    // With the default key present, its absence from the list can only come from the fourth entry
    // having succeeded.
    CTestKey defaultKey(HKEY_CURRENT_USER, kDefaultKeyPath);
    CTestKey good;
    CReportFolders folders;
    // Three entries fail in different ways: a missing key, a note without a key, and a root in
    // lower case, which is not accepted. None of them ends the reading. The fourth keeps its own
    // number, so the file is Registry004.txt although it is the only export.
    folders.WriteConfig(L"[RegistryToAdd]\nRegistry001=HKCU\\" + good.Path() +
                        L"\\Missing\nRegistry002=,note\nRegistry003=hkcu\\" + good.Path() +
                        L"\nRegistry004=HKCU\\" + good.Path() + L"\n");

    SList list;
    AddRegistryExports(list.arr, folders.Module(), folders.Temp());
    ASSERT_EQ(list.arr.size(), 1u);
    // The key has no values, so the expected text is just the header and the closing blank line.
    ExpectExport(list.arr[0], folders.Temp() + L"Registry004.txt", good.Path(), u"");
    for (const wchar_t* pszName :
         {L"Registry001.txt", L"Registry002.txt", L"Registry003.txt", L"Registry.txt"})
        EXPECT_FALSE(PathExists(folders.Temp() + pszName)) << Utf8(pszName);
}

TEST(AddRegistryExports, DefaultKeyWhenNoEntryExports) {
    CTestKey defaultKey(HKEY_CURRENT_USER, kDefaultKeyPath);
    // Every configuration below needs the default key, so there is no point in going on without
    // it.
    ASSERT_TRUE(defaultKey.Made());
    // A missing configuration, entries that all fail (a missing key and an unknown root) and a
    // section without entries must lead to the same single file, named without a number.
    const std::pair<const char*, const wchar_t*> aConfigs[] = {
        {"no configuration", nullptr},
        {"every entry fails",
         L"[RegistryToAdd]\nRegistry001=HKCU\\Software\\FaultpostTest\\Missing\nRegistry002=NOPE\\x\n"},
        {"empty section", L"[RegistryToAdd]\n"},
    };
    // New folders for each configuration, so a Registry.txt from an earlier round cannot make a
    // later one pass.
    for (const auto& config : aConfigs) {
        CReportFolders folders;
        if (config.second)
            folders.WriteConfig(config.second);
        SList list;
        AddRegistryExports(list.arr, folders.Module(), folders.Temp());
        ASSERT_EQ(list.arr.size(), 1u) << config.first;
        EXPECT_EQ(list.arr[0]->m_strPath, folders.Temp() + L"Registry.txt") << config.first;
        EXPECT_TRUE(list.arr[0]->m_bDeleteWhenDone);
        // Only the head is compared, which leaves the test independent of the values the key
        // holds.
        const std::u16string strHead = u"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Holmvik\\Brenvar]\r\n";
        EXPECT_EQ(FileText(list.arr[0]->m_strPath).substr(0, strHead.size()), strHead) << config.first;
    }
}

TEST(AddRegistryExports, NothingWhenTheDefaultKeyIsMissingToo) {
    HKEY hKey = nullptr;
    // The case can be tried only where the default key is absent. If it opens, the handle is
    // closed before the skip, because GTEST_SKIP returns from the test at once.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDefaultKeyPath, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
        RegCloseKey(hKey);
        GTEST_SKIP() << "the default key exists in this registry";
    }
    CReportFolders folders;
    SList list;
    AddRegistryExports(list.arr, folders.Module(), folders.Temp());
    EXPECT_TRUE(list.arr.empty());
    EXPECT_FALSE(PathExists(folders.Temp() + L"Registry.txt"));
}

// Sets the current folder for one test and puts the old one back.
class CCurrentFolder {
  public:
    // The old folder has to be read before the new one is set, or the destructor would have
    // nothing to return to. The setting belongs to the whole process, so it would otherwise carry
    // over into later tests.
    explicit CCurrentFolder(const std::wstring& strFolder) {
        wchar_t szOld[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, szOld);
        m_strOld = szOld;
        SetCurrentDirectoryW(strFolder.c_str());
    }
    ~CCurrentFolder() { SetCurrentDirectoryW(m_strOld.c_str()); }

  private:
    std::wstring m_strOld;
};

// Without a temporary folder a bare name would mean the current folder: the
// exports and bare configured names are left out, full paths still count.
TEST(ReportContents, WithoutATempFolderNothingTempRelativeIsGathered) {
    CTestKey key;
    key.Set(L"", L"a", REG_SZ, {'1', 0, 0, 0});
    CReportFolders folders;
    // Declared after the folders, so it is destroyed before them: Windows does not let a folder be
    // removed while it is a process's current folder.
    CCurrentFolder current(folders.Other());
    folders.WriteConfig(L"[RegistryToAdd]\nRegistry001=HKCU\\" + key.Path() +
                        L"\n[FilesToAdd]\nFile001=bare.log\nFile002={O}full.log\n");
    // These files lie where bare names would lead if the empty folder were simply put in front.
    // The exports would overwrite the first two, and bare.log would be found and attached; only
    // full.log may appear in the list.
    WriteBytes(folders.Other() + L"Registry001.txt", "sentinel export");
    WriteBytes(folders.Other() + L"Registry.txt", "sentinel default export");
    WriteBytes(folders.Other() + L"bare.log", "sentinel bare name");
    WriteBytes(folders.Other() + L"full.log", "named in full");

    SList list;
    AddRegistryExports(list.arr, folders.Module(), L"");
    AddConfiguredFiles(list.arr, folders.Module(), L"");
    EXPECT_EQ(list.Paths(), (std::vector<std::wstring>{folders.Other() + L"full.log"}));
    // Unchanged content shows that neither the configured export nor the default one was written
    // into the current folder.
    EXPECT_EQ(ReadBytes(folders.Other() + L"Registry001.txt"), "sentinel export");
    EXPECT_EQ(ReadBytes(folders.Other() + L"Registry.txt"), "sentinel default export");
}

// Both operations as the dialog runs them, registry first.
TEST(ReportContents, RegistryExportBeforeTheDefaultFiles) {
    CTestKey defaultKey(HKEY_CURRENT_USER, kDefaultKeyPath);
    ASSERT_TRUE(defaultKey.Made());
    CReportFolders folders;
    WriteBytes(folders.Module() + L"CrashLog.txt", "log");
    WriteBytes(folders.Module() + L"Crash.dmp", "dump");

    // There is no configuration file, so both calls use their defaults. They decide separately:
    // the registry export already in the list does not keep the default files out, and it stays
    // ahead of them.
    SList list;
    AddRegistryExports(list.arr, folders.Module(), folders.Temp());
    AddConfiguredFiles(list.arr, folders.Module(), folders.Temp());
    EXPECT_EQ(list.Paths(),
              (std::vector<std::wstring>{folders.Temp() + L"Registry.txt", folders.Module() + L"CrashLog.txt",
                                         folders.Module() + L"Crash.dmp"}));
    for (const auto& p : list.arr)
        EXPECT_TRUE(p->m_bInclude && p->m_bDeleteWhenDone) << Utf8(p->m_strPath);
}

} // namespace
