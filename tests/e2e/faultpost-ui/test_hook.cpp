// A window hook that the test driver places into the report program's thread:
// it records every WM_COMMAND and WM_HELP sent to a window of that thread
// into the file named by FAULTPOST_TEST_HOOK_RECORD, one line each:
// "command <id> <code> <sender> <target>" or "help <target>".

#include "record_file.h"

#include <cstdio>

extern "C" __declspec(dllexport) LRESULT CALLBACK RecordCommands(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION)
    {
        const CWPSTRUCT* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
        char szLine[128] = {};
        if (pMessage->message == WM_COMMAND)
            std::snprintf(szLine, sizeof(szLine), "command %u %u 0x%llx 0x%llx", LOWORD(pMessage->wParam),
                          HIWORD(pMessage->wParam), static_cast<unsigned long long>(pMessage->lParam),
                          reinterpret_cast<unsigned long long>(pMessage->hwnd));
        else if (pMessage->message == WM_HELP)
            std::snprintf(szLine, sizeof(szLine), "help 0x%llx",
                          reinterpret_cast<unsigned long long>(pMessage->hwnd));
        if (szLine[0])
            AppendRecord("FAULTPOST_TEST_HOOK_RECORD", szLine);
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}
