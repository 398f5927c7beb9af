// The window object of the framework: a non-owning window handle, the table
// dispatch of messages, the takeover (subclassing) of a control window, and
// the pre-translation of messages before the dialog manager sees them.
#pragma once

#include "framework/message_map.h"

#include <windows.h>

#include <string>

class CWnd {
  public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    // The object bound to a window of this thread, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // Takes over the messages of an existing window (a control of a dialog).
    bool SubclassWindow(HWND hWnd);
    bool SubclassDlgItem(UINT nId, CWnd* pParent);
    HWND UnsubclassWindow();

    // Offered every queued message for this window or one of its children
    // before it is dispatched; true consumes it.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // Offers the message to the objects of its window and of each parent up
    // to hWndStop; true when one of them consumed it.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    static const SMessageMap* GetThisMessageMap() { return nullptr; }
    virtual const SMessageMap* GetMessageMap() const { return GetThisMessageMap(); }

    // Small conveniences over the handle.
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    std::wstring GetWindowText() const;
    void SetWindowText(const std::wstring& strText) { ::SetWindowTextW(m_hWnd, strText.c_str()); }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)); }
    void SetFont(HFONT hFont, BOOL bRedraw) const {
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), bRedraw);
    }
    // Invalidates, erases and repaints at once.
    void RedrawNow() const {
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }

    HWND m_hWnd = nullptr;

  protected:
    // Called after the window is known and before its messages are taken over.
    virtual void PreSubclassWindow() {}

    // Messages of a taken-over window: the table first, then the original class.
    virtual LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // The original window procedure of a taken-over window.
    LRESULT DefWindowProcSub(UINT nMessage, WPARAM wParam, LPARAM lParam);

    // Looks the message up in the class's tables.
    bool OnWndMsg(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // A WM_COMMAND or WM_NOTIFY of this control, offered to it before its parent
    // handles it; true when the control handled it itself.
    virtual bool OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Offers a WM_COMMAND or WM_NOTIFY to the bound control that sent it.
    static bool ReflectToChild(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Binds the object and the window to each other (handle map), or unbinds.
    void Attach(HWND hWnd);
    HWND Detach();

  private:
    static LRESULT CALLBACK SubclassProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR uIdSubclass, DWORD_PTR dwRefData);
    bool m_bSubclassed = false;
};
