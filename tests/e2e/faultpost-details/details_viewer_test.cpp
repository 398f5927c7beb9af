// The file viewer inside the dialog: text and hexadecimal views of small
// files, the read limit, the files it quietly does not show, activation by a
// click and the switch of the view mode.

#include "details_fixture.h"
#include "details/hex_dump.h"

#include <atomic>
#include <thread>

namespace {
// Widens byte by byte without any code page, which is right only for plain ASCII such as the texts
// compared here.
std::wstring Widen(const std::string& str) {
    return std::wstring(str.begin(), str.end());
}

const std::string kHello = "Hello";
const std::string kSixteen = "0123456789abcdef";
// The literal is split before B because a hex escape takes in every hex digit that follows, and B
// is one. The length of 5 counts A, three high or control bytes and B.
const std::string kHigh = std::string("A\x7F\x80\xFF"
                                      "B",
                                      5);
// The explicit length keeps what follows the zero byte: 6 + 1 + 5 = 12. Without it the string
// would end at "before".
const std::string kZeroInText = std::string("before\0after", 12);
// A byte order mark of 2 bytes and eight characters of 2 bytes each make 18, two more than one
// dump line holds.
const std::string kUtf16 = std::string("\xFF\xFE"
                                       "H\0i\0 \0t\0h\0e\0r\0e\0",
                                       18);
} // namespace

using DetailsViewer = CDetailsTest;

TEST_F(DetailsViewer, ShowsEachFileInBothViews) {
    // In the dump each group is a 32-bit little-endian number, so the bytes 48 65 6c 6c of "Hell"
    // read 6c6c6548. Unused places are filled with zeros and full stops. Sixteen bytes still give
    // a second line, all zeros, because there is always one line more than the full ones. In the
    // text view a zero byte ends the text, and a UTF-16 file keeps its byte order mark.
    struct {
        const wchar_t* pszName;
        std::string strBytes;
        std::wstring strText; // the text view
        std::wstring strHex;  // the hexadecimal view
    } cases[] = {
        {L"five.txt", kHello, L"Hello",
         L"0x00000000: 6c6c6548 0000006f 00000000 00000000 Hello...........\r\n\r\n"},
        {L"sixteen.txt", kSixteen, L"0123456789abcdef",
         L"0x00000000: 33323130 37363534 62613938 66656463 0123456789abcdef\r\n"
         L"0x00000010: 00000000 00000000 00000000 00000000 ................\r\n\r\n"},
        {L"zero.txt", kZeroInText, L"before",
         L"0x00000000: 6f666562 61006572 72657466 00000000 before.after....\r\n\r\n"},
        {L"utf16.txt", kUtf16, L"\xFEFFHi there",
         L"0x00000000: 0048feff 00200069 00680074 00720065 ..H.i. .t.h.e.r.\r\n"
         L"0x00000010: 00000065 00000000 00000000 00000000 e...............\r\n\r\n"},
    };
    for (const auto& testCase : cases)
        Attach(testCase.pszName, testCase.strBytes);
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        // Setting the radio buttons directly does not redraw the file; the ShowFile call after it
        // picks up the new mode. All files are shown in one mode before the other, so each one
        // replaces a different file's content.
        for (int nMode = 0; nMode < 2; ++nMode) {
            s.RunOnUi([&](CTestCrashDetail& dlg) {
                ::CheckRadioButton(dlg.m_hWnd, 1019, 1021, nMode ? 1021 : 1019);
            });
            for (size_t i = 0; i < std::size(cases); ++i) {
                s.RunOnUi([&](CTestCrashDetail& dlg) { dlg.ShowFile(static_cast<int>(i)); });
                EXPECT_EQ(s.ViewerText(), nMode ? cases[i].strHex : cases[i].strText)
                    << fptest::Utf8(cases[i].pszName) << " mode " << nMode;
                EXPECT_EQ(s.FileLabel(), m_arrAttachments[i]->m_strPath);
            }
        }
    });
}

// The bytes 41 7f 80 ff form the group ff807f41, and 42 alone gives 00000042. Only A and B appear
// as themselves in the right-hand column; the three between them become full stops.
TEST_F(DetailsViewer, HighBytesAreFullStopsInTheDumpAndAnsiCharactersInTheText) {
    Attach(L"high.bin", kHigh);
    CDetailsSession session(m_arrAttachments);
    std::wstring strText, strHex;
    session.Run([&](CDetailsSession& s) {
        s.RunOnUi([&](CTestCrashDetail& dlg) { dlg.ShowFile(0); });
        strText = s.ViewerText();
        s.RunOnUi([&](CTestCrashDetail& dlg) {
            ::CheckRadioButton(dlg.m_hWnd, 1019, 1021, 1021);
            dlg.ShowFile(0);
        });
        strHex = s.ViewerText();
    });
    EXPECT_EQ(strHex, L"0x00000000: ff807f41 00000042 00000000 00000000 A...B...........\r\n\r\n");
    // The expected text is made with the system's ANSI code page, so the test does not depend on
    // which one is set. Five bytes give at most five characters, and the zeroed buffer of eight
    // keeps a terminator.
    wchar_t szExpected[8] = {};
    ::MultiByteToWideChar(CP_ACP, 0, kHigh.data(), 5, szExpected, 8);
    EXPECT_EQ(strText, szExpected);
}

