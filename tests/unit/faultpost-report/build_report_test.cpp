/*
 * Packs attachments into an archive with BuildReport and checks the number of files packed, the
 * archive's path and what is left on disk. The fixture gives each test its own folders for the
 * host program, the archive, the attached files and the work folders, and points TMP at the last
 * of these. Tests add records to m_arr, call Build and then list the folders, so leftovers and
 * rotated archives show up by name. TMP and the current folder belong to the whole process, so
 * whatever a test changes there has to be put back.
 */
#include "report/build_report.h"

#include "../faultpost-testing/scratch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace fptest;

namespace {

// Names in a folder, sorted.
std::set<std::wstring> Listing(const std::wstring& strFolder) {
    std::set<std::wstring> setNames;
    // Subfolders are listed too, though not entered, so a forgotten work folder makes the set
    // non-empty. The iterator throws when the folder does not exist.
    for (auto& entry : std::filesystem::directory_iterator(strFolder))
        setNames.insert(entry.path().filename().wstring());
    return setNames;
}

// A program folder with a host carrying version 2.0.1.7, a temporary folder
// for the archive, and a private system temporary folder for the work
// folders, so that what a run leaves there can be seen.
class BuildReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folders come first because the copy of the host below needs Module() to exist.
        CreateDirectoryW(Module().c_str(), nullptr);
        CreateDirectoryW(Temp().c_str(), nullptr);
        CreateDirectoryW(SystemTemp().c_str(), nullptr);
        CreateDirectoryW(Files().c_str(), nullptr);
        ASSERT_TRUE(CopyFileW((ExeFolder() + L"fp_ver_no_product.exe").c_str(),
                              (Module() + L"Editor.exe").c_str(), FALSE));
        // Zero-filled, so a TMP that was not set is remembered as an empty string.
        wchar_t szOld[MAX_PATH] = {};
        GetEnvironmentVariableW(L"TMP", szOld, MAX_PATH);
        m_strOldTmp = szOld;
        // Windows looks at TMP before TEMP when asked for the temporary folder, so changing this
        // one variable is enough.
        SetEnvironmentVariableW(L"TMP", SystemTemp().c_str());
    }
    void TearDown() override {
        // Passing null deletes the variable, so a TMP that was not set before is unset again
        // rather than left empty.
        SetEnvironmentVariableW(L"TMP", m_strOldTmp.empty() ? nullptr : m_strOldTmp.c_str());
    }

    // These paths end in a backslash, because the tests and the helpers append file names to them
    // directly.
    std::wstring Module() const { return m_root / L"module\\"; }
    std::wstring Temp() const { return m_root / L"temp\\"; }
    std::wstring SystemTemp() const { return m_root / L"systemp\\"; }
    std::wstring Files() const { return m_root / L"files\\"; }

    // Only adds a record and does not touch the disk, so a test can attach a path that does not
    // exist. The false marks the file as the user's own, not one gathered by the program.
    CAttachment* Attach(const std::wstring& strPath, BOOL bInclude = TRUE) {
        CAttachment* p = m_arr.Add(strPath, L"", false);
        p->m_bInclude = bInclude;
        return p;
    }
    CAttachment* AttachNew(const std::wstring& strName, const std::string& strContent, BOOL bInclude = TRUE) {
        WriteBytes(Files() + strName, strContent);
        return Attach(Files() + strName, bInclude);
    }
    int Build(std::wstring& strZip, const std::wstring& strHost = L"Editor.exe") {
        return Build(strZip, strHost, Temp());
    }
    int Build(std::wstring& strZip, const std::wstring& strHost, const std::wstring& strTemp) {
        return BuildReport(m_arr, strTemp, Module(), strHost, strZip);
    }

    CScratchFolder m_root;
    CAttachmentList m_arr;
    std::wstring m_strOldTmp;
};

