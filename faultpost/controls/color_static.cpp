/*
 * Paints a static control entirely by itself and turns it into a clickable link when asked.
 * Setters change colours, font or icon and redraw on request; the paint handler reads that state
 * afresh each time. Every font change passes through WM_SETFONT, where the plain and underlined
 * drawing fonts are rebuilt, so painting creates none. Hovering begins with a mouse move and ends
 * with a polling timer, and both ends invalidate the window so that colour and underline follow.
 */
#include "controls/color_static.h"

#include "framework/win_app.h"

// The brush is made from m_crBack, which works because members are initialised in the order of
// their declaration and m_crBack is declared before m_pBackBrush.
CColorStatic::CColorStatic()
    : m_crBack(::GetSysColor(COLOR_BTNFACE)), m_crText(::GetSysColor(COLOR_BTNTEXT)),
      m_crLink(::GetSysColor(COLOR_HIGHLIGHT)), m_crHover(::GetSysColor(COLOR_HOTLIGHT)),
      m_pBackBrush(std::make_unique<CBrush>(m_crBack)) {}

CColorStatic::~CColorStatic() {
    // A window that outlives its label must not keep a font that dies here.
    if (m_hWnd && m_pWindowFont && GetFont() == m_pWindowFont->GetSafeHandle())
        SetFont(nullptr, FALSE);
}

// Messages not listed here go on to the table of CStatic, linked as the first member of the map.
const SMessageMap* CColorStatic::GetThisMessageMap() {
    static const SMessageEntry s_entries[] = {
        Msg::OnEraseBkgnd<&CColorStatic::OnEraseBkgnd>(),
        Msg::OnPaint<&CColorStatic::OnPaint>(),
        Msg::OnSetCursor<&CColorStatic::OnSetCursor>(),
        Msg::OnMouseMove<&CColorStatic::OnMouseMove>(),
        Msg::OnTimer<&CColorStatic::OnTimer>(),
        Msg::OnSetFocus<&CColorStatic::OnSetFocus>(),
        Msg::OnKillFocus<&CColorStatic::OnKillFocus>(),
        Msg::OnSysColorChange<&CColorStatic::OnSysColorChange>(),
        Msg::OnMessage<&CColorStatic::OnSetFont>(WM_SETFONT),
    };
    static const SMessageMap s_map = {CStatic::GetThisMessageMap(), s_entries, std::size(s_entries)};
    return &s_map;
}

// A brush keeps the colour it was made with, so a new one is needed for each colour. The flag
// makes OnSysColorChange leave both alone.
void CColorStatic::SetBackColor(COLORREF crBack, BOOL bRedraw) {
    m_crBack = crBack;
    m_bCustomBack = TRUE;
    m_pBackBrush = std::make_unique<CBrush>(m_crBack);
    if (bRedraw && m_hWnd)
        RedrawNow();
}

// Starts from the font the window has now, so face and size stay and only the weight changes.
void CColorStatic::SetBold(BOOL bBold, BOOL bRedraw) {
    if (bBold == m_bBold)
        return;
    m_bBold = bBold;
    LOGFONTW logFont = FontDescription(m_hWnd ? GetFont() : nullptr);
    logFont.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    auto pFont = std::make_unique<CFont>();
    pFont->CreateFontIndirect(logFont);
    // Read before the call: once pFont has been moved from it is null, and the order in which
    // arguments are evaluated is not fixed.
    const HFONT hFont = pFont->GetSafeHandle();
    GiveWindowFont(hFont, std::move(pFont), bRedraw);
}

void CColorStatic::SetTextFont(CFont* pFont, BOOL bRedraw) {
    if (!pFont)
        return;
    // Not owned: the caller keeps it alive.
    GiveWindowFont(pFont->GetSafeHandle(), nullptr, bRedraw);
}

// While an icon is set, OnPaint draws it in place of the text; null brings the text back.
void CColorStatic::SetLabelIcon(HICON hIcon, BOOL bRedraw) {
    m_hLabelIcon = hIcon;
    if (bRedraw && m_hWnd)
        RedrawNow();
}

