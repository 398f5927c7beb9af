// The visual-style functions, taken from the platform's visual-style library
// on first need, with fallbacks where that library or one of its functions is
// missing, and one open theme handle that closes itself.
#pragma once

#include <windows.h>

namespace VisualStyle {
// True when the application is drawn with visual styles; false without the library.
bool IsAppThemed();

// Finds and loads the library; null when there is none.
using LibraryLoader = HMODULE (*)();
// Puts another loader in place (tests) and forgets the library and functions
// found so far; null puts the platform's library back.
void SetLibraryLoader(LibraryLoader pfnLoad);
} // namespace VisualStyle

class CThemeHandle {
  public:
    CThemeHandle() = default;
    CThemeHandle(HWND hWnd, const wchar_t* pszClassList) { Open(hWnd, pszClassList); }
    ~CThemeHandle() { Close(); }
    CThemeHandle(const CThemeHandle&) = delete;
    CThemeHandle& operator=(const CThemeHandle&) = delete;

    // Closes an open theme, then opens the window's theme data for the class list.
    bool Open(HWND hWnd, const wchar_t* pszClassList);
    void Close();
    HRESULT DrawBackground(HDC hdc, int nPartId, int nStateId, const RECT* pRect,
                           const RECT* pClipRect) const;

    HANDLE m_hTheme = nullptr; // null when none is open
};
