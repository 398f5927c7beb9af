// The label: colours, bold text, fonts it owns or borrows, link painting with
// hover and focus, the icon, alignment and margins, the cursor, and the click
// from the mouse and the keyboard.

#include "resource.h"
#include "test_dialog.h"

#include <gtest/gtest.h>

namespace {
// The four colours differ from each other, so counting pixels of one tells which of them the label
// painted with.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kLink = RGB(200, 0, 0);
const COLORREF kHover = RGB(0, 150, 0);
const COLORREF kText = RGB(0, 0, 230);

// Runs the steps inside the dialog's modal loop and ends it.
void RunDialog(CTestDialog& dlg, const std::function<void(CTestDialog&)>& fnSteps) {
    // The message is posted, not sent, so the steps wait until the dialog's loop handles messages,
    // after initialisation is over.
    dlg.m_fnInit = [](CTestDialog& d) { ::PostMessageW(d.m_hWnd, WM_TEST_STEP, 0, 0); };
    // The tests copy what they need into locals during the steps and check it after DoModal has
    // returned, when the label's window is gone.
    dlg.m_fnStep = [fnSteps](CTestDialog& d) {
        fnSteps(d);
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
}

// The members are written directly, so a label already on screen needs a repaint before its pixels
// show the new colours.
void PrepareLink(CColorStatic& label) {
    label.SetBackColor(kWhite, FALSE);
    label.m_crLink = kLink;
    label.m_crHover = kHover;
    label.m_crText = kText;
    label.m_bLink = TRUE;
}

// Screen coordinates, as SetCursorPos takes them.
POINT ScreenCentre(HWND hWnd) {
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The pointer over the label, as the label learns it from a mouse move.
void HoverOver(CTestDialog& d, CColorStatic& label) {
    // The real pointer has to be over the label too, since the label's timer looks for it and
    // would otherwise end the hover. The point is used in screen coordinates first and then
    // converted, because WM_MOUSEMOVE carries client coordinates.
    POINT pt = ScreenCentre(label.m_hWnd);
    ::SetCursorPos(pt.x, pt.y);
    ::ScreenToClient(label.m_hWnd, &pt);
    ::PostMessageW(label.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    // The move was only posted, so messages must be handled before the label knows of it.
    d.Pump(50);
}

// Describes the font the window reports. If it reports none, GetObject fails and the result stays
// all zeros.
LOGFONTW WindowFont(HWND hWnd) {
    LOGFONTW logFont = {};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hWnd, WM_GETFONT, 0, 0)), sizeof(logFont), &logFont);
    return logFont;
}
} // namespace

