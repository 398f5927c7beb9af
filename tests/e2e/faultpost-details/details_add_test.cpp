// Add: the open dialog driven by typing a path, the new record and row, the
// paths that are ignored, and the owner and focus after the dialog.

#include "details_fixture.h"

#include <cwctype>

namespace {
// Clicks "Add", types the path into the open dialog and waits until it is gone.
void AddThroughDialog(CDetailsSession& s, const std::wstring& strPath, bool* pOwnerDisabled = nullptr) {
    // A failed ASSERT here ends this helper but not the test that called it, so the caller's own
    // checks still run.
    s.PressButton(1025);
    HWND hOpen = WaitForFileDialog(s.Dialog());
    ASSERT_NE(hOpen, nullptr) << "no open dialog";
    // The owner's state has to be read while the open dialog is up, since it is enabled again once
    // the dialog closes.
    if (pOwnerDisabled)
        *pOwnerDisabled = !::IsWindowEnabled(s.Dialog());
    EXPECT_EQ(::GetWindow(hOpen, GW_OWNER), s.Dialog());
    TypeIntoFileDialog(hOpen, strPath);
    // The window being gone does not mean the new row exists yet, so callers wait for the row
    // count or for the dialog's thread.
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(hOpen); })) << "open dialog still there";
}
} // namespace

using DetailsAdd = CDetailsTest;

TEST_F(DetailsAdd, AddsARecordAndSelectsItsRowWithoutShowingIt) {
    const std::wstring strListed = Attach(L"CrashLog.txt", "log");
    const std::wstring strNew = MakeFile(L"empty.dat", "");
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        // The first file is shown before the add, so the empty viewer and label checked later
        // prove that the old content was cleared and that the new file was not shown in its place.
        ASSERT_TRUE(s.ShowRow(0));
        bool bOwnerDisabled = false;
        AddThroughDialog(s, strNew, &bOwnerDisabled);
        EXPECT_TRUE(bOwnerDisabled);
        // The row count is waited for first; the checks after it read the list once and would fail
        // if they ran too early.
        ASSERT_TRUE(WaitUntil([&] { return s.RowCount() == 2; }));
        EXPECT_EQ(s.Paths(), (std::vector<std::wstring>{strListed, strNew}));
        EXPECT_EQ(s.RowText(1, 1), L"0 KB");
        EXPECT_EQ(s.SelectedRow(), 1);
        EXPECT_EQ(s.ViewerText(), L"");
        EXPECT_EQ(s.FileLabel(), L"");
        // The owner is back and so is the focus, on the button that was pressed.
        EXPECT_TRUE(::IsWindowEnabled(s.Dialog()));
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(s.Dialog()) == s.Item(1025); }));
    });
    ASSERT_EQ(m_arrAttachments.size(), 2u);
    const CAttachment* pAdded = m_arrAttachments[1];
    EXPECT_EQ(pAdded->m_strPath, strNew);
    EXPECT_EQ(pAdded->m_strSize, L"0 KB");
    EXPECT_TRUE(pAdded->m_bInclude);
    // The file belongs to the user, so the new record must not mark it for deletion.
    EXPECT_FALSE(pAdded->m_bDeleteWhenDone);
}

TEST_F(DetailsAdd, IgnoresAPathListedInAnotherLetterCase) {
    const std::wstring strListed = Attach(L"CrashLog.txt", "log");
    std::wstring strOtherCase = strListed;
    for (wchar_t& ch : strOtherCase)
        ch = static_cast<wchar_t>(::towupper(ch));
    // Guards the test itself: if upper-casing changed nothing, the path would be an exact
    // duplicate and letter case would go untested.
    ASSERT_NE(strOtherCase, strListed);
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        AddThroughDialog(s, strOtherCase);
        // The add has run to its end once the dialog's thread answers again.
        s.RunOnUi([](CTestCrashDetail&) {});
        EXPECT_EQ(s.RowCount(), 1);
    });
    EXPECT_EQ(m_arrAttachments.size(), 1u);
}

TEST_F(DetailsAdd, AGatheredFileWhoseRowWasDeletedCanBeAddedAgainAsTheUsers) {
    // The two flags are include and delete-when-done, which make this a gathered file and not one
    // the user added.
    const std::wstring strGathered = Attach(L"Crash.dmp", "MDMP", TRUE, TRUE);
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        s.ClickRow(0);
        ASSERT_TRUE(WaitUntil([&] { return s.SelectedRow() == 0; }));
        s.RunOnUi([](CTestCrashDetail& dlg) { dlg.DeleteSelectedFile(); });
        // The row is gone but the record stays in the array, excluded. That leftover record must
        // not make the add below count as a duplicate.
        ASSERT_EQ(s.RowCount(), 0);
        AddThroughDialog(s, strGathered);
        ASSERT_TRUE(WaitUntil([&] { return s.RowCount() == 1; }));
    });
    // The old record is not revived: it stays excluded and still marked for deletion, while a
    // second record with the same path is included and kept on disk.
    ASSERT_EQ(m_arrAttachments.size(), 2u);
    EXPECT_FALSE(m_arrAttachments[0]->m_bInclude);
    EXPECT_TRUE(m_arrAttachments[0]->m_bDeleteWhenDone);
    EXPECT_TRUE(m_arrAttachments[1]->m_bInclude);
    EXPECT_FALSE(m_arrAttachments[1]->m_bDeleteWhenDone);
    EXPECT_EQ(m_arrAttachments[1]->m_strPath, strGathered);
}

TEST_F(DetailsAdd, CancelAddsNothingAndTheOpenDialogHasNoReadOnlyBox) {
    Attach(L"a.txt", "a");
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        s.PressButton(1025);
        HWND hOpen = WaitForFileDialog(s.Dialog());
        ASSERT_NE(hOpen, nullptr);
        HWND hReadOnly = ::GetDlgItem(hOpen, 0x410); // chx1
        // A dialog without the check box passes as well as one that hides it.
        EXPECT_TRUE(!hReadOnly || !::IsWindowVisible(hReadOnly));
        // The Escape key goes to the window in front, so without this it could reach the details
        // dialog instead.
        ASSERT_TRUE(MakeForeground(hOpen));
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(hOpen); }));
        EXPECT_TRUE(::IsWindowEnabled(s.Dialog()));
        // The file attached at the start makes the expected count 1, so a cancel that emptied the
        // list would fail as well as one that added a row.
        EXPECT_EQ(s.RowCount(), 1);
    });
    EXPECT_EQ(m_arrAttachments.size(), 1u);
}
