// Opening the details dialog: caption, columns, the rows of included records
// in list order, the starting state, and the ways it closes.

#include "details_fixture.h"

#include <commctrl.h>

namespace {
// Reads a heading through the list's own message; text beyond the 64-character buffer would be
// cut.
std::wstring HeaderText(HWND hList, int nColumn) {
    wchar_t szText[64] = {};
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = szText;
    column.cchTextMax = 64;
    ::SendMessageW(hList, LVM_GETCOLUMNW, static_cast<WPARAM>(nColumn), reinterpret_cast<LPARAM>(&column));
    return szText;
}

// Keeps only the justification bits, so other format flags on the column do not disturb the
// comparison.
int ColumnFormat(HWND hList, int nColumn) {
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT;
    ::SendMessageW(hList, LVM_GETCOLUMNW, static_cast<WPARAM>(nColumn), reinterpret_cast<LPARAM>(&column));
    return column.fmt & LVCFMT_JUSTIFYMASK;
}
} // namespace

using DetailsOpen = CDetailsTest;

TEST_F(DetailsOpen, ListsOnlyIncludedRecordsInListOrderUnderTheParentsCaption) {
    const std::wstring strLog = Attach(L"CrashLog.txt", std::string(3000, 'x'));
    // The one record that is not included sits second, so from there on row numbers and record
    // numbers differ.
    Attach(L"Hidden.txt", "left out", FALSE);
    const std::wstring strDump = Attach(L"Crash.dmp", "MDMP");
    // An empty file with both flags spelled out: included, and not to be deleted, like a file the
    // user added.
    const std::wstring strUser = Attach(L"notes.txt", "", TRUE, FALSE);

    CTestParent parent(L"Board Editor");
    CDetailsSession session(m_arrAttachments, &parent);
    session.Run([&](CDetailsSession& s) {
        EXPECT_EQ(WindowText(s.Dialog()), L"Board Editor");
        HWND hList = s.Item(1013);
        ASSERT_EQ(::SendMessageW(reinterpret_cast<HWND>(::SendMessageW(hList, LVM_GETHEADER, 0, 0)),
                                 HDM_GETITEMCOUNT, 0, 0),
                  3);
        EXPECT_EQ(HeaderText(hList, 0), L"File");
        EXPECT_EQ(HeaderText(hList, 1), L"Size");
        EXPECT_EQ(HeaderText(hList, 2), L"");
        EXPECT_EQ(ColumnFormat(hList, 0), LVCFMT_LEFT);
        EXPECT_EQ(ColumnFormat(hList, 1), LVCFMT_RIGHT);

        EXPECT_EQ(s.Paths(), (std::vector<std::wstring>{strLog, strDump, strUser}));
        // 3000 bytes are a little under three units of 1024 and must show as 3, so the size is not
        // simply cut down to 2. The empty file below shows 0.
        EXPECT_EQ(s.RowText(0, 1), L"3 KB");
        EXPECT_EQ(s.RowText(2, 1), L"0 KB");
        EXPECT_EQ(s.RowText(0, 2), L"");
        std::vector<const CAttachment*> arrData;
        // Item data is collected on the dialog's thread and compared outside the step.
        s.RunOnUi([&](CTestCrashDetail& dlg) {
            for (int i = 0; i < 3; ++i)
                arrData.push_back(reinterpret_cast<const CAttachment*>(dlg.m_lstFiles.GetItemData(i)));
        });
        // Each row must carry the pointer to its own record: row 1 belongs to record 2 and row 2
        // to record 3, because record 1 is hidden.
        EXPECT_EQ(arrData, (std::vector<const CAttachment*>{m_arrAttachments[0], m_arrAttachments[2],
                                                            m_arrAttachments[3]}));
        // The last column fills what the others leave of the list's width.
        RECT rcClient = {};
        ::GetClientRect(hList, &rcClient);
        // Adds up the three column widths; the sum may fall at most one pixel short of the client
        // width.
        int nWidths = 0;
        for (int i = 0; i < 3; ++i)
            nWidths += static_cast<int>(::SendMessageW(hList, LVM_GETCOLUMNWIDTH, i, 0));
        EXPECT_GE(nWidths, rcClient.right - 1);
    });
}

