/*
 * Loads a library by name; failure gives null, which GetProc accepts.
 */
#include "framework/system_library.h"

HMODULE LoadSystemLibrary(const wchar_t* pszName) {
    return ::LoadLibraryExW(pszName, nullptr,
                            LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}
