// Drag and drop of files onto the list through the registered drop target:
// which paths become rows, the effect shown during the drag, and a drop
// without a file list.

#include "details_fixture.h"
#include "drop_source.h"

#include <cwctype>

using DetailsDrop = CDetailsTest;

// Five paths go into one drop and only two may become rows, so the rejected kinds are checked
// beside accepted ones and not just alone. The order of the new rows must follow the order in the
// dropped list.
TEST_F(DetailsDrop, AddsNewFilesAtTheEndAndSkipsFoldersAndListedFiles) {
    const std::wstring strListed = Attach(L"CrashLog.txt", "log");
    const std::wstring strFirst = MakeFile(L"dropped1.txt", "one");
    // 2048 bytes is exactly two units of 1024, which the size column must show as "2 KB" for row 2
    // further down.
    const std::wstring strSecond = MakeFile(L"dropped2.bin", std::string(2048, 'b'));
    const std::wstring strFolder = m_folder / L"folder";
    ::CreateDirectoryW(strFolder.c_str(), nullptr);
    // Upper-casing the whole path gives a spelling that differs from the record's but names the
    // same file. It is skipped only if the comparison with listed paths ignores case.
    std::wstring strListedUpper = strListed;
    for (wchar_t& ch : strListedUpper)
        ch = static_cast<wchar_t>(::towupper(ch));

    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        // Puts "log" in the viewer before the drag, so the later viewer check can tell an
        // untouched viewer from an empty one.
        ASSERT_TRUE(s.ShowRow(0));
        // The two good files stand third and fifth, between a folder, a listed file and a missing
        // one. A target that stopped at the first bad path would add too little.
        CFileListData data({strFolder, strListedUpper, strFirst, m_folder / L"missing.txt", strSecond});
        CTestDropSource source;
        DWORD dwEffect = 0;
        EXPECT_EQ(DragOnto(s.Item(1013), &data, source, dwEffect), DRAGDROP_S_DROP);
        EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_COPY));
        ASSERT_FALSE(source.m_arrEffects.empty());
        for (DWORD dwShown : source.m_arrEffects)
            EXPECT_EQ(dwShown, static_cast<DWORD>(DROPEFFECT_COPY));
        EXPECT_EQ(s.Paths(), (std::vector<std::wstring>{strListed, strFirst, strSecond}));
        EXPECT_EQ(s.RowText(2, 1), L"2 KB");
        // Rows 1 and 2 are new, and the selection ends on the last one added.
        EXPECT_EQ(s.SelectedRow(), 2);
        // The viewer keeps what it showed.
        EXPECT_EQ(s.ViewerText(), L"log");
        // The drop must clear the flag again, or a later drag could start from the answer given to
        // this one.
        EXPECT_EQ(s.m_dlg.m_dropTarget.m_bCanDrop, 0);
    });
    ASSERT_EQ(m_arrAttachments.size(), 3u);
    // Starts at 1 because record 0 came from Attach, which sets the delete flag by default.
    // Dropped files belong to the user, so their records must be included but never marked for
    // deletion.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(m_arrAttachments[i]->m_bInclude);
        EXPECT_FALSE(m_arrAttachments[i]->m_bDeleteWhenDone);
    }
    EXPECT_EQ(m_arrAttachments[1]->m_strPath, strFirst);
    EXPECT_EQ(m_arrAttachments[2]->m_strPath, strSecond);
}

