/*
 * Drives windows through the system's input queue and reads back their focus, text and pixels.
 * Input goes to whatever is in front, so a caller first brings its target there with
 * MakeForeground. SendInput returns before the target has handled the events, so results have to
 * be polled for, as TypeIntoFileDialog does with WaitUntil. CPixels copies its pixels once in the
 * constructor, and its queries then work on that copy, whatever the window does later.
 */
#include "desktop_input.h"

#include <gtest/gtest.h>

namespace {
INPUT KeyInput(WORD nKey, bool bUp) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = nKey;
    // Real keys carry a scan code beside the virtual key, so programs that look at it get a
    // matching one.
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(nKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
    return input;
}
} // namespace

std::string Narrow(const std::wstring& strText) {
    // The length is passed explicitly, so no terminator is counted or written. An empty text
    // yields length 0 and so an empty result.
    int nLength = ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string strOut(static_cast<size_t>(nLength > 0 ? nLength : 0), '\0');
    if (nLength > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), &strOut[0],
                              nLength, nullptr, nullptr);
    return strOut;
}

void PressKey(WORD nKey) {
    // Down and up go in one SendInput call, so no other input can slip in between them.
    INPUT inputs[] = {KeyInput(nKey, false), KeyInput(nKey, true)};
    ::SendInput(2, inputs, sizeof(INPUT));
}

void PressKeyWith(WORD nModifier, WORD nKey) {
    // The modifier goes down first and up last, so it is held for the whole stroke of the key.
    INPUT inputs[] = {KeyInput(nModifier, false), KeyInput(nKey, false), KeyInput(nKey, true),
                      KeyInput(nModifier, true)};
    ::SendInput(4, inputs, sizeof(INPUT));
}

// Sends one half of a stroke; a key sent down stays down until the caller sends it up.
void SendKey(WORD nKey, bool bUp) {
    INPUT input = KeyInput(nKey, bUp);
    ::SendInput(1, &input, sizeof(INPUT));
}

void TypeText(const std::wstring& strText) {
    // Goes by UTF-16 units: a character outside the basic plane is sent as its two surrogates, one
    // after the other.
    for (wchar_t ch : strText) {
        INPUT inputs[2] = {};
        for (int i = 0; i < 2; ++i) {
            inputs[i].type = INPUT_KEYBOARD;
            inputs[i].ki.wScan = ch;
            // With KEYEVENTF_UNICODE the unit travels in wScan and wVk must stay 0, so the text
            // does not depend on the keyboard layout.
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
    // Absolute mouse input divides the primary screen into 65536 steps each way. On a width of
    // 1920, x = 960 gives (62914560 + 960) / 1920 = 32768. The LL keeps the product in 64 bits, as
    // 32-bit arithmetic would overflow from x = 32768 on.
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
    // The request is not taken as success, since the system may refuse or delay it. Each poll
    // checks first and asks again if needed, so true means the window was really seen in front.
    return WaitUntil(
        [&] {
            if (::GetForegroundWindow() == hWnd)
                return true;
            ::SetForegroundWindow(hWnd);
            return false;
        },
        10000);
}

// Null means either that no window of the thread has the focus or that the query failed.
HWND FocusOf(DWORD nThreadId) {
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless cbSize is set.
    info.cbSize = sizeof(info);
    return ::GetGUIThreadInfo(nThreadId, &info) ? info.hwndFocus : nullptr;
}

HWND FocusOf(HWND hWindowOfThread) {
    return FocusOf(::GetWindowThreadProcessId(hWindowOfThread, nullptr));
}

// Sends the messages itself because GetWindowText does not fetch the text of controls in other
// processes. The timeout keeps a hung window from blocking the caller.
std::wstring WindowText(HWND hWnd) {
    DWORD_PTR nLength = 0;
    if (!::SendMessageTimeoutW(hWnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &nLength))
        return L"<no answer>";
    // WM_GETTEXT counts the terminator in the buffer size, so the buffer must be larger than the
    // reported length.
    std::vector<wchar_t> buffer(nLength + 2);
    DWORD_PTR nCopied = 0;
    ::SendMessageTimeoutW(hWnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                          SMTO_ABORTIFHUNG, 10000, &nCopied);
    return std::wstring(buffer.data(), nCopied);
}

std::wstring ControlText(HWND hDialog, int nId) {
    HWND hControl = ::GetDlgItem(hDialog, nId);
    // A missing control gives a marker text, which differs from the empty text of an existing one.
    return hControl ? WindowText(hControl) : L"<no control>";
}

std::wstring ClassOf(HWND hWnd) {
    // Names over 63 characters are cut to fit; the zeroed array gives an empty name when the call
    // fails.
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
                // EnumChildWindows also visits nested children, so the depth of the edit does not
                // matter.
                if (ClassOf(hWnd) != L"Edit")
                    return TRUE;
                *reinterpret_cast<HWND*>(lParam) = hWnd;
                // Stops at the first edit found.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&hEdit));
        // A combo box without an edit is returned itself.
        return hEdit ? hEdit : hCombo;
    }
    return ::GetDlgItem(hFileDialog, 0x480);
}

// The ASSERT macros only leave this function, so a caller that must not go on after a failure has
// to check for it.
void TypeIntoFileDialog(HWND hFileDialog, const std::wstring& strPath) {
    ASSERT_TRUE(MakeForeground(hFileDialog));
    HWND hBox = FileNameBox(hFileDialog);
    ASSERT_NE(hBox, nullptr);
    // Typed keys go to the focused window, so typing waits until that is the name box.
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(hFileDialog) == hBox; }, 10000))
        << "no focus in the name box: " << Narrow(ClassOf(FocusOf(hFileDialog))) << " "
        << ::GetDlgCtrlID(FocusOf(hFileDialog)) << " box " << Narrow(ClassOf(hBox)) << " "
        << ::GetDlgCtrlID(hBox);
    // Replace whatever name the dialog offers.
    ::SendMessageW(hBox, EM_SETSEL, 0, -1);
    TypeText(strPath);
    // Return is held back until the box shows exactly the path, so a partly typed name is not
    // confirmed.
    ASSERT_TRUE(WaitUntil([&] { return WindowText(hBox) == strPath; })) << "typed text did not arrive";
    PressKey(VK_RETURN);
}