TEST_F(BuildReportTest, ArchiveIsNamedAfterTheHostAndItsVersion) {
    CopyFileW((ExeFolder() + L"fp_ver_no_product.exe").c_str(), (Module() + L"Editor").c_str(), FALSE);
    CopyFileW((ExeFolder() + L"fp_ver_no_product.exe").c_str(), (Module() + L"a.b.exe").c_str(), FALSE);
    CopyFileW((ExeFolder() + L"fp_ver_none.exe").c_str(), (Module() + L"Plain.exe").c_str(), FALSE);
    // Only the last extension is dropped, so a.b.exe becomes a.b, and a name without a dot stays
    // whole. The host copied from fp_ver_none.exe and the host that does not exist both get
    // 0.0.0.0.
    const std::pair<const wchar_t*, const wchar_t*> aCases[] = {
        {L"Editor.exe", L"Editor v2.0.1.7.zip"},   {L"Editor", L"Editor v2.0.1.7.zip"},
        {L"a.b.exe", L"a.b v2.0.1.7.zip"},         {L"Plain.exe", L"Plain v0.0.0.0.zip"},
        {L"Missing.exe", L"Missing v0.0.0.0.zip"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(ReportArchivePath(Temp(), Module(), c.first), Temp() + c.second) << Utf8(c.first);

    // A dot in the temporary folder's path plays no part.
    EXPECT_EQ(ReportArchivePath(L"C:\\t.d\\", Module(), L"Editor"), L"C:\\t.d\\Editor v2.0.1.7.zip");
}

TEST_F(BuildReportTest, PacksIncludedFilesThatExistAndCountsThem) {
    AttachNew(L"CrashLog.txt", "log");
    AttachNew(L"excluded.txt", "not wanted", FALSE);
    AttachNew(L"gone.txt", "deleted after listing");
    // The record stays in the list while its file is gone. With the excluded one also left out,
    // two of the four attachments remain to be counted.
    DeleteFileW((Files() + L"gone.txt").c_str());
    AttachNew(L"Crash.dmp", std::string(100000, 'm'));

    std::wstring strZip;
    EXPECT_EQ(Build(strZip), 2);
    EXPECT_EQ(strZip, Temp() + L"Editor v2.0.1.7.zip");
    // The signature of a first entry in a zip file; an archive without entries would begin with PK
    // and the bytes 05 06 instead.
    EXPECT_EQ(ReadBytes(strZip).substr(0, 4), std::string("PK\x03\x04", 4));
    // The work folder is gone, the attached files are only read.
    EXPECT_TRUE(Listing(SystemTemp()).empty());
    EXPECT_EQ(ReadBytes(Files() + L"CrashLog.txt"), "log");
    EXPECT_EQ(ReadBytes(Files() + L"excluded.txt"), "not wanted");
}

TEST_F(BuildReportTest, NothingToPackRotatesTheOldArchiveAway) {
    WriteBytes(Temp() + L"Editor v2.0.1.7.zip", "earlier archive");
    AttachNew(L"excluded.txt", "x", FALSE);
    // Included but never written, so neither of the two records has anything to pack.
    Attach(Files() + L"missing.txt");

    std::wstring strZip;
    EXPECT_EQ(Build(strZip), 0);
    EXPECT_EQ(strZip, Temp() + L"Editor v2.0.1.7.zip");
    // The earlier archive moved to .001 although no new one took its place, and the path is still
    // reported to the caller.
    EXPECT_EQ(Listing(Temp()), (std::set<std::wstring>{L"Editor v2.0.1.7.zip.001"}));
    EXPECT_EQ(ReadBytes(strZip + L".001"), "earlier archive");
    EXPECT_TRUE(Listing(SystemTemp()).empty());

    const CAttachmentList empty;
    // An empty list behaves like one with nothing usable in it: zero files, but the archive's path
    // is filled in.
    EXPECT_EQ(BuildReport(empty, Temp(), Module(), L"Editor.exe", strZip), 0);
    EXPECT_EQ(strZip, Temp() + L"Editor v2.0.1.7.zip");
}

TEST_F(BuildReportTest, EachRunKeepsThePreviousArchiveAsGenerationOne) {
    AttachNew(L"a.txt", "first");
    std::wstring strZip;
    ASSERT_EQ(Build(strZip), 1);
    // Read now, because the next build moves this archive to another name.
    const std::string strFirst = ReadBytes(strZip);

    // The first attachment is still in m_arr, so the second build packs two files and its archive
    // differs from the first.
    AttachNew(L"b.txt", "second");
    ASSERT_EQ(Build(strZip), 2);
    EXPECT_EQ(ReadBytes(strZip + L".001"), strFirst);
    EXPECT_NE(ReadBytes(strZip), strFirst);

    // These make five builds. The newest archive and four older ones would be five files, but the
    // listing has only three numbered ones, so one generation has been dropped.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Build(strZip), 2);
    EXPECT_EQ(Listing(Temp()),
              (std::set<std::wstring>{L"Editor v2.0.1.7.zip", L"Editor v2.0.1.7.zip.001",
                                      L"Editor v2.0.1.7.zip.002", L"Editor v2.0.1.7.zip.003"}));
    EXPECT_TRUE(Listing(SystemTemp()).empty());
}

// Names too long for the staged copy skip that one attachment.
TEST_F(BuildReportTest, OverlongNamesSkipOnlyTheirAttachment) {
    AttachNew(L"short.txt", "s");
    // The name has 204 characters, below the 255 allowed for a single name, but together with a
    // folder path it can exceed the 260 of MAX_PATH.
    AttachNew(std::wstring(200, L'n') + L".txt", "long");
    std::wstring strZip;
    EXPECT_EQ(Build(strZip), 1);
    EXPECT_TRUE(Listing(SystemTemp()).empty());
}

TEST_F(BuildReportTest, FailedPackingCountsZeroAndStillRemovesTheWorkFolder) {
    AttachNew(L"a.txt", "a");
    std::wstring strZip;
    EXPECT_EQ(BuildReport(m_arr, Temp() + L"no\\such\\folder\\", Module(), L"Editor.exe", strZip), 0);
    // The path is filled in even though nothing could be written there.
    EXPECT_EQ(strZip, Temp() + L"no\\such\\folder\\Editor v2.0.1.7.zip");
    EXPECT_FALSE(PathExists(strZip));
    EXPECT_TRUE(Listing(SystemTemp()).empty());
}

// The archive's name has no UTF-8 form: packing fails as a failed pack does,
// instead of writing a file of another name and counting it as done.
TEST_F(BuildReportTest, ArchiveNameWithAnUnpairedSurrogatePacksNothing) {
    AttachNew(L"a.txt", "a");
    std::wstring strZip;
    EXPECT_EQ(Build(strZip, L"Ed\xD800"
                            L"itor.exe"),
              0);
    // Checking the whole folder instead of one path also catches an archive written under a
    // substitute name.
    EXPECT_TRUE(Listing(Temp()).empty());
    EXPECT_TRUE(Listing(SystemTemp()).empty());
}

// No temporary folder: the archive would land in the current folder, and an
// older file of its name there would be rotated away.
TEST_F(BuildReportTest, NoTempFolderBuildsAndRotatesNothing) {
    AttachNew(L"a.txt", "a");
    wchar_t szOld[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, szOld);
    // A bare archive name would now resolve to this folder, where an older file of just that name
    // is waiting.
    ASSERT_TRUE(SetCurrentDirectoryW(Files().c_str()));
    WriteBytes(Files() + L"Editor v2.0.1.7.zip", "not ours");
    std::wstring strZip;
    const int nPacked = Build(strZip, L"Editor.exe", L"");
    // Restored before the checks, since later tests in the same process would otherwise start in a
    // scratch folder.
    SetCurrentDirectoryW(szOld);
    EXPECT_EQ(nPacked, 0);
    EXPECT_EQ(ReadBytes(Files() + L"Editor v2.0.1.7.zip"), "not ours");
    // The exact listing also rules out a rotated copy ending in .001 and a newly built archive.
    EXPECT_EQ(Listing(Files()), (std::set<std::wstring>{L"a.txt", L"Editor v2.0.1.7.zip"}));
    EXPECT_TRUE(Listing(SystemTemp()).empty());
}

TEST_F(BuildReportTest, WorkFolderThatCannotBeMadePacksNothing) {
    AttachNew(L"a.txt", "a");
    WriteBytes(m_root / L"blocker", "a file where the folder would go");
    // The path leads through a file, so no folder can be created below it. SetUp has already saved
    // the original TMP, and TearDown restores that one, not this.
    SetEnvironmentVariableW(L"TMP", (m_root / L"blocker\\").c_str());
    std::wstring strZip;
    EXPECT_EQ(Build(strZip), 0);
    EXPECT_FALSE(PathExists(strZip));
    // The file in the way must be neither replaced nor deleted to make room.
    EXPECT_EQ(ReadBytes(m_root / L"blocker"), "a file where the folder would go");
}

} // namespace
