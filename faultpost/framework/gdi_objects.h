// Fonts and brushes owned by the object that made them.
#pragma once

#include "handles/unique_handle.h"

#include <windows.h>

class CFont {
  public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Replaces the font held (if any) by a new one; false when none could be made.
    BOOL CreateFontIndirect(const LOGFONTW& logFont) {
        m_hFont.reset(::CreateFontIndirectW(&logFont));
        return m_hFont ? TRUE : FALSE;
    }
    // A font like the description, its height given in tenths of a point
    // for the screen (96 pixels per inch when the screen cannot be asked).
    BOOL CreatePointFontIndirect(LOGFONTW logFont, int nTenthsOfPoint) {
        HDC hdc = ::GetDC(nullptr);
        const int nPixelsY = hdc ? ::GetDeviceCaps(hdc, LOGPIXELSY) : 96;
        if (hdc)
            ::ReleaseDC(nullptr, hdc);
        const int nHeight = ::MulDiv(nPixelsY, nTenthsOfPoint, 720);
        logFont.lfHeight = nHeight < 0 ? nHeight : -nHeight;
        return CreateFontIndirect(logFont);
    }
    HFONT GetSafeHandle() const { return m_hFont.get(); }

  private:
    UniqueFont m_hFont;
};

class CBrush {
  public:
    explicit CBrush(COLORREF crColor) : m_hBrush(::CreateSolidBrush(crColor)) {}
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;

    HBRUSH GetSafeHandle() const { return m_hBrush.get(); }

  private:
    UniqueBrush m_hBrush;
};

// The description of a font, false when the handle names none.
inline bool GetFontDescription(HFONT hFont, LOGFONTW& logFont) {
    logFont = LOGFONTW();
    return hFont && ::GetObjectW(hFont, sizeof(logFont), &logFont) > 0;
}
