#include "controls/static_line.h"

#include "controls/theme_handle.h"

namespace {
constexpr int kGroupBoxPart = 4;   // BP_GROUPBOX
constexpr int kGroupBoxNormal = 1; // GBS_NORMAL
} // namespace

const SMessageMap* CStaticLine::GetThisMessageMap() {
    static const SMessageEntry s_entries[] = {
        Msg::OnNcPaint<&CStaticLine::OnNcPaint>(),
    };
    static const SMessageMap s_map = {CStatic::GetThisMessageMap(), s_entries, std::size(s_entries)};
    return &s_map;
}

void CStaticLine::OnNcPaint(HRGN hRgn) {
    if (!VisualStyle::IsAppThemed() || !DrawStyledLine())
        DefWindowProcSub(WM_NCPAINT, reinterpret_cast<WPARAM>(hRgn), 0);
}

bool CStaticLine::DrawStyledLine() {
    // Without the style's drawing (a library lacking it, no theme data) the
    // platform's etched line stands in.
    CThemeHandle theme(m_hWnd, L"BUTTON");
    if (!theme.m_hTheme)
        return false;

    RECT rcWindow;
    ::GetWindowRect(m_hWnd, &rcWindow);
    int nWidth = rcWindow.right - rcWindow.left;
    int nHeight = rcWindow.bottom - rcWindow.top;

    // A group-box frame far larger than the window, clipped to its first row:
    // only the frame's top edge shows, one pixel high across the whole width.
    RECT rcFrame = {-32767, 0, nWidth + 32767, nHeight + 32767};
    RECT rcClip = {0, 0, nWidth, 1};

    // The etched line is the control's non-client edge and its client area is
    // empty, so the drawing goes through the window's own device context.
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc)
        return true;
    const HRESULT hr = theme.DrawBackground(hdc, kGroupBoxPart, kGroupBoxNormal, &rcFrame, &rcClip);
    ::ReleaseDC(m_hWnd, hdc);
    return SUCCEEDED(hr);
}