TEST_F(DetailsDrop, NothingAcceptableShowsTheNoDropEffectAndAddsNothing) {
    const std::wstring strListed = Attach(L"CrashLog.txt", "log");
    const std::wstring strFolder = m_folder / L"folder";
    ::CreateDirectoryW(strFolder.c_str(), nullptr);
    // The cases share one session with a single listed file, so a row wrongly added by one case
    // also shows up in the counts of those after it.
    struct {
        const char* pszName;
        std::vector<std::wstring> arrPaths;
    } cases[] = {
        {"a folder alone", {strFolder}},
        {"only listed files", {strListed}},
        {"a missing file", {m_folder / L"missing.txt"}},
        {"a path too long for the buffer", {m_folder / std::wstring(270, L'x')}},
    };
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        for (const auto& testCase : cases) {
            CFileListData data(testCase.arrPaths);
            CTestDropSource source;
            DWORD dwEffect = 0;
            // The source let go, but the target never took the drop.
            const HRESULT hr = DragOnto(s.Item(1013), &data, source, dwEffect);
            // Either result passes, so the effect and the row count below carry the proof that
            // nothing was taken.
            EXPECT_TRUE(hr == DRAGDROP_S_DROP || hr == DRAGDROP_S_CANCEL) << testCase.pszName;
            EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_NONE)) << testCase.pszName;
            // Without this check the loop below would pass even if the source had been given no
            // feedback at all.
            ASSERT_FALSE(source.m_arrEffects.empty()) << testCase.pszName;
            for (DWORD dwShown : source.m_arrEffects)
                EXPECT_EQ(dwShown, static_cast<DWORD>(DROPEFFECT_NONE)) << testCase.pszName;
            EXPECT_EQ(s.RowCount(), 1) << testCase.pszName;
        }
    });
    EXPECT_EQ(m_arrAttachments.size(), 1u);
}

TEST_F(DetailsDrop, DataWithoutAFileListIsRefusedAndTheDropFails) {
    Attach(L"CrashLog.txt", "log");
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        CFileListData data({m_folder / L"CrashLog.txt"}, false);
        // Calls the drop target's interface directly on the dialog's thread, with no mouse and no
        // drag loop, so the values it returns can be checked call by call.
        s.RunOnUi([&](CTestCrashDetail& dlg) {
            IDropTarget* pTarget = &dlg.m_dropTarget;
            POINTL pt = {0, 0};
            // Preset to copy, so that "none" can only come from the target writing it. The same is
            // done again before Drop.
            DWORD dwEffect = DROPEFFECT_COPY;
            EXPECT_EQ(pTarget->DragEnter(&data, 0, pt, &dwEffect), S_OK);
            EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_NONE));
            dwEffect = DROPEFFECT_COPY;
            // A refused drop still returns S_OK; the refusal is told only through the effect.
            EXPECT_EQ(pTarget->Drop(&data, 0, pt, &dwEffect), S_OK);
            EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_NONE));
            EXPECT_FALSE(dlg.m_dropTarget.AddDroppedFiles(&data));
        });
        EXPECT_EQ(s.RowCount(), 1);
    });
    EXPECT_EQ(m_arrAttachments.size(), 1u);
}

TEST_F(DetailsDrop, TheEffectIsDecidedAtEntryAndClearedWhenTheDragLeaves) {
    CDetailsSession session(m_arrAttachments);
    const std::wstring strFile = MakeFile(L"new.txt", "new");
    session.Run([&](CDetailsSession& s) {
        CFileListData data({strFile});
        s.RunOnUi([&](CTestCrashDetail& dlg) {
            IDropTarget* pTarget = &dlg.m_dropTarget;
            DWORD dwEffect = DROPEFFECT_MOVE;
            pTarget->DragEnter(&data, MK_LBUTTON, {1, 1}, &dwEffect);
            EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_COPY));
            // Whatever the keys and the place, the effect stays.
            for (DWORD dwKeys :
                 {0ul, static_cast<unsigned long>(MK_CONTROL), static_cast<unsigned long>(MK_SHIFT)}) {
                // Set to a value the target should not answer with before each call, so a DragOver
                // that left the effect alone would fail.
                dwEffect = DROPEFFECT_LINK;
                pTarget->DragOver(dwKeys, {500, 500}, &dwEffect);
                EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_COPY));
            }
            pTarget->DragLeave();
            EXPECT_EQ(dlg.m_dropTarget.m_bCanDrop, 0);
            // After DragLeave the same call that answered "copy" must answer "none", because the
            // decision made at entry has been dropped.
            dwEffect = DROPEFFECT_COPY;
            pTarget->DragOver(0, {1, 1}, &dwEffect);
            EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_NONE));
        });
        EXPECT_EQ(s.RowCount(), 0);
    });
}