TEST_F(DetailsViewer, ReadsNoMoreThan128KiBAndShowsTheWholeDump) {
    // 5000 bytes more than the limit of 131072, so reading too much would show in both views.
    std::string strBig(131072 + 5000, '\0');
    // The letters repeat every 26 bytes while a dump line holds 16, so neighbouring lines differ
    // and a shifted or repeated block would be noticed. No zero byte occurs, which would cut the
    // text view short.
    for (size_t i = 0; i < strBig.size(); ++i)
        strBig[i] = static_cast<char>('A' + i % 26);
    Attach(L"big.bin", strBig);
    CDetailsSession session(m_arrAttachments);
    std::wstring strHex, strText;
    session.Run([&](CDetailsSession& s) {
        s.RunOnUi([&](CTestCrashDetail& dlg) {
            dlg.ShowFile(0);
            ::CheckRadioButton(dlg.m_hWnd, 1019, 1021, 1021);
        });
        // The hexadecimal button is already checked here, but the viewer still holds the text, as
        // nothing has shown the file again.
        strText = s.ViewerText();
        s.RunOnUi([&](CTestCrashDetail& dlg) { dlg.ShowFile(0); });
        strHex = s.ViewerText();
        // The dump is shown from its first line.
        EXPECT_EQ(::SendMessageW(s.Item(1014), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        // Preset to 1, so the zeros expected below must come from the control.
        DWORD nStart = 1, nEnd = 1;
        ::SendMessageW(s.Item(1014), EM_GETSEL, reinterpret_cast<WPARAM>(&nStart),
                       reinterpret_cast<LPARAM>(&nEnd));
        EXPECT_EQ(nStart, 0u);
        EXPECT_EQ(nEnd, 0u);
    });
    EXPECT_EQ(strText, Widen(strBig.substr(0, 131072)));
    // 131072 / 16 + 1 = 8193 lines. Each has 66 characters: 12 for the offset, 36 for four groups
    // with their spaces, 16 for the characters and 2 for the line end. One more line end closes
    // the dump, which accounts for the + 2.
    const size_t nLines = 131072 / 16 + 1;
    ASSERT_EQ(strHex.size(), nLines * 66 + 2);
    EXPECT_EQ(strHex, Widen(FormatHexDump(reinterpret_cast<const unsigned char*>(strBig.data()), 131072)));
    // The last line starts at 0x20000, which is 131072, and holds only filler: nothing beyond the
    // limit got in.
    EXPECT_EQ(strHex.substr((nLines - 1) * 66),
              L"0x00020000: 00000000 00000000 00000000 00000000 ................\r\n\r\n");
}

TEST_F(DetailsViewer, FilesThatCannotBeShownLeaveViewerAndLabelEmpty) {
    const std::wstring strEmpty = Attach(L"empty.txt", "");
    const std::wstring strLocked = Attach(L"locked.txt", "held open");
    const std::wstring strGone = Attach(L"gone.txt", "deleted later");
    const std::wstring strShown = Attach(L"shown.txt", "shown");
    // Deleted only after Attach has made its record, so the row is listed although its file is
    // gone.
    ASSERT_TRUE(::DeleteFileW(strGone.c_str()));
    // Held open by someone else: the viewer's open shares nothing and fails.
    HANDLE hHolder = ::CreateFileW(strLocked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hHolder, INVALID_HANDLE_VALUE);

    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        for (int nMode : {0, 1})
            for (int nRow = 0; nRow < 3; ++nRow) {
                s.RunOnUi([&](CTestCrashDetail& dlg) {
                    ::CheckRadioButton(dlg.m_hWnd, 1019, 1021, nMode ? 1021 : 1019);
                    // Row 3 can be shown, so viewer and label are filled before each try. Finding
                    // them empty afterwards proves that the failed ShowFile cleared them.
                    dlg.ShowFile(3); // something on show first
                    dlg.ShowFile(nRow);
                });
                EXPECT_EQ(s.ViewerText(), L"") << "row " << nRow << " mode " << nMode;
                EXPECT_EQ(s.FileLabel(), L"") << "row " << nRow << " mode " << nMode;
            }
        // Row -1 only empties.
        s.RunOnUi([&](CTestCrashDetail& dlg) {
            ::CheckRadioButton(dlg.m_hWnd, 1019, 1021, 1019);
            dlg.ShowFile(3);
        });
        EXPECT_EQ(s.ViewerText(), L"shown");
        s.RunOnUi([&](CTestCrashDetail& dlg) { dlg.ShowFile(-1); });
        EXPECT_EQ(s.ViewerText(), L"");
        EXPECT_EQ(s.FileLabel(), L"");
    });
    ::CloseHandle(hHolder);
    // Read after the handle is closed; the failed attempts to show the file must not have changed
    // it.
    EXPECT_EQ(fptest::ReadBytes(strLocked), "held open");
}

