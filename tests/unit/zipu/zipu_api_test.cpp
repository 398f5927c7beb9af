// The PZ_ functions of ZIPu.dll on real folders: what gets packed under each
// setting, names beyond the code page, and failures that must leave nothing.
#include "test_support.h"
#include "zip_reader.h"

#include "zipu/zipu.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

namespace {

// The defaults pack a whole tree with folder entries and relative paths at level 9, so a test sets
// just the field it is about.
struct CSettings {
    int nLevel = 9;
    int bRecurse = 1;
    int bFolderEntries = 1;
    int bStorePaths = 1;
    std::vector<std::string> arrSpecs = {"*"};
    int nThreads = 0;
    int nChunk = 0;
};

// The PZ_ settings are held by the library between calls, so all of them are set on every run and
// no earlier test's switches leak in. The UTF-8 strings are locals, which keeps the passed
// pointers valid until PZ_Add has returned.
int PackWith(const std::wstring& strZip, const std::wstring& strSource, const CSettings& s = CSettings()) {
    const std::string strZip8 = ToUtf8(strZip), strSource8 = ToUtf8(strSource);
    PZ_SetZipFileName(strZip8.c_str());
    PZ_SetCompressionLevel(s.nLevel);
    PZ_SetRecurseSubDirectories(s.bRecurse);
    PZ_SetIncludeDirectoryEntries(s.bFolderEntries);
    PZ_SetStorePaths(s.bStorePaths);
    // Specifications add up: one call for each, and a file matching one of them is packed.
    for (const std::string& strSpec : s.arrSpecs)
        PZ_AddFilesToProcess(strSpec.c_str());
    PZ_SetSourceDirectory(strSource8.c_str());
    PZ_SetThreadCount(s.nThreads);
    PZ_SetChunkSize(s.nChunk);
    return PZ_Add();
}

// Reads the archive and extracts every entry; names in archive order.
std::vector<std::string> ReadNames(const std::wstring& strZip, CReadArchive* pArchive = nullptr,
                                   std::vector<std::vector<uint8_t>>* pContents = nullptr) {
    // The checks here are EXPECT ones, since ASSERT needs a function returning void. After a
    // failed parse the loop still runs over the entries read so far.
    std::vector<uint8_t> arrBytes;
    EXPECT_TRUE(ReadWholeFile(strZip, arrBytes));
    CReadArchive archive;
    std::string strError;
    EXPECT_TRUE(ReadArchive(arrBytes, archive, strError)) << strError;
    for (const CReadEntry& e : archive.m_arrEntries) {
        std::vector<uint8_t> arrData;
        // Extraction happens even when no contents are asked for, so a test that compares names
        // also checks each entry's size and CRC.
        EXPECT_TRUE(ExtractEntry(arrBytes, e, arrData, strError)) << e.m_strName << ": " << strError;
        if (pContents)
            pContents->push_back(arrData);
    }
    if (pArchive)
        *pArchive = archive;
    return EntryNames(archive);
}

// A small tree: three files at the top, a subfolder with a file and an empty folder inside.
class ZipuApi : public testing::Test {
  protected:
    // A failed ASSERT in SetUp keeps the test body from running on a half-built tree.
    void SetUp() override {
        ASSERT_FALSE(m_source.Path().empty());
        ASSERT_FALSE(m_out.Path().empty());
        ASSERT_TRUE(WriteText(m_source / L"CrashLog.txt", "log line\r\n"));
        ASSERT_TRUE(WriteBytes(m_source / L"Crash.dmp", RandomBytes(70000, 9)));
        ASSERT_TRUE(WriteText(m_source / L"Registry.txt", std::string(5000, 'r')));
        ASSERT_TRUE(MakeFolder(m_source / L"sub"));
        ASSERT_TRUE(WriteText(m_source / L"sub\\inner.log", "inner"));
        ASSERT_TRUE(MakeFolder(m_source / L"sub\\empty"));
    }

    // Source and output are separate folders, so archives written to m_out are not among the files
    // being packed and an empty m_out proves that nothing was left behind.
    CTempFolder m_source{L"src"};
    CTempFolder m_out{L"out"};
};

} // namespace

