// Taking files out of the report: what happens to the record behind a row,
// which row is selected afterwards, the Delete button's state and the Delete
// key.

#include "details_fixture.h"

using DetailsDelete = CDetailsTest;

TEST_F(DetailsDelete, AGatheredFileStaysExcludedAndAUserFileLeavesTheList) {
    const std::wstring strGathered = Attach(L"Registry.txt", "REGEDIT4", TRUE, TRUE);
    const std::wstring strUser = Attach(L"mine.txt", "mine", TRUE, FALSE);
    const std::wstring strOther = Attach(L"other.txt", "other", TRUE, TRUE);

    {
        CDetailsSession session(m_arrAttachments);
        session.Run([&](CDetailsSession& s) {
            // Each in turn is the first row; the button does it.
            for (const std::wstring* pPath : {&strGathered, &strUser}) {
                ASSERT_EQ(s.RowText(0, 0), *pPath);
                s.ClickRow(0);
                ASSERT_TRUE(WaitUntil([&] { return s.SelectedRow() == 0 && s.DeleteEnabled(); }));
                s.PressButton(1026);
                ASSERT_TRUE(WaitUntil([&] { return s.RowText(0, 0) != *pPath; }));
            }
            EXPECT_EQ(s.Paths(), std::vector<std::wstring>{strOther});
        });
    }
    ASSERT_EQ(m_arrAttachments.size(), 2u);
    CAttachment* pGathered = RecordOf(strGathered);
    ASSERT_NE(pGathered, nullptr);
    EXPECT_FALSE(pGathered->m_bInclude);
    EXPECT_TRUE(pGathered->m_bDeleteWhenDone);
    EXPECT_EQ(RecordOf(strUser), nullptr);
    // Files are never touched by the dialog.
    EXPECT_TRUE(fptest::PathExists(strGathered));
    EXPECT_TRUE(fptest::PathExists(strUser));

    // Later openings leave the excluded record out.
    CDetailsSession again(m_arrAttachments);
    again.Run([&](CDetailsSession& s) { EXPECT_EQ(s.Paths(), std::vector<std::wstring>{strOther}); });
}

TEST_F(DetailsDelete, ReselectsTheRowAtTheSamePlaceOrTheNewLast) {
    struct {
        int nRows;
        int nSelected; // -1: none
        int nExpectedRows;
        int nExpectedSelection;
    } cases[] = {
        {3, 1, 2, 1},   // the next row moves up into the place
        {3, 2, 2, 1},   // the last: the new last row
        {1, 0, 0, -1},  // the only row: nothing left to select
        {2, -1, 2, -1}, // no selection: nothing deleted
    };
    for (const auto& testCase : cases) {
        // Every record here is a file the user added: taking each out empties the list.
        while (!m_arrAttachments.empty())
            m_arrAttachments.TakeOut(m_arrAttachments[0]);
        for (int i = 0; i < testCase.nRows; ++i)
            Attach(L"r" + std::to_wstring(i) + L".txt", "row", TRUE, FALSE);
        const std::vector<std::wstring> arrBefore = [&] {
            std::vector<std::wstring> arr;
            for (const auto& p : m_arrAttachments)
                arr.push_back(p->m_strPath);
            return arr;
        }();

        CDetailsSession session(m_arrAttachments);
        session.Run([&](CDetailsSession& s) {
            if (testCase.nSelected >= 0) {
                s.ClickRow(testCase.nSelected);
                ASSERT_TRUE(WaitUntil([&] { return s.SelectedRow() == testCase.nSelected; }))
                    << testCase.nRows << "/" << testCase.nSelected;
            }
            s.RunOnUi([](CTestCrashDetail& dlg) { dlg.DeleteSelectedFile(); });
            // A posted message ends the busy spell, as input would, so the idle update follows.
            ::PostMessageW(s.Dialog(), WM_NULL, 0, 0);
            EXPECT_EQ(s.RowCount(), testCase.nExpectedRows) << testCase.nRows << "/" << testCase.nSelected;
            EXPECT_EQ(s.SelectedRow(), testCase.nExpectedSelection)
                << testCase.nRows << "/" << testCase.nSelected;
            if (testCase.nExpectedSelection >= 0) {
                EXPECT_NE(
                    ::SendMessageW(s.Item(1013), LVM_GETITEMSTATE, testCase.nExpectedSelection, LVIS_FOCUSED),
                    0);
            }
            EXPECT_EQ(s.ViewerText(), L"");
            EXPECT_EQ(s.FileLabel(), L"");
            // The button follows the selection once the dialog is idle again.
            const bool bSelection = testCase.nExpectedSelection >= 0;
            EXPECT_TRUE(WaitUntil([&] { return s.DeleteEnabled() == bSelection; }));
        });
        std::vector<std::wstring> arrAfter(arrBefore);
        if (testCase.nSelected >= 0)
            arrAfter.erase(arrAfter.begin() + testCase.nSelected);
        std::vector<std::wstring> arrRecords;
        for (const auto& p : m_arrAttachments)
            arrRecords.push_back(p->m_strPath);
        EXPECT_EQ(arrRecords, arrAfter) << testCase.nRows << "/" << testCase.nSelected;
    }
}

