// Save Report: the archive rebuilt and copied where the save dialog says,
// driven by typing into the real save dialog.

#include "details_fixture.h"
#include "shell/save_report.h"

namespace {
// Gives each test three folders: temp for the rebuilt archive, app as the host's folder and out as
// the place the user saves to. Tests attach files, call Save with the user's actions and then look
// at the folders.
class SaveReportTest : public CDetailsTest {
  protected:
    void SetUp() override {
        // The paths keep their closing backslash because the tests append file names directly.
        m_strTemp = m_folder / L"temp\\";
        m_strModule = m_folder / L"app\\";
        ::CreateDirectoryW(m_strTemp.c_str(), nullptr);
        ::CreateDirectoryW(m_strModule.c_str(), nullptr);
        m_strTarget = m_folder / L"out\\";
        ::CreateDirectoryW(m_strTarget.c_str(), nullptr);
    }

    // Runs SaveReport on this thread while fnDrive answers its windows.
    void Save(const std::function<void()>& fnDrive) {
        // An ASSERT that fails inside fnDrive leaves only that lambda, so the checks after Save
        // still run.
        RunDriven(
            [&] { SaveReport(m_arrAttachments, m_strTemp, m_strModule, L"Editor.exe", m_strReportZip); },
            fnDrive);
    }

    // m_strReportZip starts empty; SaveReport fills it, and the tests read the archive's path from
    // it.
    std::wstring m_strTemp, m_strModule, m_strTarget, m_strReportZip;
};
} // namespace

TEST_F(SaveReportTest, ANameWithoutExtensionGetsZipAndTheCopyEqualsTheArchive) {
    Attach(L"CrashLog.txt", "log text");
    std::wstring strOffered;
    Save([&] {
        HWND hSave = WaitForFileDialog(nullptr);
        ASSERT_NE(hSave, nullptr);
        // The offered name is read before typing replaces it, from control 0x47C or, in a dialog
        // without one, from 0x480.
        HWND hCombo = ::GetDlgItem(hSave, 0x47C);
        strOffered = WindowText(hCombo ? hCombo : ::GetDlgItem(hSave, 0x480));
        TypeIntoFileDialog(hSave, m_strTarget + L"copy");
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(hSave); }));
    });
    EXPECT_EQ(m_strReportZip, m_strTemp + L"Editor v0.0.0.0.zip");
    EXPECT_EQ(strOffered, L"Editor v0.0.0.0");
    // The check for an empty archive comes first: two unreadable files could otherwise compare as
    // equal.
    const std::string strArchive = fptest::ReadBytes(m_strReportZip);
    ASSERT_FALSE(strArchive.empty());
    EXPECT_EQ(fptest::ReadBytes(m_strTarget + L"copy.zip"), strArchive);
    // The typed name must not also appear on disk without its extension.
    EXPECT_FALSE(fptest::PathExists(m_strTarget + L"copy"));
    // The list is left as it was.
    ASSERT_EQ(m_arrAttachments.size(), 1u);
    EXPECT_TRUE(m_arrAttachments[0]->m_bInclude);
}

TEST_F(SaveReportTest, AnExistingFileIsReplacedOnlyAfterTheUserAgrees) {
    Attach(L"CrashLog.txt", "log text");
    const std::wstring strExisting = m_strTarget + L"old.zip";
    // Refusing comes first, then agreeing. The old content is written anew in each round, so
    // neither round depends on what the other left.
    for (bool bAgree : {false, true}) {
        fptest::WriteBytes(strExisting, "old content");
        std::wstring strQuestion;
        Save([&] {
            HWND hSave = WaitForFileDialog(nullptr);
            ASSERT_NE(hSave, nullptr);
            TypeIntoFileDialog(hSave, strExisting);
            HWND hAsk = WaitForMessageBox(hSave);
            ASSERT_NE(hAsk, nullptr) << "no question before replacing";
            strQuestion = WindowText(::GetDlgItem(hAsk, 0xFFFF));
            ClickWindow(::GetDlgItem(hAsk, bAgree ? IDYES : IDNO));
            ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(hAsk); }));
            if (!bAgree) {
                // Back in the save dialog: give up there.
                ASSERT_TRUE(MakeForeground(hSave));
                // After No the save dialog is still open and SaveReport has not returned; Escape
                // ends it. After Yes it closes without further help.
                PressKey(VK_ESCAPE);
            }
            ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(hSave); }));
        });
        EXPECT_FALSE(strQuestion.empty());
        if (bAgree)
            EXPECT_EQ(fptest::ReadBytes(strExisting), fptest::ReadBytes(m_strReportZip));
        else
            EXPECT_EQ(fptest::ReadBytes(strExisting), "old content");
    }
}