CPixels::CPixels(const RECT& rcScreen) {
    HDC hdcScreen = ::GetDC(nullptr);
    Copy(hdcScreen, rcScreen.left, rcScreen.top, rcScreen.right - rcScreen.left,
         rcScreen.bottom - rcScreen.top);
    ::ReleaseDC(nullptr, hdcScreen);
}

// Pending painting is done before the copy, so the pixels show the window's current state. The
// window DC has its origin at the frame's corner, hence the shift of the window rectangle to 0, 0;
// after it, right and bottom are the width and height.
CPixels::CPixels(HWND hWnd, bool bWholeWindow) {
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rc;
    if (bWholeWindow) {
        ::GetWindowRect(hWnd, &rc);
        ::OffsetRect(&rc, -rc.left, -rc.top);
    } else {
        ::GetClientRect(hWnd, &rc);
    }
    HDC hdcWindow = bWholeWindow ? ::GetWindowDC(hWnd) : ::GetDC(hWnd);
    Copy(hdcWindow, 0, 0, rc.right, rc.bottom);
    ::ReleaseDC(hWnd, hdcWindow);
}

void CPixels::Copy(HDC hdcSource, int x, int y, int nWidth, int nHeight) {
    // An empty area leaves both sizes 0 and no pixels: Count then gives 0 and the row and column
    // searches -1.
    if (nWidth <= 0 || nHeight <= 0)
        return;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_nWidth;
    // A negative height stores the rows top down, so that row 0 is the top one as At expects.
    info.bmiHeader.biHeight = -m_nHeight;
    info.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel, rows have no padding and can be copied as one block.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HDC hdcMemory = ::CreateCompatibleDC(hdcSource);
    HBITMAP hBitmap = ::CreateDIBSection(hdcSource, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = ::SelectObject(hdcMemory, hBitmap);
    ::BitBlt(hdcMemory, 0, 0, m_nWidth, m_nHeight, hdcSource, x, y, SRCCOPY);
    ::GdiFlush();
    // The bits belong to the bitmap, so they are copied before it is deleted, and after GdiFlush
    // has completed the batched drawing.
    const DWORD* pPixels = static_cast<const DWORD*>(pBits);
    m_arrPixels.assign(pPixels, pPixels + static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight));
    ::SelectObject(hdcMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hdcMemory);
}

// There is no range check: x and y must lie within Width() and Height().
COLORREF CPixels::At(int x, int y) const {
    DWORD n = m_arrPixels[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)];
    // The bitmap keeps red in the high colour byte, COLORREF in the lowest: 0x00FF0000 becomes
    // 0x000000FF, pure red.
    return RGB((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
}

int CPixels::Count(COLORREF cr) const {
    int nCount = 0;
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            nCount += At(x, y) == cr;
    return nCount;
}

int CPixels::LongestRun(int y, COLORREF cr) const {
    int nBest = 0, nRun = 0;
    for (int x = 0; x < m_nWidth; ++x) {
        // Another colour resets the run: for the row A A B A and colour A it goes 1, 2, 0, 1, and
        // the best stays 2.
        nRun = At(x, y) == cr ? nRun + 1 : 0;
        nBest = nRun > nBest ? nRun : nBest;
    }
    return nBest;
}

int CPixels::FirstRow(COLORREF cr) const {
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            if (At(x, y) == cr)
                return y;
    return -1;
}

int CPixels::LastRow(COLORREF cr) const {
    for (int y = m_nHeight - 1; y >= 0; --y)
        for (int x = 0; x < m_nWidth; ++x)
            if (At(x, y) == cr)
                return y;
    return -1;
}

// Columns form the outer loop, so the first hit is the leftmost one in any row.
int CPixels::FirstColumn(COLORREF cr) const {
    for (int x = 0; x < m_nWidth; ++x)
        for (int y = 0; y < m_nHeight; ++y)
            if (At(x, y) == cr)
                return x;
    return -1;
}