// No window is needed here: the colours are already set in a label that has only been constructed.
TEST(ColorStatic, StartsWithTheSystemColoursAndNothingChosen) {
    CColorStatic label;
    EXPECT_EQ(label.m_crBack, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(label.m_crText, ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(label.m_crLink, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(label.m_crHover, ::GetSysColor(COLOR_HOTLIGHT));
    EXPECT_FALSE(label.m_bCustomBack);
    EXPECT_FALSE(label.m_bBold || label.m_bLink || label.m_bHover);
    EXPECT_EQ(label.m_nMarginX, 0);
    EXPECT_EQ(label.m_nMarginY, 0);
    EXPECT_EQ(label.m_hLabelIcon, nullptr);
    EXPECT_EQ(label.m_hCursor, nullptr);
}

TEST(ColorStatic, TakeoverAddsTheNotifyStyle) {
    CTestDialog dlg;
    LONG_PTR nStyle = 0;
    // The style is read inside the steps, while the window still exists.
    RunDialog(dlg, [&](CTestDialog& d) { nStyle = ::GetWindowLongPtrW(d.m_label.m_hWnd, GWL_STYLE); });
    // Without SS_NOTIFY a static control doesn't tell its parent about clicks.
    EXPECT_NE(nStyle & SS_NOTIFY, 0);
}

TEST(ColorStatic, SystemColourChangeKeepsOnlyTheChosenBackground) {
    CTestDialog dlg;
    COLORREF crBack = 0, crText = 0, crLink = 0, crHover = 0;
    RunDialog(dlg, [&](CTestDialog& d) {
        CColorStatic& label = d.m_label;
        // Only the background goes through its setter, which marks it as chosen. The three other
        // colours are written directly and must fall back to the system's.
        label.SetBackColor(RGB(1, 2, 3), FALSE);
        label.m_crText = label.m_crLink = label.m_crHover = RGB(9, 9, 9);
        ::SendMessageW(label.m_hWnd, WM_SYSCOLORCHANGE, 0, 0);
        // The message was sent, not posted, so the label has handled it by now.
        crBack = label.m_crBack;
        crText = label.m_crText;
        crLink = label.m_crLink;
        crHover = label.m_crHover;
    });
    EXPECT_EQ(crBack, RGB(1, 2, 3));
    EXPECT_EQ(crText, ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(crLink, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(crHover, ::GetSysColor(COLOR_HOTLIGHT));
}

TEST(ColorStatic, BoldChangesOnlyTheWeightOfTheWindowFont) {
    CTestDialog dlg;
    LOGFONTW before = {}, bold = {}, normal = {};
    HFONT hBold = nullptr, hAfterSame = nullptr;
    RunDialog(dlg, [&](CTestDialog& d) {
        HWND hLabel = d.m_label.m_hWnd;
        before = WindowFont(hLabel);
        d.m_label.SetBold(TRUE, FALSE);
        bold = WindowFont(hLabel);
        // Handles are compared, not descriptions: a needless new bold font would look the same but
        // would usually have another handle.
        hBold = reinterpret_cast<HFONT>(::SendMessageW(hLabel, WM_GETFONT, 0, 0));
        d.m_label.SetBold(TRUE, TRUE); // the same value changes nothing
        hAfterSame = reinterpret_cast<HFONT>(::SendMessageW(hLabel, WM_GETFONT, 0, 0));
        d.m_label.SetBold(FALSE, FALSE);
        normal = WindowFont(hLabel);
    });
    // Turning bold off must give FW_NORMAL, and turning it on must leave face, height and italics
    // as they were.
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
    EXPECT_EQ(normal.lfWeight, FW_NORMAL);
    EXPECT_EQ(hAfterSame, hBold);
    EXPECT_STREQ(bold.lfFaceName, before.lfFaceName);
    EXPECT_EQ(bold.lfHeight, before.lfHeight);
    EXPECT_EQ(bold.lfItalic, before.lfItalic);
}

// The drawing fonts are made when the window gets a font, never while
// painting: the same two serve every paint, hovered or not, and follow the
// window's font.
TEST(ColorStatic, DrawingFontsAreMadeOnceForEachWindowFont) {
    CTestDialog dlg;
    HFONT hPlain = nullptr, hUnderline = nullptr;
    bool bSameAfterPaints = false;
    LOGFONTW window = {}, plain = {}, underline = {}, boldPlain = {}, boldUnderline = {};
    RunDialog(dlg, [&](CTestDialog& d) {
        CColorStatic& label = d.m_label;
        PrepareLink(label);
        // Taken before any painting, which shows that the fonts exist without a paint having asked
        // for them.
        hPlain = label.m_fontPlain.GetSafeHandle();
        hUnderline = label.m_fontUnderline.GetSafeHandle();
        window = WindowFont(label.m_hWnd);
        GetFontDescription(hPlain, plain);
        GetFontDescription(hUnderline, underline);
        // Each round paints once hovered and once not, so both drawing fonts are needed, and three
        // rounds would reveal one made anew.
        for (int i = 0; i < 3; ++i) {
            HoverOver(d, label);
            label.RedrawNow();
            ::SetCursorPos(0, 0);
            // Long enough for the label's timer to notice that the pointer has gone, so the next
            // paint is an idle one.
            d.Pump(300);
            label.RedrawNow();
        }
        // Compared before SetBold, which gives the window another font and so replaces both
        // drawing fonts.
        bSameAfterPaints = label.m_fontPlain.GetSafeHandle() == hPlain &&
                           label.m_fontUnderline.GetSafeHandle() == hUnderline;
        label.SetBold(TRUE, TRUE);
        GetFontDescription(label.m_fontPlain.GetSafeHandle(), boldPlain);
        GetFontDescription(label.m_fontUnderline.GetSafeHandle(), boldUnderline);
    });
    // Two null handles would also compare as equal, so the check for unchanged fonts means
    // something only once both are known to exist.
    ASSERT_NE(hPlain, nullptr);
    ASSERT_NE(hUnderline, nullptr);
    EXPECT_TRUE(bSameAfterPaints);
    EXPECT_STREQ(plain.lfFaceName, window.lfFaceName);
    EXPECT_EQ(plain.lfHeight, window.lfHeight);
    EXPECT_FALSE(plain.lfUnderline);
    EXPECT_TRUE(underline.lfUnderline);
    EXPECT_STREQ(underline.lfFaceName, window.lfFaceName);
    // Both drawing fonts take the new weight, and the underline still sets them apart.
    EXPECT_EQ(boldPlain.lfWeight, FW_BOLD);
    EXPECT_FALSE(boldPlain.lfUnderline);
    EXPECT_EQ(boldUnderline.lfWeight, FW_BOLD);
    EXPECT_TRUE(boldUnderline.lfUnderline);
}

TEST(ColorStatic, ABorrowedFontIsUsedButNeverDestroyed) {
    // Declared outside the inner block so that it outlives the dialog and its label. The checks
    // after the block then show whether the label's destruction took the font with it.
    CFont font;
    LOGFONTW logFont = {};
    // A negative height asks for the height of the characters, without the internal leading.
    logFont.lfHeight = -20;
    wcscpy(logFont.lfFaceName, L"Tahoma");
    ASSERT_TRUE(font.CreateFontIndirect(logFont));
    HFONT hWindowFont = nullptr;
    {
        CTestDialog dlg;
        RunDialog(dlg, [&](CTestDialog& d) {
            d.m_label.SetTextFont(nullptr, TRUE); // ignored
            // The label has a bold font of its own by the time it is handed a borrowed one, so the
            // change from owning to borrowing is covered as well.
            d.m_label.SetBold(TRUE, FALSE);
            d.m_label.SetTextFont(&font, TRUE);
            hWindowFont = reinterpret_cast<HFONT>(::SendMessageW(d.m_label.m_hWnd, WM_GETFONT, 0, 0));
        });
    }
    EXPECT_EQ(hWindowFont, font.GetSafeHandle());
    LOGFONTW still = {};
    // GetObject returns 0 for a font that has been destroyed, so a positive result means the
    // handle still works.
    EXPECT_GT(::GetObjectW(font.GetSafeHandle(), sizeof(still), &still), 0);
    EXPECT_EQ(still.lfHeight, -20);
}

TEST(ColorStatic, LinkShowsLinkColourThenHoverColourWithUnderlineThenLinkAgain) {
    CTestDialog dlg;
    int nLinkIdle = 0, nHoverIdle = 0, nLinkHovered = 0, nHoverHovered = 0;
    int nUnderlineIdle = 0, nUnderlineHovered = 0, nLinkAfter = 0, nHoverAfter = 0;
    // Starts as TRUE so that the check for FALSE can't pass unless the steps have run.
    BOOL bHoverAfter = TRUE;
    int nWidth = 0;
    RunDialog(dlg, [&](CTestDialog& d) {
        CColorStatic& label = d.m_label;
        PrepareLink(label);
        ::SetCursorPos(0, 0);
        label.RedrawNow();
        CPixels idle(label.m_hWnd);
        nWidth = idle.Width();
        nLinkIdle = idle.Count(kLink);
        nHoverIdle = idle.Count(kHover);
        // The underline is looked for as the longest unbroken run of the text's colour in any row,
        // which needs no knowledge of where the font puts it.
        for (int y = 0; y < idle.Height(); ++y)
            nUnderlineIdle = std::max(nUnderlineIdle, idle.LongestRun(y, kLink));

        HoverOver(d, label);
        CPixels hovered(label.m_hWnd);
        // Both colours are counted in the same picture, so a text painted partly in each would be
        // noticed.
        nLinkHovered = hovered.Count(kLink);
        nHoverHovered = hovered.Count(kHover);
        for (int y = 0; y < hovered.Height(); ++y)
            nUnderlineHovered = std::max(nUnderlineHovered, hovered.LongestRun(y, kHover));

        // No leave notice: the timer finds the pointer gone within its period.
        ::SetCursorPos(0, 0);
        d.Pump(400);
        bHoverAfter = label.m_bHover;
        CPixels after(label.m_hWnd);
        nLinkAfter = after.Count(kLink);
        nHoverAfter = after.Count(kHover);
    });
    EXPECT_GT(nLinkIdle, 10);
    // The two colours exclude each other: idle has no hover pixels and hovered has no link pixels.
    EXPECT_EQ(nHoverIdle, 0);
    EXPECT_EQ(nLinkHovered, 0);
    EXPECT_GT(nHoverHovered, nLinkIdle); // the text plus its underline
    // The underline runs under the whole text; glyph strokes are much shorter.
    EXPECT_LT(nUnderlineIdle, 12);
    // The limits of 12 and 25 leave a gap between the two states, so small differences in the font
    // don't blur the result.
    EXPECT_GT(nUnderlineHovered, 25);
    EXPECT_FALSE(bHoverAfter);
    // Exactly the first count again, so neither an underline nor a leftover of the hover colour
    // remains.
    EXPECT_EQ(nLinkAfter, nLinkIdle);
    EXPECT_EQ(nHoverAfter, 0);
    EXPECT_GT(nWidth, 0);
}

TEST(ColorStatic, TextColourOutsideLinkModeAndHoverStateWithoutLinkMode) {
    CTestDialog dlg;
    int nText = 0, nTextHovered = 0, nHover = 0;
    BOOL bHovering = FALSE;
    RunDialog(dlg, [&](CTestDialog& d) {
        CColorStatic& label = d.m_label;
        PrepareLink(label);
        // PrepareLink is used for its distinct colours and link mode is then switched off, so a
        // wrongly used link or hover colour would show.
        label.m_bLink = FALSE;
        label.RedrawNow();
        nText = CPixels(label.m_hWnd).Count(kText);
        HoverOver(d, label);
        bHovering = label.m_bHover;
        CPixels hovered(label.m_hWnd);
        nTextHovered = hovered.Count(kText);
        nHover = hovered.Count(kHover);
        ::SetCursorPos(0, 0);
        // Gives the label time to end its hover before the dialog closes.
        d.Pump(300);
    });
    EXPECT_GT(nText, 10);
    // The hover state is tracked without link mode too; it just has no effect on the painting, as
    // the equal counts show.
    EXPECT_TRUE(bHovering);
    EXPECT_EQ(nTextHovered, nText);
    EXPECT_EQ(nHover, 0);
}

TEST(ColorStatic, FocusRectangleOnlyWhileFocusedAndNotHovered) {
    CTestDialog dlg;
    // Counts pixels in the top row and the left column that differ from the white background. Two
    // edges are enough to detect a frame, and a marked corner counts twice.
    auto borderMarks = [](const CPixels& pixels) {
        int nMarks = 0;
        for (int x = 0; x < pixels.Width(); ++x)
            nMarks += pixels.At(x, 0) != kWhite;
        for (int y = 0; y < pixels.Height(); ++y)
            nMarks += pixels.At(0, y) != kWhite;
        return nMarks;
    };
    // The values start at -1 so that a check for 0 can't pass if the steps never ran.
    int nUnfocused = -1, nFocused = -1, nFocusedHovered = -1;
    RunDialog(dlg, [&](CTestDialog& d) {
        CColorStatic& label = d.m_label;
        PrepareLink(label);
        // Keep the text off the border.
        label.m_nMarginX = 4;
        // Text touching the first row or column would be counted as part of the frame.
        label.m_nMarginY = 2;
        ::SetCursorPos(0, 0);
        ::SetFocus(::GetDlgItem(d.m_hWnd, IDC_TEST_EDIT));
        // The focus was moved to the edit field first, since the label may have had it from the
        // start.
        label.RedrawNow();
        nUnfocused = borderMarks(CPixels(label.m_hWnd));
        ::SetFocus(label.m_hWnd);
        nFocused = borderMarks(CPixels(label.m_hWnd));
        // The label keeps the focus here, so only the hover can account for the missing rectangle.
        HoverOver(d, label);
        nFocusedHovered = borderMarks(CPixels(label.m_hWnd));
        ::SetCursorPos(0, 0);
        d.Pump(300);
    });
    EXPECT_EQ(nUnfocused, 0);
    EXPECT_GT(nFocused, 10);
    EXPECT_EQ(nFocusedHovered, 0);
}

TEST(ColorStatic, IconIsCentredAndReplacesTheText) {
    CTestDialog dlg;
    COLORREF crCentre = 0, crCorner = 0;
    // Starts at -1, so the later 0 really comes from a count.
    int nText = -1;
    RunDialog(dlg, [&](CTestDialog& d) {
        CColorStatic& label = d.m_icon;
        label.SetBackColor(kWhite, FALSE);
        // Gives the text a colour of its own, so the count of 0 shows that no text was drawn
        // beside or under the icon.
        label.m_crText = kText;
        HICON hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
        label.SetLabelIcon(hIcon, TRUE);
        CPixels pixels(label.m_hWnd);
        // Works out where a centred icon of the system's size begins, so the two samples can be
        // placed relative to the icon's corner.
        int nLeft = (pixels.Width() - ::GetSystemMetrics(SM_CXICON)) / 2;
        int nTop = (pixels.Height() - ::GetSystemMetrics(SM_CYICON)) / 2;
        // The program icon: orange badge around (22, 22), nothing at (0, 0).
        crCentre = pixels.At(nLeft + 24, nTop + 21);
        // The icon has nothing here, so the label's white background must show through and not a
        // filled square.
        crCorner = pixels.At(nLeft, nTop);
        nText = pixels.Count(kText);
    });
    EXPECT_EQ(crCentre, RGB(230, 80, 20));
    // An icon drawn off-centre would move the samples and most likely miss one of the two colours.
    EXPECT_EQ(crCorner, kWhite);
    EXPECT_EQ(nText, 0);
}

TEST(ColorStatic, CentredImageStyleDrawsOneCentredLineAndMarginsMoveTheText) {
    CTestDialog dlg;
    int nTop = -1, nBottom = -1, nHeight = 0, nLeftPlain = -1, nLeftMargin = -1, nTopMargin = -1;
    RunDialog(dlg, [&](CTestDialog& d) {
        CColorStatic& label = d.m_centred;
        label.SetBackColor(kWhite, FALSE);
        label.m_crText = kText;
        // The colour was written directly, so the label is repainted before its pixels are read.
        label.RedrawNow();
        CPixels plain(label.m_hWnd);
        nTop = plain.FirstRow(kText);
        nBottom = plain.LastRow(kText);
        nHeight = plain.Height();
        nLeftPlain = plain.FirstColumn(kText);
        label.m_nMarginX = 20;
        // With a height H the middle moves from H / 2 to 6 + (H - 6) / 2, which is H / 2 + 3. The
        // text therefore goes down by 3 rows, not by 6.
        label.m_nMarginY = 6;
        label.RedrawNow();
        CPixels moved(label.m_hWnd);
        nLeftMargin = moved.FirstColumn(kText);
        nTopMargin = moved.FirstRow(kText);
    });
    // Stops here if no text row was found, as the positions below would mean nothing.
    ASSERT_GE(nTop, 0);
    // The text's middle sits at the middle of the label, not at its top.
    int nMiddle = (nTop + nBottom) / 2;
    // The tolerance of 3 is needed because the visible glyphs needn't lie exactly in the middle of
    // their line.
    EXPECT_NEAR(nMiddle, nHeight / 2, 3);
    EXPECT_GT(nTop, 3);
    // The left margin shifts the text by its full 20 pixels, unlike the top margin.
    EXPECT_EQ(nLeftMargin - nLeftPlain, 20);
    // The top margin shrinks the rectangle the line is centred in.
    EXPECT_NEAR(nTopMargin - nTop, 3, 1);
}

TEST(ColorStatic, CursorIsTheHandInLinkModeAndTheArrowOtherwise) {
    CTestDialog dlg;
    HCURSOR hLink = nullptr, hPlain = nullptr, hStoredLink = nullptr;
    LRESULT nAnswer = 0;
    RunDialog(dlg, [&](CTestDialog& d) {
        CColorStatic& label = d.m_label;
        label.m_bLink = TRUE;
        // Sent directly, so the answer and the cursor can be read right after the call without
        // moving the pointer.
        nAnswer = ::SendMessageW(label.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd),
                                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        hLink = ::GetCursor();
        hStoredLink = label.m_hCursor;
        // The second message also names another hit area, HTCAPTION, so the arrow is set by the
        // label outside its client area too.
        label.m_bLink = FALSE;
        ::SendMessageW(label.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd),
                       MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
        hPlain = ::GetCursor();
    });
    // Answering TRUE ends the handling of WM_SETCURSOR, so nothing further replaces the cursor.
    EXPECT_EQ(nAnswer, TRUE);
    // LoadCursor hands out a shared cursor, the same handle for the same resource, so the handles
    // can be compared directly.
    EXPECT_EQ(hLink, ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_CURSOR)));
    EXPECT_EQ(hStoredLink, hLink);
    EXPECT_EQ(hPlain, ::LoadCursorW(nullptr, IDC_ARROW));
}

// Each WM_KEYDOWN counts as a click, repeats included: in 0x40000001 bit 30 says that the key was
// already down, and the three messages give three clicks. The mouse needs its press and release
// for one.
TEST(ColorStatic, EnterSpaceAndTheMouseEachSendOneClickToTheParent) {
    struct {
        const char* pszName;
        std::function<void(HWND)> fnInput;
        size_t nClicks;
    } cases[] = {
        {"Enter", [](HWND h) { ::PostMessageW(h, WM_KEYDOWN, VK_RETURN, 1); }, 1},
        {"Space", [](HWND h) { ::PostMessageW(h, WM_KEYDOWN, VK_SPACE, 1); }, 1},
        {"auto-repeated Enter",
         [](HWND h) {
             ::PostMessageW(h, WM_KEYDOWN, VK_RETURN, 1);
             ::PostMessageW(h, WM_KEYDOWN, VK_RETURN, 0x40000001);
             ::PostMessageW(h, WM_KEYDOWN, VK_RETURN, 0x40000001);
         },
         3},
        {"mouse",
         [](HWND h) {
             ::PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
             ::PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
         },
         1},
        {"another key", [](HWND h) { ::PostMessageW(h, WM_KEYDOWN, 'X', 1); }, 0},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, so the recorded commands and the count of OK calls start
        // from nothing.
        CTestDialog dlg;
        HWND hLabel = nullptr;
        dlg.m_fnInit = [&](CTestDialog& d) {
            // Kept for the comparison after the dialog has closed.
            hLabel = d.m_label.m_hWnd;
            // The input is posted ahead of WM_TEST_END, and posted messages are handled in order,
            // so the label sees all of it before the dialog ends.
            c.fnInput(hLabel);
            ::PostMessageW(d.m_hWnd, WM_TEST_END, IDOK, 0);
        };
        dlg.DoModal();
        size_t nClicks = 0;
        for (const SCommand& command : dlg.m_arrCommands) {
            // Other controls may send commands of their own, and only the label's count here.
            if (command.nId != IDC_TEST_LABEL)
                continue;
            ++nClicks;
            // The code alone isn't enough, since STN_CLICKED has the same value as a button's
            // BN_CLICKED. The control's number and window together show that the click came from
            // the label.
            EXPECT_EQ(command.nCode, static_cast<UINT>(STN_CLICKED)) << c.pszName;
            EXPECT_EQ(command.hFrom, hLabel) << c.pszName;
        }
        EXPECT_EQ(nClicks, c.nClicks) << c.pszName;
        // The default button never saw the key.
        EXPECT_EQ(dlg.m_nOkCalls, 0) << c.pszName;
    }
}
