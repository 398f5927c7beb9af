// Window hooks that the test driver places into the report program's thread:
// they record every WM_COMMAND and WM_HELP that reaches a window of that
// thread, sent or posted, into the file named by FAULTPOST_TEST_HOOK_RECORD,
// one line each: "command <id> <code> <sender> <target>" or "help <target>".

#include "record_file.h"

#include <cstdio>

namespace {
void Record(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    char szLine[128] = {};
    if (nMessage == WM_COMMAND)
        std::snprintf(szLine, sizeof(szLine), "command %u %u 0x%llx 0x%llx", LOWORD(wParam), HIWORD(wParam),
                      static_cast<unsigned long long>(lParam), reinterpret_cast<unsigned long long>(hWnd));
    else if (nMessage == WM_HELP)
        std::snprintf(szLine, sizeof(szLine), "help 0x%llx", reinterpret_cast<unsigned long long>(hWnd));
    if (szLine[0])
        AppendRecord("FAULTPOST_TEST_HOOK_RECORD", szLine);
}
} // namespace

// Sent messages.
extern "C" __declspec(dllexport) LRESULT CALLBACK RecordSent(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HC_ACTION) {
        const CWPSTRUCT* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
        Record(pMessage->hwnd, pMessage->message, pMessage->wParam, pMessage->lParam);
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// Posted messages, once each, as they are taken from the queue.
extern "C" __declspec(dllexport) LRESULT CALLBACK RecordPosted(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* pMessage = reinterpret_cast<const MSG*>(lParam);
        Record(pMessage->hwnd, pMessage->message, pMessage->wParam, pMessage->lParam);
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}