// Cancelling comes after the rebuild, so the archive stays in temp while the out folder stays
// empty.
TEST_F(SaveReportTest, CancelCopiesNothingAndKeepsTheRebuiltArchive) {
    Attach(L"CrashLog.txt", "log text");
    Save([&] {
        HWND hSave = WaitForFileDialog(nullptr);
        ASSERT_NE(hSave, nullptr);
        ASSERT_TRUE(MakeForeground(hSave));
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(hSave); }));
    });
    EXPECT_TRUE(fptest::PathExists(m_strReportZip));
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((m_strTarget + L"*").c_str(), &data);
    int nEntries = 0;
    if (hFind != INVALID_HANDLE_VALUE) {
        do
            nEntries += data.cFileName[0] != L'.';
        while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    EXPECT_EQ(nEntries, 0);
}

// The second save builds the archive under the same name, and the first one moves aside to
// ".zip.001". The generation number must not leak into the name offered to the user.
TEST_F(SaveReportTest, SavingTwiceOffersTheSameNameAndKeepsTheOlderGeneration) {
    Attach(L"CrashLog.txt", "log text");
    std::vector<std::wstring> arrOffered;
    for (int i = 0; i < 2; ++i)
        Save([&] {
            HWND hSave = WaitForFileDialog(nullptr);
            ASSERT_NE(hSave, nullptr);
            HWND hCombo = ::GetDlgItem(hSave, 0x47C);
            arrOffered.push_back(WindowText(hCombo ? hCombo : ::GetDlgItem(hSave, 0x480)));
            // A different target in each round, copy0 and then copy1, keeps the question about
            // replacing a file out of this test.
            TypeIntoFileDialog(hSave, m_strTarget + L"copy" + std::to_wstring(i));
            ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(hSave); }));
        });
    // The outer parentheses are needed: the macro would take the comma between the braces as one
    // between its arguments.
    EXPECT_EQ(arrOffered, (std::vector<std::wstring>{L"Editor v0.0.0.0", L"Editor v0.0.0.0"}));
    EXPECT_TRUE(fptest::PathExists(m_strReportZip));
    EXPECT_TRUE(fptest::PathExists(m_strReportZip + L".001"));
    EXPECT_TRUE(fptest::PathExists(m_strTarget + L"copy0.zip"));
    EXPECT_TRUE(fptest::PathExists(m_strTarget + L"copy1.zip"));
}

TEST_F(SaveReportTest, NothingPackedShowsTheMessageAndNoSaveDialog) {
    Attach(L"CrashLog.txt", "excluded", FALSE);
    std::wstring strText;
    bool bSaveDialog = false;
    Save([&] {
        HWND hBox = WaitForMessageBox(nullptr);
        ASSERT_NE(hBox, nullptr);
        strText = WindowText(::GetDlgItem(hBox, 0xFFFF));
        // Looks for a save dialog while the message is still open. When none comes the full wait
        // is spent, hence the short 300.
        bSaveDialog = WaitForFileDialog(nullptr, 300) != nullptr;
        ASSERT_TRUE(MakeForeground(hBox));
        PressKey(VK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(hBox); }));
    });
    EXPECT_EQ(strText, L"Please select a file to send, or enter\r\na message describing the problem.");
    EXPECT_FALSE(bSaveDialog);
}

// The name the save dialog offers.
TEST(SaveReportName, NamePartWithoutFolderAndExtension) {
    // Only the last extension is cut and dots in folder names do not count: "C:\a.b\name.tar.zip"
    // gives "name.tar". A name of 300 characters is cut to 255.
    struct {
        std::wstring strPath;
        std::wstring strName;
    } cases[] = {
        {L"C:\\Users\\me\\Temp\\Editor v2.0.1.7.zip", L"Editor v2.0.1.7"},
        {L"C:\\Temp\\plain", L"plain"},
        {L"C:\\a.b\\name.tar.zip", L"name.tar"},
        {L"relative.zip", L"relative"},
        {L"", L""},
        {L"C:\\Temp\\" + std::wstring(300, L'n') + L".zip", std::wstring(255, L'n')},
    };
    // The path's length identifies the failing row without printing the long name; that row has 8
    // + 300 + 4 = 312 characters.
    for (const auto& testCase : cases)
        EXPECT_EQ(ReportBaseName(testCase.strPath), testCase.strName) << testCase.strPath.size();
}