TEST_F(DetailsViewer, AClickShowsARowAndSwitchingTheModeShowsItAgain) {
    Attach(L"first.txt", "first");
    const std::wstring strSecond = Attach(L"second.txt", kHello);
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        ASSERT_TRUE(s.ShowRow(1));
        EXPECT_EQ(s.ViewerText(), L"Hello");

        ClickWindow(s.Item(1021));
        // The click is real input and is handled later on the dialog's thread, so the test waits
        // for the 12 characters that begin a dump before comparing all of it.
        EXPECT_TRUE(WaitUntil([&] { return s.ViewerText().compare(0, 12, L"0x00000000: ") == 0; }));
        EXPECT_EQ(s.ViewerText(),
                  L"0x00000000: 6c6c6548 0000006f 00000000 00000000 Hello...........\r\n\r\n");
        EXPECT_EQ(s.FileLabel(), strSecond);
        // The view mode is 1 for hexadecimal, matching the button just clicked.
        EXPECT_EQ(s.m_dlg.m_nViewMode, 1);

        ClickWindow(s.Item(1019));
        EXPECT_TRUE(WaitUntil([&] { return s.ViewerText() == L"Hello"; }));

        // With no row selected, a switch shows nothing.
        s.RunOnUi([](CTestCrashDetail& dlg) {
            // Emptying the viewer does not by itself clear the selection, so that is done
            // separately; item -1 applies the change to all rows.
            dlg.ShowFile(-1);
            ListView_SetItemState(dlg.m_lstFiles.m_hWnd, -1, 0, LVIS_SELECTED);
        });
        ClickWindow(s.Item(1021));
        ASSERT_TRUE(
            WaitUntil([&] { return ::SendMessageW(s.Item(1021), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
        // The button can look checked while the dialog is still handling the click. This empty
        // step is sent to the same thread and returns only after it has been run there, so the
        // checks below do not come too early.
        s.RunOnUi([](CTestCrashDetail&) {});
        EXPECT_EQ(s.ViewerText(), L"");
        EXPECT_EQ(s.FileLabel(), L"");
    });
}

TEST_F(DetailsViewer, TheWaitCursorShowsWhileAFileIsShownAndGoesAfterwards) {
    // As large as the viewer's read limit, which keeps the dialog busy long enough for the wait
    // cursor to be seen.
    Attach(L"large.bin", std::string(131072, '\x5A'));
    CDetailsSession session(m_arrAttachments);
    session.Run([&](CDetailsSession& s) {
        // The cursor stands over the viewer, where the dialog's own cursor is the arrow.
        ClickWindow(s.Item(1014));
        const HCURSOR hWait = ::LoadCursorW(nullptr, IDC_WAIT);
        // GetCursorInfo reports the cursor on the screen whichever thread set it, so it can be
        // read from outside the dialog's thread. It answers null when the call fails.
        auto ShownCursor = [] {
            CURSORINFO info = {};
            info.cbSize = sizeof(info);
            return ::GetCursorInfo(&info) ? info.hCursor : nullptr;
        };
        // If the wait cursor were already up, seeing it later would prove nothing.
        ASSERT_NE(ShownCursor(), hWait);
        for (int nMode = 0; nMode < 2; ++nMode) {
            s.RunOnUi([&](CTestCrashDetail& dlg) {
                ::CheckRadioButton(dlg.m_hWnd, 1019, 1021, nMode ? 1021 : 1019);
            });
            // The dialog's thread is busy showing the file; this one watches.
            std::atomic<bool> bDone{false};
            // RunOnUi blocks its caller until the file is shown, so a further thread makes the
            // call and this one stays free to poll. The flag is set only after ShowFile has
            // returned, which ends the polling.
            std::thread shower([&] {
                s.RunOnUi([](CTestCrashDetail& dlg) { dlg.ShowFile(0); });
                bDone = true;
            });
            bool bSeenWait = false;
            while (!bDone)
                bSeenWait = bSeenWait || ShownCursor() == hWait;
            shower.join();
            EXPECT_TRUE(bSeenWait) << "mode " << nMode;
            EXPECT_NE(ShownCursor(), hWait) << "mode " << nMode;
        }
    });
}
