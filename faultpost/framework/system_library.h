// Libraries loaded at run time by bare name. Only the program's own folder and
// the system folder are searched, never the current directory, so a library
// planted in the folder the program was started from is not picked up.
#pragma once

#include <windows.h>

HMODULE LoadSystemLibrary(const wchar_t* pszName);

// A typed lookup of an entry point: GetProc<decltype(&Fn)>(hModule, "Fn").
template <class Fn> Fn GetProc(HMODULE hModule, const char* pszName) {
    FARPROC pfn = hModule ? ::GetProcAddress(hModule, pszName) : nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(pfn));
}
