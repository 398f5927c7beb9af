/*
 * Reaches the visual-style functions through pointers looked up at run time, so the program also
 * starts and draws where they do not exist. The functions that need the library go through Resolve
 * on the one shared g_library, which loads the module at the first need and caches either the real
 * entry or a fallback. CThemeHandle builds on this: Open must succeed before DrawBackground has a
 * theme to draw with, and Close gives the handle back.
 */
#include "controls/theme_handle.h"

#include "framework/system_library.h"

#include <uxtheme.h>

namespace {
BOOL WINAPI FallbackIsAppThemed() {
    return FALSE;
}
// The null handle makes Open answer false, which callers take as the sign to draw without a theme.
HTHEME WINAPI FallbackOpenThemeData(HWND, LPCWSTR) {
    return nullptr;
}
HRESULT WINAPI FallbackCloseThemeData(HTHEME) {
    return E_FAIL;
}
HRESULT WINAPI FallbackDrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*) {
    return E_FAIL;
}

HMODULE LoadPlatformLibrary() {
    return LoadSystemLibrary(L"UxTheme.dll");
}

// The library is loaded once for the whole program, a failed load is not
// retried; each entry is resolved on its first call, the fallback cached in
// its place.
struct SThemeLibrary {
    VisualStyle::LibraryLoader pfnLoad = &LoadPlatformLibrary;
    bool bLoadTried = false;
    HMODULE hModule = nullptr;
    decltype(&FallbackIsAppThemed) pfnIsAppThemed = nullptr;
    decltype(&FallbackOpenThemeData) pfnOpenThemeData = nullptr;
    decltype(&FallbackCloseThemeData) pfnCloseThemeData = nullptr;
    decltype(&FallbackDrawThemeBackground) pfnDrawThemeBackground = nullptr;

    HMODULE Module() {
        // A null hModule cannot tell a failed load from one not tried yet, hence the separate
        // flag.
        if (!bLoadTried) {
            bLoadTried = true;
            hModule = pfnLoad();
        }
        return hModule;
    }
    // A null pfnCached means not looked up yet. The fallback has the same type as the entry, so
    // callers make one call without testing which they got.
    template <class Fn> Fn Resolve(Fn& pfnCached, const char* pszName, Fn pfnFallback) {
        if (!pfnCached) {
            Fn pfn = GetProc<Fn>(Module(), pszName);
            pfnCached = pfn ? pfn : pfnFallback;
        }
        return pfnCached;
    }
};

SThemeLibrary g_library;
} // namespace

bool VisualStyle::IsAppThemed() {
    return g_library.Resolve(g_library.pfnIsAppThemed, "IsAppThemed", &FallbackIsAppThemed)() != FALSE;
}

void VisualStyle::SetLibraryLoader(LibraryLoader pfnLoad) {
    // A fresh struct drops every cached pointer, which would otherwise still lead into the earlier
    // library, and restores the platform's loader, so a null argument needs no further step.
    g_library = SThemeLibrary();
    if (pfnLoad)
        g_library.pfnLoad = pfnLoad;
}

bool CThemeHandle::Open(HWND hWnd, const wchar_t* pszClassList) {
    Close();
    m_hTheme = g_library.Resolve(g_library.pfnOpenThemeData, "OpenThemeData",
                                 &FallbackOpenThemeData)(hWnd, pszClassList);
    return m_hTheme != nullptr;
}

void CThemeHandle::Close() {
    if (m_hTheme) {
        g_library.Resolve(g_library.pfnCloseThemeData, "CloseThemeData", &FallbackCloseThemeData)(m_hTheme);
        // Cleared so that the destructor, or a later Open, does not close the same handle twice.
        m_hTheme = nullptr;
    }
}

HRESULT CThemeHandle::DrawBackground(HDC hdc, int nPartId, int nStateId, const RECT* pRect,
                                     const RECT* pClipRect) const {
    return g_library.Resolve(g_library.pfnDrawThemeBackground, "DrawThemeBackground",
                             &FallbackDrawThemeBackground)(m_hTheme, hdc, nPartId, nStateId, pRect,
                                                           pClipRect);
}
