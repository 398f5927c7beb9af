// The label of the dialogs: a static text that paints itself with a chosen
// background, bold text, margins, an icon in place of the text, and a link
// mode (link colours, underline while hovered, the hand cursor, and a click
// sent to the parent also from Enter and Space).
#pragma once

#include "framework/gdi_objects.h"
#include "framework/static_ctrl.h"

#include <memory>

class CColorStatic : public CStatic {
  public:
    CColorStatic();
    ~CColorStatic() override;

    void SetBackColor(COLORREF crBack, BOOL bRedraw);
    void SetBold(BOOL bBold, BOOL bRedraw);
    // The caller keeps the font alive as long as the label.
    void SetTextFont(CFont* pFont, BOOL bRedraw);
    // The icon stays the caller's.
    void SetLabelIcon(HICON hIcon, BOOL bRedraw);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    COLORREF m_crBack;
    COLORREF m_crText;
    COLORREF m_crLink;
    COLORREF m_crHover;
    BOOL m_bCustomBack = FALSE; // the background was chosen: a system colour change keeps it
    BOOL m_bBold = FALSE;
    std::unique_ptr<CBrush> m_pBackBrush;
    int m_nMarginX = 0; // pixels from the left of the client area
    int m_nMarginY = 0; // pixels from the top of the client area
    HICON m_hLabelIcon = nullptr;
    BOOL m_bLink = FALSE;
    BOOL m_bHover = FALSE;
    HCURSOR m_hCursor = nullptr;
    // The text is drawn with these, made from the window's font whenever it
    // gets one, never while painting: plain, and underlined for a hovered link.
    CFont m_fontPlain;
    CFont m_fontUnderline;

    static constexpr UINT kHandCursorId = 104;
    static constexpr UINT_PTR kHoverTimerId = 1;
    static constexpr UINT kHoverTimerPeriod = 100; // milliseconds

    DECLARE_MESSAGE_TABLE()

  protected:
    void PreSubclassWindow() override;

    BOOL OnEraseBkgnd(HDC hdc);
    void OnPaint();
    BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT nMessage);
    void OnMouseMove(UINT nFlags, POINT pt);
    void OnTimer(UINT_PTR nIdEvent);
    void OnSetFocus(HWND hOther);
    void OnKillFocus(HWND hOther);
    void OnSysColorChange();
    LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);

  private:
    // Gives the window a font; one of the label's own (pOwned) is kept alive
    // while the window uses it, a caller's is not owned.
    void GiveWindowFont(HFONT hFont, std::unique_ptr<CFont> pOwned, BOOL bRedraw);
    void MakeDrawingFonts(HFONT hFont);
    // The description of a font, or of the stock fallbacks when it has none.
    static LOGFONTW FontDescription(HFONT hFont);
    void SendClick() const;

    std::unique_ptr<CFont> m_pWindowFont; // the font this label gave its window, if any
};