TEST_F(DetailsOpen, StartsInTextViewWithNothingShownOrSelectedAndTheFocusInTheList) {
    Attach(L"a.txt", "alpha");
    Attach(L"b.txt", "beta");
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        EXPECT_EQ(::SendMessageW(s.Item(1019), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(::SendMessageW(s.Item(1021), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(s.ViewerText(), L"");
        EXPECT_EQ(s.FileLabel(), L"");
        EXPECT_EQ(s.SelectedRow(), -1);
        // Focus and button state may settle shortly after the window shows, so both are waited for
        // instead of read once.
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(s.Dialog()) == s.Item(1013); }));
        EXPECT_TRUE(WaitUntil([&] { return !s.DeleteEnabled(); }));
        DWORD dwExStyle =
            static_cast<DWORD>(::SendMessageW(s.Item(1013), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        // Every bit of the mask must be set; other style bits are ignored.
        EXPECT_EQ(dwExStyle & 0x860u, 0x860u);
    });
}

TEST_F(DetailsOpen, TheFontsAreTheDialogFontsResized) {
    Attach(L"a.txt", "alpha");
    CDetailsSession session(m_arrAttachments);
    // The font data is copied out while the dialog is open, because the font handles are only
    // reachable through its living windows. The comparisons can then wait until it has closed.
    LOGFONTW viewer = {}, heading = {}, dialog = {};
    session.Run([&](CDetailsSession& s) {
        auto fontOf = [](HWND hWnd, LOGFONTW& logFont) {
            ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hWnd, WM_GETFONT, 0, 0)), sizeof(logFont),
                         &logFont);
        };
        fontOf(s.Item(1014), viewer);
        fontOf(s.Item(1004), heading);
        fontOf(s.Dialog(), dialog);
    });
    HDC hdc = ::GetDC(nullptr);
    const int nDpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
    ::ReleaseDC(nullptr, hdc);
    EXPECT_STREQ(viewer.lfFaceName, L"Courier New");
    // The size is in tenths of a point, 720 to the inch, and a negative height means character
    // height. At 96 dpi, 85 gives 96 * 85 / 720, rounded to 11, so -11; the heading's 90 gives
    // -12.
    EXPECT_EQ(viewer.lfHeight, -::MulDiv(nDpi, 85, 720));
    EXPECT_EQ(viewer.lfWeight, dialog.lfWeight);
    EXPECT_EQ(heading.lfHeight, -::MulDiv(nDpi, 90, 720));
    EXPECT_EQ(heading.lfWeight, FW_BOLD);
    EXPECT_STREQ(heading.lfFaceName, dialog.lfFaceName);
}

// Return does nothing; Escape, the close box (a close request) and "Ok" close it.
TEST_F(DetailsOpen, OnlyEscapeCloseAndOkEndTheDialog) {
    struct {
        const char* pszName;
        std::function<void(CDetailsSession&)> fnRequest;
        bool bCloses;
    } cases[] = {
        {"Return", [](CDetailsSession&) { PressKey(VK_RETURN); }, false},
        {"Escape", [](CDetailsSession&) { PressKey(VK_ESCAPE); }, true},
        {"close box", [](CDetailsSession& s) { ::PostMessageW(s.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0); },
         true},
        {"Ok", [](CDetailsSession& s) { ClickWindow(s.Item(IDCANCEL)); }, true},
    };
    for (const auto& testCase : cases) {
        // The pointer difference is the case's index, which keeps the names apart: f0.txt, f1.txt
        // and so on. The list outlives each session, so every round opens with one more row than
        // the last.
        Attach(std::wstring(L"f") + std::to_wstring(&testCase - cases) + L".txt", "x");
        CDetailsSession session(m_arrAttachments);
        bool bClosed = false;
        session.Run([&](CDetailsSession& s) {
            testCase.fnRequest(s);
            // Only the Return case comes here. It runs first, with one row and nothing selected,
            // so the selection moving from -1 to 0 proves that End was handled.
            if (!testCase.bCloses) {
                // The Return went by when a later key arrives: End selects the last row.
                PressKey(VK_END);
                ASSERT_TRUE(WaitUntil([&] { return s.SelectedRow() == s.RowCount() - 1; }))
                    << testCase.pszName;
            }
            // A closing request gets up to 15 seconds, while the one that must not close is
            // watched for half a second. That dialog is still open when the step ends, and Run
            // closes it.
            bClosed = WaitUntil([&] { return !::IsWindow(s.Dialog()); }, testCase.bCloses ? 15000 : 500);
        });
        EXPECT_EQ(bClosed, testCase.bCloses) << testCase.pszName;
    }
}