// SetFont comes first because the window goes on using its old font until then. With a caller's
// font pOwned is null, which also frees a font the label made earlier.
void CColorStatic::GiveWindowFont(HFONT hFont, std::unique_ptr<CFont> pOwned, BOOL bRedraw) {
    if (!m_hWnd)
        return;
    SetFont(hFont, bRedraw);
    // Only now may the font the window used before go.
    m_pWindowFont = std::move(pOwned);
}

LRESULT CColorStatic::OnSetFont(WPARAM wParam, LPARAM lParam) {
    // Before the window takes it: it may repaint at once.
    MakeDrawingFonts(reinterpret_cast<HFONT>(wParam));
    return DefWindowProcSub(WM_SETFONT, wParam, lParam);
}

// The drawing fonts are separate fonts built from the description, so they do not depend on how
// long hFont lives.
void CColorStatic::MakeDrawingFonts(HFONT hFont) {
    LOGFONTW logFont = FontDescription(hFont);
    m_fontPlain.CreateFontIndirect(logFont);
    logFont.lfUnderline = TRUE;
    m_fontUnderline.CreateFontIndirect(logFont);
}

LOGFONTW CColorStatic::FontDescription(HFONT hFont) {
    LOGFONTW logFont;
    if (GetFontDescription(hFont, logFont))
        return logFont;
    if (GetFontDescription(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), logFont))
        return logFont;
    GetFontDescription(static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT)), logFont);
    return logFont;
}

// Without SS_NOTIFY a static control lets the mouse through to its parent, and neither hovering
// nor clicks would arrive. The window may have got its font before it was subclassed, when
// OnSetFont could not see it, so the drawing fonts are made here as well.
void CColorStatic::PreSubclassWindow() {
    LONG_PTR nStyle = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, nStyle | SS_NOTIFY);
    MakeDrawingFonts(GetFont());
}

// Returning TRUE consumes the key, so the dialog does not also use Enter for its default button.
BOOL CColorStatic::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_SPACE)) {
        SendClick();
        return TRUE;
    }
    return CStatic::PreTranslateMessage(pMsg);
}

// Sends what a real click on the control would: the control's id in the low word and STN_CLICKED
// in the high word.
void CColorStatic::SendClick() const {
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent)
        ::SendNotifyMessageW(hParent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), STN_CLICKED),
                             reinterpret_cast<LPARAM>(m_hWnd));
}

// TRUE reports the background as done. OnPaint relies on this fill, since it draws its text
// transparently.
BOOL CColorStatic::OnEraseBkgnd(HDC hdc) {
    RECT rcClient;
    ::GetClientRect(m_hWnd, &rcClient);
    ::FillRect(hdc, &rcClient, m_pBackBrush->GetSafeHandle());
    return TRUE;
}

void CColorStatic::OnPaint() {
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT rcClient;
    ::GetClientRect(m_hWnd, &rcClient);

    if (::GetFocus() == m_hWnd && !m_bHover)
        ::DrawFocusRect(hdc, &rcClient);

    COLORREF crText = m_bLink ? (m_bHover ? m_crHover : m_crLink) : m_crText;
    ::SetTextColor(hdc, crText);
    ::SetBkColor(hdc, m_crBack);
    ::SetBkMode(hdc, TRANSPARENT);

    if (m_hLabelIcon) {
        int cxIcon = ::GetSystemMetrics(SM_CXICON);
        int cyIcon = ::GetSystemMetrics(SM_CYICON);
        // Centred in the client area: a width of 100 and an icon of 32 leave (100 - 32) / 2 = 34
        // pixels on the left.
        int nLeft = rcClient.left + (rcClient.right - rcClient.left - cxIcon) / 2;
        int nTop = rcClient.top + (rcClient.bottom - rcClient.top - cyIcon) / 2;
        ::DrawIconEx(hdc, nLeft, nTop, m_hLabelIcon, cxIcon, cyIcon, 0, nullptr, DI_NORMAL);
    } else {
        std::wstring strText = GetWindowText();
        RECT rcText = rcClient;
        rcText.left += m_nMarginX;
        rcText.top += m_nMarginY;

        LONG_PTR nStyle = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        UINT nFormat = 0;
        // The alignment is a number in the low bits, not a set of flags, so the masked value has
        // to be compared as a whole.
        if ((nStyle & SS_TYPEMASK) == SS_CENTER)
            nFormat |= DT_CENTER;
        else if ((nStyle & SS_TYPEMASK) == SS_RIGHT)
            nFormat |= DT_RIGHT;
        else
            nFormat |= DT_LEFT;
        // DrawText centres vertically only in single-line mode, so the two flags go together;
        // otherwise the text wraps.
        if (nStyle & SS_CENTERIMAGE)
            nFormat |= DT_SINGLELINE | DT_VCENTER;
        else
            nFormat |= DT_WORDBREAK;
        if (nStyle & SS_NOPREFIX)
            nFormat |= DT_NOPREFIX;

        const HFONT hFont = (m_bLink && m_bHover ? m_fontUnderline : m_fontPlain).GetSafeHandle();
        // The previous font goes back into the device context afterwards, as a font still selected
        // there cannot be deleted.
        HGDIOBJ hOldFont =
            ::SelectObject(hdc, hFont ? static_cast<HGDIOBJ>(hFont) : ::GetStockObject(DEFAULT_GUI_FONT));
        ::DrawTextW(hdc, strText.c_str(), static_cast<int>(strText.size()), &rcText, nFormat);
        ::SelectObject(hdc, hOldFont);
    }
    ::EndPaint(m_hWnd, &ps);
}