TEST_F(DetailsDelete, TheButtonIsEnabledExactlyWhileARowIsSelected) {
    Attach(L"a.txt", "a");
    Attach(L"b.txt", "b");
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        EXPECT_TRUE(WaitUntil([&] { return !s.DeleteEnabled(); }));
        s.ClickRow(1);
        EXPECT_TRUE(WaitUntil([&] { return s.DeleteEnabled(); }));
        // The selection cleared; the next idle spell (after the posted
        // message) disables the button.
        ListView_SetItemState(s.Item(1013), -1, 0, LVIS_SELECTED);
        ASSERT_EQ(s.SelectedRow(), -1);
        ::PostMessageW(s.Dialog(), WM_NULL, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return !s.DeleteEnabled(); }));
    });
}

TEST_F(DetailsDelete, TheDeleteKeyInTheListActsOnceAtItsRelease) {
    for (int i = 0; i < 4; ++i)
        Attach(L"k" + std::to_wstring(i) + L".txt", "key", TRUE, FALSE);
    const std::wstring strFirst = m_arrAttachments[0]->m_strPath;
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(s.Dialog()) == s.Item(1013); }));
        PressKey(VK_HOME); // selects the first row
        ASSERT_TRUE(WaitUntil([&] { return s.SelectedRow() == 0; }));

        // Held down: the key repeats.
        for (int i = 0; i < 5; ++i)
            SendKey(VK_DELETE, false);
        ASSERT_TRUE(WaitUntil([&] { return s.m_dlg.m_nDeleteDowns == 5; }));
        EXPECT_EQ(s.RowCount(), 4);

        SendKey(VK_DELETE, true);
        ASSERT_TRUE(WaitUntil([&] { return s.m_dlg.m_nDeleteUps == 1; }));
        EXPECT_EQ(s.RowCount(), 3);
        EXPECT_NE(s.RowText(0, 0), strFirst);
        EXPECT_EQ(s.SelectedRow(), 0);
    });
    EXPECT_EQ(RecordOf(strFirst), nullptr);
    EXPECT_EQ(m_arrAttachments.size(), 3u);
}

TEST_F(DetailsDelete, TheDeleteKeyElsewhereDeletesNothing) {
    Attach(L"a.txt", "a", TRUE, FALSE);
    Attach(L"b.txt", "b", TRUE, FALSE);
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        s.ClickRow(0);
        ASSERT_TRUE(WaitUntil([&] { return s.SelectedRow() == 0; }));
        // Focus to the "Add" button by the dialog's own means.
        ::SendMessageW(s.Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(s.Item(1025)), TRUE);
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(s.Dialog()) == s.Item(1025); }));
        PressKey(VK_DELETE);
        ASSERT_TRUE(WaitUntil([&] { return s.m_dlg.m_nDeleteUps == 1; }));
        EXPECT_EQ(s.RowCount(), 2);
    });
    EXPECT_EQ(m_arrAttachments.size(), 2u);
}
