// The attachment list owns its records: what taking one out does, and that
// the end of the report deletes exactly the files the program gathered.

#include "report/attachment.h"

#include "../faultpost-testing/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::CScratchFolder;
using fptest::PathExists;
using fptest::WriteBytes;

namespace {

std::vector<std::wstring> Paths(const CAttachmentList& attachments) {
    std::vector<std::wstring> vecPaths;
    for (const auto& pAttachment : attachments)
        vecPaths.push_back(pAttachment->m_strPath);
    return vecPaths;
}

// Two gathered files and two of the user's, one of each taken out of the report.
class AttachmentListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const wchar_t* pszName : {L"Registry.txt", L"CrashLog.txt", L"mine.txt", L"notes.txt"})
            WriteBytes(m_folder / pszName, "content");
        m_pGathered = m_list.Add(m_folder / L"Registry.txt", L"1 KB", true);
        m_pGatheredOut = m_list.Add(m_folder / L"CrashLog.txt", L"1 KB", true);
        m_pUser = m_list.Add(m_folder / L"mine.txt", L"1 KB", false);
        m_pUserOut = m_list.Add(m_folder / L"notes.txt", L"1 KB", false);
    }

    CScratchFolder m_folder;
    CAttachmentList m_list;
    CAttachment* m_pGathered = nullptr;
    CAttachment* m_pGatheredOut = nullptr;
    CAttachment* m_pUser = nullptr;
    CAttachment* m_pUserOut = nullptr;
};

TEST_F(AttachmentListTest, AddedRecordsAreIncludedAndStayWhereTheyWere) {
    ASSERT_EQ(m_list.size(), 4u);
    EXPECT_EQ(m_list[0], m_pGathered);
    EXPECT_EQ(m_list[3], m_pUserOut);
    for (const auto& pAttachment : m_list)
        EXPECT_TRUE(pAttachment->m_bInclude);
    EXPECT_TRUE(m_pGathered->m_bDeleteWhenDone);
    EXPECT_FALSE(m_pUser->m_bDeleteWhenDone);
    EXPECT_EQ(m_pUser->m_strSize, L"1 KB");
    // More records do not move the ones a view points at.
    for (int i = 0; i < 100; ++i)
        m_list.Add(m_folder / L"more.txt", L"", false);
    EXPECT_EQ(m_list[0], m_pGathered);
    EXPECT_EQ(m_pGathered->m_strPath, m_folder / L"Registry.txt");
}

TEST_F(AttachmentListTest, TakingOutExcludesAGatheredFileAndForgetsAUserFile) {
    m_list.TakeOut(m_pGatheredOut);
    m_list.TakeOut(m_pUserOut);
    EXPECT_EQ(Paths(m_list), (std::vector<std::wstring>{m_folder / L"Registry.txt",
                                                        m_folder / L"CrashLog.txt", m_folder / L"mine.txt"}));
    EXPECT_FALSE(m_pGatheredOut->m_bInclude);
    EXPECT_TRUE(m_pGathered->m_bInclude);
    EXPECT_TRUE(m_pUser->m_bInclude);

    // A record that is not the list's, or none at all, changes nothing.
    CAttachment stranger;
    m_list.TakeOut(&stranger);
    m_list.TakeOut(nullptr);
    EXPECT_EQ(m_list.size(), 3u);
    // Taking nothing out deletes no file.
    for (const wchar_t* pszName : {L"Registry.txt", L"CrashLog.txt", L"mine.txt", L"notes.txt"})
        EXPECT_TRUE(PathExists(m_folder / pszName));
}

TEST_F(AttachmentListTest, TheEndDeletesEveryGatheredFileAndNoneOfTheUsers) {
    m_list.TakeOut(m_pGatheredOut);
    m_list.TakeOut(m_pUserOut);
    // A gathered file that is gone already is passed over.
    m_list.Add(m_folder / L"gone.txt", L"", true);

    m_list.DeleteGatheredFiles();
    EXPECT_TRUE(m_list.empty());
    EXPECT_FALSE(PathExists(m_folder / L"Registry.txt"));
    EXPECT_FALSE(PathExists(m_folder / L"CrashLog.txt")); // excluded, still the program's
    EXPECT_TRUE(PathExists(m_folder / L"mine.txt"));
    EXPECT_TRUE(PathExists(m_folder / L"notes.txt"));
}

TEST_F(AttachmentListTest, AListThatGoesWithoutTheEndLeavesEveryFile) {
    {
        CAttachmentList other;
        other.Add(m_folder / L"Registry.txt", L"", true);
    }
    EXPECT_TRUE(PathExists(m_folder / L"Registry.txt"));
}

} // namespace