TEST_F(ZipuApi, ThreeFilesGiveThreeRootEntriesAndNoFolderEntry) {
    CTempFolder flat(L"flat");
    ASSERT_TRUE(WriteText(flat / L"CrashLog.txt", "one"));
    ASSERT_TRUE(WriteText(flat / L"CrashLog(1).txt", "two"));
    ASSERT_TRUE(WriteText(flat / L"a.b.c.txt", "three"));
    // Spaces and several dots in the archive's name must not be mistaken for an extension
    // boundary.
    const std::wstring strZip = m_out / L"Host v1.2.3.4.zip";
    ASSERT_EQ(PackWith(strZip, flat.Path()), PZ_OK);
    std::vector<std::vector<uint8_t>> arrContents;
    // Names are ordered without regard to case: "a.b.c.txt" comes before "CrashLog", where plain
    // byte order would put the capital first. "(" sorts before ".", so the numbered log precedes
    // the plain one.
    EXPECT_EQ(ReadNames(strZip, nullptr, &arrContents),
              (std::vector<std::string>{"a.b.c.txt", "CrashLog(1).txt", "CrashLog.txt"}));
    ASSERT_EQ(arrContents.size(), 3u);
    EXPECT_EQ(std::string(arrContents[0].begin(), arrContents[0].end()), "three");
    EXPECT_EQ(std::string(arrContents[1].begin(), arrContents[1].end()), "two");
}

