#include "controls/theme_handle.h"

#include "framework/system_library.h"

#include <uxtheme.h>

namespace {
BOOL WINAPI FallbackIsAppThemed() {
    return FALSE;
}
HTHEME WINAPI FallbackOpenThemeData(HWND, LPCWSTR) {
    return nullptr;
}
HRESULT WINAPI FallbackCloseThemeData(HTHEME) {
    return E_FAIL;
}
HRESULT WINAPI FallbackDrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*) {
    return E_FAIL;
}

// The library is loaded once for the whole program; a failed load is not retried.
HMODULE ThemeLibrary() {
    static bool s_bLoadTried = false;
    static HMODULE s_hModule = nullptr;
    if (!s_hModule && !s_bLoadTried) {
        s_bLoadTried = true;
        s_hModule = LoadSystemLibrary(L"UxTheme.dll");
    }
    return s_hModule;
}

// Each entry is resolved on its first call, the fallback cached in its place.
template <class Fn> Fn Resolve(Fn& pfnCached, const char* pszName, Fn pfnFallback) {
    if (!pfnCached) {
        Fn pfn = GetProc<Fn>(ThemeLibrary(), pszName);
        pfnCached = pfn ? pfn : pfnFallback;
    }
    return pfnCached;
}

decltype(&FallbackIsAppThemed) g_pfnIsAppThemed = nullptr;
decltype(&FallbackOpenThemeData) g_pfnOpenThemeData = nullptr;
decltype(&FallbackCloseThemeData) g_pfnCloseThemeData = nullptr;
decltype(&FallbackDrawThemeBackground) g_pfnDrawThemeBackground = nullptr;
} // namespace

bool VisualStyle::IsAppThemed() {
    return Resolve(g_pfnIsAppThemed, "IsAppThemed", &FallbackIsAppThemed)() != FALSE;
}

bool CThemeHandle::Open(HWND hWnd, const wchar_t* pszClassList) {
    Close();
    m_hTheme = Resolve(g_pfnOpenThemeData, "OpenThemeData", &FallbackOpenThemeData)(hWnd, pszClassList);
    return m_hTheme != nullptr;
}

void CThemeHandle::Close() {
    if (m_hTheme) {
        Resolve(g_pfnCloseThemeData, "CloseThemeData", &FallbackCloseThemeData)(m_hTheme);
        m_hTheme = nullptr;
    }
}

HRESULT CThemeHandle::DrawBackground(HDC hdc, int nPartId, int nStateId, const RECT* pRect,
                                     const RECT* pClipRect) const {
    return Resolve(g_pfnDrawThemeBackground, "DrawThemeBackground",
                   &FallbackDrawThemeBackground)(m_hTheme, hdc, nPartId, nStateId, pRect, pClipRect);
}
