/*
 * Drives windows the way a user would, for the end-to-end tests. Keys and clicks go through
 * SendInput into the system's input queue, so they reach whichever window has the focus or lies
 * under the pointer, and they arrive some time after the call returns. Tests therefore bring a
 * window to the front first, send input, then wait until the text or focus they expect can be read
 * back.
 */
#include "desktop_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
INPUT KeyInput(WORD nKey, bool bUp) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = nKey;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(nKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
    return input;
}
} // namespace

std::string Narrow(const std::wstring& strText) {
    int nLength = ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()),
                                        nullptr, 0, nullptr, nullptr);
    // Both conversions take the explicit length, so no terminator is counted or written. Empty
    // text gives length 0 and skips the second call.
    std::string strOut(static_cast<size_t>(nLength > 0 ? nLength : 0), '\0');
    if (nLength > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), &strOut[0],
                              nLength, nullptr, nullptr);
    return strOut;
}

void PressKey(WORD nKey) {
    INPUT inputs[] = {KeyInput(nKey, false), KeyInput(nKey, true)};
    ::SendInput(2, inputs, sizeof(INPUT));
}

void PressKeyWith(WORD nModifier, WORD nKey) {
    // The modifier goes down first and comes up last, so the key's press and release both happen
    // while it is held. One SendInput call keeps other input from slipping in between.
    INPUT inputs[] = {KeyInput(nModifier, false), KeyInput(nKey, false), KeyInput(nKey, true),
                      KeyInput(nModifier, true)};
    ::SendInput(4, inputs, sizeof(INPUT));
}

// Sends half a keystroke, so a test can hold a key down or repeat it. The caller must send the
// matching release, or the key stays down for later input.
void SendKey(WORD nKey, bool bUp) {
    INPUT input = KeyInput(nKey, bUp);
    ::SendInput(1, &input, sizeof(INPUT));
}

void TypeText(const std::wstring& strText) {
    for (wchar_t ch : strText) {
        INPUT inputs[2] = {};
        for (int i = 0; i < 2; ++i) {
            inputs[i].type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE the character travels in wScan and wVk stays 0, so the text
            // does not depend on the keyboard layout.
            inputs[i].ki.wScan = ch;
            inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
        }
        ::SendInput(2, inputs, sizeof(INPUT));
    }
}

void ClickAt(POINT ptScreen) {
    // Every event carries the place itself: a warped pointer alone can be
    // overtaken by a late motion event of the display.
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    const int nWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int nHeight = ::GetSystemMetrics(SM_CYSCREEN);
    // Absolute mouse input spans 0 to 65535 across the primary screen, whatever its resolution.
    // Half the width is added to round to the nearest unit: x = 960 on a 1920 wide screen gives
    // 32768.
    const LONG nX = static_cast<LONG>((ptScreen.x * 65536LL + nWidth / 2) / nWidth);
    const LONG nY = static_cast<LONG>((ptScreen.y * 65536LL + nHeight / 2) / nHeight);
    INPUT inputs[3] = {};
    const DWORD dwFlags[3] = {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        inputs[i].type = INPUT_MOUSE;
        inputs[i].mi.dx = nX;
        inputs[i].mi.dy = nY;
        inputs[i].mi.dwFlags = dwFlags[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    ::SendInput(3, inputs, sizeof(INPUT));
}

void ClickWindow(HWND hWnd) {
    RECT rc = {};
    ::GetWindowRect(hWnd, &rc);
    ClickAt({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

bool MakeForeground(HWND hWnd) {
    // Windows may refuse SetForegroundWindow, so the request is repeated, and success is judged by
    // which window is really in front.
    return WaitUntil(
        [&] {
            if (::GetForegroundWindow() == hWnd)
                return true;
            ::SetForegroundWindow(hWnd);
            return false;
        },
        10000);
}

HWND FocusOf(DWORD nThreadId) {
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless cbSize is set. It is used because GetFocus sees just the
    // calling thread's own focus; a failed query looks the same as no focus, nullptr.
    info.cbSize = sizeof(info);
    return ::GetGUIThreadInfo(nThreadId, &info) ? info.hwndFocus : nullptr;
}

HWND FocusOf(HWND hWindowOfThread) {
    return FocusOf(::GetWindowThreadProcessId(hWindowOfThread, nullptr));
}

std::wstring WindowText(HWND hWnd) {
    DWORD_PTR nLength = 0;
    // The text is fetched by message because GetWindowText does not read a control's text in
    // another process. The timeout keeps a hung window from blocking the test, and the marker text
    // shows up in the failed comparison.
    if (!::SendMessageTimeoutW(hWnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &nLength))
        return L"<no answer>";
    std::vector<wchar_t> buffer(nLength + 2);
    DWORD_PTR nCopied = 0;
    ::SendMessageTimeoutW(hWnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                          SMTO_ABORTIFHUNG, 10000, &nCopied);
    return std::wstring(buffer.data(), nCopied);
}

std::wstring ControlText(HWND hDialog, int nId) {
    HWND hControl = ::GetDlgItem(hDialog, nId);
    // The marker keeps a missing control apart from one whose text is empty.
    return hControl ? WindowText(hControl) : L"<no control>";
}

std::wstring ClassOf(HWND hWnd) {
    wchar_t szClass[64] = {};
    ::GetClassNameW(hWnd, szClass, 64);
    return szClass;
}

HWND FileNameBox(HWND hFileDialog) {
    // The explorer-style dialog's file-name combo box (0x47C) holds its edit
    // one or two levels down; the old-style dialog has the edit 0x480.
    HWND hCombo = ::GetDlgItem(hFileDialog, 0x47C);
    if (hCombo) {
        HWND hEdit = nullptr;
        ::EnumChildWindows(
            hCombo,
            [](HWND hWnd, LPARAM lParam) -> BOOL {
                if (ClassOf(hWnd) != L"Edit")
                    return TRUE;
                *reinterpret_cast<HWND*>(lParam) = hWnd;
                // EnumChildWindows visits all levels below the combo box; returning FALSE stops it
                // at the first edit.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&hEdit));
        return hEdit ? hEdit : hCombo;
    }
    return ::GetDlgItem(hFileDialog, 0x480);
}

// The ASSERT macros return from this function alone, so a caller that must stop too has to check
// for failure itself.
void TypeIntoFileDialog(HWND hFileDialog, const std::wstring& strPath) {
    ASSERT_TRUE(MakeForeground(hFileDialog));
    HWND hBox = FileNameBox(hFileDialog);
    ASSERT_NE(hBox, nullptr);
    // Typed keys go to the focused control, so typing before the name box has the focus would lose
    // the first characters.
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(hFileDialog) == hBox; }, 10000))
        << "no focus in the name box: " << Narrow(ClassOf(FocusOf(hFileDialog))) << " "
        << ::GetDlgCtrlID(FocusOf(hFileDialog)) << " box " << Narrow(ClassOf(hBox)) << " "
        << ::GetDlgCtrlID(hBox);
    // Replace whatever name the dialog offers.
    ::SendMessageW(hBox, EM_SETSEL, 0, -1);
    TypeText(strPath);
    // Enter is held back until the box shows the whole path, so a lost character fails here and
    // not as a wrong file later.
    ASSERT_TRUE(WaitUntil([&] { return WindowText(hBox) == strPath; })) << "typed text did not arrive";
    PressKey(VK_RETURN);
}