TEST_F(ZipuApi, SwitchesDecideWhatIsPackedAndHowItIsNamed) {
    struct Case {
        const char* name;
        int bRecurse, bFolderEntries, bStorePaths;
        std::vector<std::string> arrExpected;
    };
    // A folder's own files come before its subfolders, so "sub/inner.log" precedes "sub/empty/".
    // Without stored paths the folder entries disappear although their switch is on, and without
    // recursion "sub/" is not listed either.
    const Case cases[] = {
        {"all on",
         1,
         1,
         1,
         {"Crash.dmp", "CrashLog.txt", "Registry.txt", "sub/", "sub/inner.log", "sub/empty/"}},
        {"no folder entries", 1, 0, 1, {"Crash.dmp", "CrashLog.txt", "Registry.txt", "sub/inner.log"}},
        {"no paths", 1, 1, 0, {"Crash.dmp", "CrashLog.txt", "Registry.txt", "inner.log"}},
        {"no recursion", 0, 1, 1, {"Crash.dmp", "CrashLog.txt", "Registry.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettings s;
        s.bRecurse = c.bRecurse;
        s.bFolderEntries = c.bFolderEntries;
        s.bStorePaths = c.bStorePaths;
        // The index of the case makes the name unique, from switches0.zip to switches3.zip.
        const std::wstring strZip = m_out / (L"switches" + std::to_wstring(&c - cases) + L".zip");
        ASSERT_EQ(PackWith(strZip, m_source.Path(), s), PZ_OK);
        EXPECT_EQ(ReadNames(strZip), c.arrExpected);
    }
}

// The two extra files tell "?" apart from "*": "a?c.log" needs exactly one character in the
// middle, so it takes abc.log but not ac.log.
TEST_F(ZipuApi, FileSpecificationsSelectFiles) {
    ASSERT_TRUE(WriteText(m_source / L"abc.log", "x"));
    ASSERT_TRUE(WriteText(m_source / L"ac.log", "x"));
    struct Case {
        std::vector<std::string> arrSpecs;
        std::vector<std::string> arrExpected;
    };
    const Case cases[] = {
        {{"*.txt"}, {"CrashLog.txt", "Registry.txt"}},
        {{"*.TXT"}, {"CrashLog.txt", "Registry.txt"}},
        {{"a?c.log"}, {"abc.log"}},
        {{"*.dmp", "*.log"}, {"abc.log", "ac.log", "Crash.dmp", "sub/inner.log"}},
        {{"sub/*.log"}, {"sub/inner.log"}},
        {{"*.*"}, {"abc.log", "ac.log", "Crash.dmp", "CrashLog.txt", "Registry.txt", "sub/inner.log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrSpecs.front());
        CSettings s;
        // The expected lists name files alone, so folder entries are switched off.
        s.bFolderEntries = 0;
        s.arrSpecs = c.arrSpecs;
        // The cases share one archive name, so a run must replace the previous archive instead of
        // adding to it.
        const std::wstring strZip = m_out / L"specs.zip";
        ASSERT_EQ(PackWith(strZip, m_source.Path(), s), PZ_OK);
        EXPECT_EQ(ReadNames(strZip), c.arrExpected);
    }
}

// The library keeps its settings between calls; files of the first run must not turn up in the
// second archive.
TEST_F(ZipuApi, SecondPackingHoldsOnlyThatRunsFiles) {
    CTempFolder first(L"first"), second(L"second");
    ASSERT_TRUE(WriteText(first / L"one.txt", "1"));
    ASSERT_TRUE(WriteText(second / L"two.txt", "2"));
    CSettings s;
    s.arrSpecs = {"*.txt"};
    ASSERT_EQ(PackWith(m_out / L"first.zip", first.Path(), s), PZ_OK);
    ASSERT_EQ(PackWith(m_out / L"second.zip", second.Path(), s), PZ_OK);
    EXPECT_EQ(ReadNames(m_out / L"first.zip"), std::vector<std::string>{"one.txt"});
    EXPECT_EQ(ReadNames(m_out / L"second.zip"), std::vector<std::string>{"two.txt"});

    // The specifications served the last run: a run without new ones packs nothing.
    PZ_SetZipFileName(ToUtf8(m_out / L"third.zip").c_str());
    // The refusal comes before the archive is created, which the missing file confirms.
    EXPECT_EQ(PZ_Add(), PZ_ERR_SETTINGS);
    EXPECT_FALSE(PathExists(m_out / L"third.zip"));
}

// The names mix Greek with Cyrillic and Japanese with Greek, so no single-byte code page can hold
// them and a detour through one would lose characters.
TEST_F(ZipuApi, NamesOutsideTheCodePageArePackedAsFlaggedUtf8) {
    const std::wstring strFolderName =
        L"\u03a6\u03ac\u03ba\u03b5\u03bb\u03bf\u0441\u043f\u0440\u0430\u0432\u043a\u0430";
    const std::wstring strFileName = L"\u65e5\u672c\u8a9e \u03a3\u03cd\u03bd\u03bf\u03c8\u03b7.txt";
    const std::wstring strFolder = m_source / strFolderName;
    ASSERT_TRUE(MakeFolder(strFolder));
    ASSERT_TRUE(WriteText(strFolder + L"\\" + strFileName, "unicode"));
    ASSERT_TRUE(MakeFolder(strFolder + L"\\\u00fcber"));
    // The ".." leads back out of the folder, so the archive lands beside it and is not part of
    // what is packed.
    const std::wstring strZip = strFolder + L"\\..\\" + strFolderName + L".zip";

    ASSERT_EQ(PackWith(strZip, strFolder), PZ_OK);
    CReadArchive archive;
    // The literal is split after \xbc because "b" and "e" are hex digits and would be read as part
    // of the escape. The empty subfolder is listed with its trailing slash.
    EXPECT_EQ(ReadNames(strZip, &archive), (std::vector<std::string>{ToUtf8(strFileName), "\xc3\xbc"
                                                                                          "ber/"}));
    for (const CReadEntry& e : archive.m_arrEntries)
        EXPECT_EQ(e.m_nFlags & 0x0800, 0x0800) << e.m_strName;
}

TEST_F(ZipuApi, MissingOrBadSettingsFailAndWriteNothing) {
    const std::string strZip = ToUtf8(m_out / L"never.zip"), strSource = ToUtf8(m_source.Path());
    // A std::string cannot hold a null pointer, so this text stands for one and is turned into
    // nullptr at the calls below.
    const std::string strNull = "<null>";
    struct Case {
        const char* name;
        std::string strZip;
        std::string strSource;
        int nExpected;
    };
    // In the path that is not UTF-8, 0xC4 opens a two-byte sequence but "r" cannot continue it.
    // The codes tell three stages apart: unusable settings, a source that is not an existing
    // folder, and an archive that cannot be created.
    const Case cases[] = {
        {"null archive path", strNull, strSource, PZ_ERR_SETTINGS},
        {"empty archive path", "", strSource, PZ_ERR_SETTINGS},
        {"null source folder", strZip, strNull, PZ_ERR_SETTINGS},
        {"empty source folder", strZip, "", PZ_ERR_SETTINGS},
        {"archive path not UTF-8", ToUtf8(m_out.Path()) + "\\\xc4rger.zip", strSource, PZ_ERR_SETTINGS},
        {"missing source folder", strZip, strSource + "\\missing", PZ_ERR_SOURCE},
        {"source is a file", strZip, strSource + "\\CrashLog.txt", PZ_ERR_SOURCE},
        {"archive folder missing", ToUtf8(m_out.Path()) + "\\no\\such.zip", strSource, PZ_ERR_CREATE},
    };
    const std::vector<std::wstring> arrSourceBefore = ListFolder(m_source.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid run first, so that nothing of it may linger into the failing one.
        ASSERT_EQ(PackWith(m_out / L"valid.zip", m_source.Path()), PZ_OK);
        // The valid archive has to go, since the output folder must be empty after the failing
        // run.
        ASSERT_TRUE(::DeleteFileW((m_out / L"valid.zip").c_str()));
        PZ_SetZipFileName(c.strZip == strNull ? nullptr : c.strZip.c_str());
        // The valid run used up its specifications. Without a new one every case would fail for
        // that reason and prove nothing about its own bad setting.
        PZ_AddFilesToProcess("*");
        PZ_SetSourceDirectory(c.strSource == strNull ? nullptr : c.strSource.c_str());
        EXPECT_EQ(PZ_Add(), c.nExpected);
        EXPECT_TRUE(ListFolder(m_out.Path()).empty());
        // The source folder must be unchanged too, so a failed run may not leave a stray file
        // there.
        EXPECT_EQ(ListFolder(m_source.Path()), arrSourceBefore);
    }
}

// Folder entries are on by default here, yet the folders in the tree do not make an archive when
// no file matches.
TEST_F(ZipuApi, NothingSelectedFailsWithoutAnArchive) {
    CSettings s;
    s.arrSpecs = {"*.none"};
    EXPECT_EQ(PackWith(m_out / L"none.zip", m_source.Path(), s), PZ_ERR_NOTHING);
    EXPECT_TRUE(ListFolder(m_out.Path()).empty());
}

TEST_F(ZipuApi, UnreadableFileFailsRemovesTheArchiveAndEndsItsThreads) {
    // Opened without sharing, the file cannot be read by the packer.
    HANDLE hLock = ::CreateFileW((m_source / L"Registry.txt").c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hLock, INVALID_HANDLE_VALUE);
    const int nThreadsBefore = CountProcessThreads();
    for (int nThreads : {1, 2, 4}) {
        CSettings s;
        s.nThreads = nThreads;
        EXPECT_EQ(PackWith(m_out / L"locked.zip", m_source.Path(), s), PZ_ERR_PACK) << nThreads;
        EXPECT_TRUE(ListFolder(m_out.Path()).empty()) << nThreads;
        EXPECT_EQ(ThreadsSettledAt(nThreadsBefore), nThreadsBefore) << nThreads;
    }
    ::CloseHandle(hLock);
    EXPECT_EQ(PackWith(m_out / L"unlocked.zip", m_source.Path()), PZ_OK);
}

// The first run creates the archive inside the folder being packed; the second finds it there as
// an ordinary file. Both must leave it out.
TEST_F(ZipuApi, ArchiveInsideTheSourceIsNotPackedIntoItself) {
    const std::wstring strZip = m_source / L"self.zip";
    ASSERT_EQ(PackWith(strZip, m_source.Path()), PZ_OK);
    ASSERT_EQ(PackWith(strZip, m_source.Path()), PZ_OK) << "again, with the archive now present";
    std::vector<std::string> arrNames = ReadNames(strZip);
    EXPECT_EQ(std::count(arrNames.begin(), arrNames.end(), "self.zip"), 0);
    // The three files at the top, "sub/", "sub/inner.log" and "sub/empty/".
    EXPECT_EQ(arrNames.size(), 6u);
}

TEST_F(ZipuApi, ThreadCountsAndChunkSizesGiveIdenticalArchives) {
    ASSERT_TRUE(WriteBytes(m_source / L"sub\\large.bin", TextBytes(3 << 20, 4)));
    // The reference is reset for each chunk size, because different chunks may compress to
    // different bytes. With the chunk size fixed, the number of threads must not change a single
    // byte.
    for (int nChunk : {0, 4096}) {
        std::vector<uint8_t> arrReference;
        for (int nThreads : {1, 2, 4}) {
            CSettings s;
            s.nThreads = nThreads;
            s.nChunk = nChunk;
            const std::wstring strZip = m_out / L"threads.zip";
            ASSERT_EQ(PackWith(strZip, m_source.Path(), s), PZ_OK);
            std::vector<std::vector<uint8_t>> arrContents;
            // Called for its checks: the entries must unpack correctly, not merely be the same
            // across runs.
            ReadNames(strZip, nullptr, &arrContents);
            std::vector<uint8_t> arrBytes;
            ASSERT_TRUE(ReadWholeFile(strZip, arrBytes));
            // The single-threaded run comes first and becomes the reference for the others.
            if (arrReference.empty())
                arrReference = arrBytes;
            else
                EXPECT_TRUE(arrBytes == arrReference) << nThreads << " threads, chunk " << nChunk;
        }
    }
}

TEST_F(ZipuApi, LevelTimesAndAttributesReachTheEntries) {
    // 2021-06-15 10:20:30 local time, set on the file itself.
    SYSTEMTIME stLocal{2021, 6, 2, 15, 10, 20, 30, 0}, stUtc;
    FILETIME ft;
    // File times are kept in UTC while zip entries hold local time. The conversion uses the
    // current zone's rules, so the test expects the same result in different time zones.
    ASSERT_TRUE(::TzSpecificLocalTimeToSystemTime(nullptr, &stLocal, &stUtc));
    ASSERT_TRUE(::SystemTimeToFileTime(&stUtc, &ft));
    HANDLE h = ::CreateFileW((m_source / L"CrashLog.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The two null arguments leave creation and access time alone, so the entry's time must come
    // from the last write.
    ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &ft));
    ::CloseHandle(h);
    // Windows refuses to delete a read-only file, so the attribute has to come off again at the
    // end.
    ASSERT_TRUE(::SetFileAttributesW((m_source / L"Registry.txt").c_str(), FILE_ATTRIBUTE_READONLY));

    for (int nLevel : {0, 1, 9}) {
        CSettings s;
        s.nLevel = nLevel;
        const std::wstring strZip = m_out / L"level.zip";
        ASSERT_EQ(PackWith(strZip, m_source.Path(), s), PZ_OK);
        CReadArchive archive;
        ReadNames(strZip, &archive);
        for (const CReadEntry& e : archive.m_arrEntries) {
            bool bFolder = e.m_strName.back() == '/';
            // Method 0 is stored and 8 is deflate. Level 0 stores everything, and folders are
            // stored at every level as they have no data.
            EXPECT_EQ(e.m_nMethod, (nLevel == 0 || bFolder) ? 0 : 8) << e.m_strName << " level " << nLevel;
            if (e.m_strName == "CrashLog.txt") {
                // DOS dates count years from 1980: 2021 - 1980 = 41, giving 20992 + 192 + 15 =
                // 21199.
                EXPECT_EQ(e.m_nDosDate, (41 << 9) | (6 << 5) | 15);
                // DOS time has a resolution of two seconds, so 30 seconds are stored as 15; the
                // sum is 20480 + 640 + 15 = 21135.
                EXPECT_EQ(e.m_nDosTime, (10 << 11) | (20 << 5) | 15);
            }
            if (e.m_strName == "Registry.txt") {
                // The low byte carries the Windows attribute bits unchanged: 0x01 is read-only and
                // 0x10, checked below, is a directory.
                EXPECT_EQ(e.m_nExternalAttributes & 0x01, 0x01u) << "read-only";
            }
            if (bFolder) {
                EXPECT_EQ(e.m_nExternalAttributes & 0x10, 0x10u) << e.m_strName;
            }
        }
    }
    ::SetFileAttributesW((m_source / L"Registry.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}
