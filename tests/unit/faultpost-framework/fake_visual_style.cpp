// Stand-ins of the platform's visual-style library for the loader's tests,
// built with only some of its functions: none, IsAppThemed alone (saying the
// application is themed), or that and the theme data without the drawing.
#include <windows.h>

#ifdef WITH_IS_APP_THEMED
extern "C" __declspec(dllexport) BOOL WINAPI IsAppThemed() {
    return TRUE;
}
#endif

#ifdef WITH_THEME_DATA
namespace {
int g_nTheme = 0;
} // namespace

extern "C" __declspec(dllexport) HANDLE WINAPI OpenThemeData(HWND, LPCWSTR) {
    return &g_nTheme;
}

extern "C" __declspec(dllexport) HRESULT WINAPI CloseThemeData(HANDLE) {
    return S_OK;
}
#endif
