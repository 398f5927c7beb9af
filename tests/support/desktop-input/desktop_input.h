// Works windows from outside as a user would: real key and mouse input sent
// to whatever is in front, and the state of other threads' windows read back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Waits until the predicate holds, polling; false after the timeout.
template <class Predicate> bool WaitUntil(Predicate predicate, DWORD nTimeout = 15000) {
    const DWORD nStart = ::GetTickCount();
    for (;;) {
        if (predicate())
            return true;
        if (::GetTickCount() - nStart >= nTimeout)
            return false;
        ::Sleep(30);
    }
}

// UTF-8 for messages.
std::string Narrow(const std::wstring& strText);

// Real input to the active window.
void PressKey(WORD nKey);
void PressKeyWith(WORD nModifier, WORD nKey);
void SendKey(WORD nKey, bool bUp);
void TypeText(const std::wstring& strText);
void ClickAt(POINT ptScreen);
void ClickWindow(HWND hWnd); // at its middle

// Brings the window to the front so that input reaches it.
bool MakeForeground(HWND hWnd);
// The window with the keyboard focus in that thread, or in the window's thread.
HWND FocusOf(DWORD nThreadId);
HWND FocusOf(HWND hWindowOfThread);

std::wstring WindowText(HWND hWnd);
std::wstring ControlText(HWND hDialog, int nId);
std::wstring ClassOf(HWND hWnd);

// The file-name box of a common open or save dialog, or null when the
// dialog has none.
HWND FileNameBox(HWND hFileDialog);
// Types the path into the file dialog's name box and confirms with Return
// (a test failure when the box cannot be reached).
void TypeIntoFileDialog(HWND hFileDialog, const std::wstring& strPath);

// Pixels as drawn now, as RGB values: a rectangle of the screen, or a
// window's client area (or the whole window with its frame).
class CPixels {
  public:
    explicit CPixels(const RECT& rcScreen);
    explicit CPixels(HWND hWnd, bool bWholeWindow = false);
    COLORREF At(int x, int y) const;
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Count(COLORREF cr) const;
    // The longest run of one colour in row y.
    int LongestRun(int y, COLORREF cr) const;
    // First and last row, and first column, holding the colour; -1 when none.
    int FirstRow(COLORREF cr) const;
    int LastRow(COLORREF cr) const;
    int FirstColumn(COLORREF cr) const;

  private:
    void Copy(HDC hdcSource, int x, int y, int nWidth, int nHeight);

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<DWORD> m_arrPixels;
};