// The hand comes from the program's own resources, the arrow from the system. TRUE ends the
// handling, so nothing further replaces the cursor.
BOOL CColorStatic::OnSetCursor(HWND, UINT, UINT) {
    HCURSOR hCursor = m_bLink ? ::LoadCursorW(GetResourceHandle(), MAKEINTRESOURCEW(kHandCursorId))
                              : ::LoadCursorW(nullptr, IDC_ARROW);
    ::SetCursor(hCursor);
    // Loaded cursors are shared: letting go of the previous one is forgetting it.
    m_hCursor = hCursor;
    return TRUE;
}

// Only the first move of a hover repaints and starts the timer; later ones are just passed on.
void CColorStatic::OnMouseMove(UINT nFlags, POINT pt) {
    if (!m_bHover) {
        m_bHover = TRUE;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::SetTimer(m_hWnd, kHoverTimerId, kHoverTimerPeriod, nullptr);
    }
    DefWindowProcSub(WM_MOUSEMOVE, nFlags, MAKELPARAM(pt.x, pt.y));
}

void CColorStatic::OnTimer(UINT_PTR nIdEvent) {
    // There is no leave notice: the timer polls where the pointer was when it fired.
    DWORD nPos = ::GetMessagePos();
    // The coordinates are signed: on a monitor left of the primary one x may be 0xFFF6, which has
    // to read as -10 and not as 65526.
    POINT pt = {static_cast<short>(LOWORD(nPos)), static_cast<short>(HIWORD(nPos))};
    ::ScreenToClient(m_hWnd, &pt);
    RECT rcClient;
    ::GetClientRect(m_hWnd, &rcClient);
    if (!::PtInRect(&rcClient, pt)) {
        m_bHover = FALSE;
        ::KillTimer(m_hWnd, kHoverTimerId);
        ::InvalidateRect(m_hWnd, &rcClient, TRUE);
    }
    DefWindowProcSub(WM_TIMER, nIdEvent, 0);
}

// The base goes first, then the repaint lets OnPaint draw the focus frame, which it decides by
// asking for the focus window.
void CColorStatic::OnSetFocus(HWND hOther) {
    DefWindowProcSub(WM_SETFOCUS, reinterpret_cast<WPARAM>(hOther), 0);
    RedrawNow();
}

void CColorStatic::OnKillFocus(HWND hOther) {
    DefWindowProcSub(WM_KILLFOCUS, reinterpret_cast<WPARAM>(hOther), 0);
    RedrawNow();
}

// A chosen background stays, while the text and link colours are read again in either case.
void CColorStatic::OnSysColorChange() {
    if (!m_bCustomBack) {
        m_crBack = ::GetSysColor(COLOR_BTNFACE);
        m_pBackBrush = std::make_unique<CBrush>(m_crBack);
    }
    m_crText = ::GetSysColor(COLOR_BTNTEXT);
    m_crLink = ::GetSysColor(COLOR_HIGHLIGHT);
    m_crHover = ::GetSysColor(COLOR_HOTLIGHT);
    RedrawNow();
}
