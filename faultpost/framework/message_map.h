// Static message tables: each window class lists the messages it handles and
// the member that handles each one. Handlers receive unpacked arguments; the
// adapters below unpack them and report the message's result.
#pragma once

#include <windows.h>

#include <cstddef>
#include <iterator>

class CWnd;

// pfnCall answers false when the handler leaves the message to the default.
struct SMessageEntry {
    UINT nMessage;
    UINT nId;   // control id, for WM_COMMAND and WM_NOTIFY entries
    UINT nCode; // notification code, for WM_COMMAND and WM_NOTIFY entries
    bool (*pfnCall)(CWnd* pWnd, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

// A class's table, chained to the table of its base class.
struct SMessageMap {
    const SMessageMap* pBaseMap;
    const SMessageEntry* pEntries;
    size_t nCount;
};

#ifndef WM_KICKIDLE
#define WM_KICKIDLE 0x036A
#endif

namespace Msg {
template <class T> struct MemberOf;
template <class C, class R, class... A> struct MemberOf<R (C::*)(A...)> { using Class = C; };
template <auto Fn> using ClassOf = typename MemberOf<decltype(Fn)>::Class;

template <auto Fn> ClassOf<Fn>* Self(CWnd* pWnd) {
    return static_cast<ClassOf<Fn>*>(pWnd);
}

// void OnXxx(): a command or notice without arguments.
template <auto Fn> bool CallVoid(CWnd* p, WPARAM, LPARAM, LRESULT* pResult) {
    (Self<Fn>(p)->*Fn)();
    *pResult = 0;
    return true;
}

// LRESULT OnXxx(WPARAM, LPARAM): raw arguments.
template <auto Fn> bool CallRaw(CWnd* p, WPARAM w, LPARAM l, LRESULT* pResult) {
    *pResult = (Self<Fn>(p)->*Fn)(w, l);
    return true;
}

// BOOL OnEraseBkgnd(HDC)
template <auto Fn> bool CallEraseBkgnd(CWnd* p, WPARAM w, LPARAM, LRESULT* pResult) {
    *pResult = (Self<Fn>(p)->*Fn)(reinterpret_cast<HDC>(w));
    return true;
}

// BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT nMessage)
template <auto Fn> bool CallSetCursor(CWnd* p, WPARAM w, LPARAM l, LRESULT* pResult) {
    *pResult = (Self<Fn>(p)->*Fn)(reinterpret_cast<HWND>(w), LOWORD(l), HIWORD(l));
    return true;
}

// void OnMouseMove(UINT nFlags, POINT pt)
template <auto Fn> bool CallMouseMove(CWnd* p, WPARAM w, LPARAM l, LRESULT* pResult) {
    POINT pt = {static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    (Self<Fn>(p)->*Fn)(static_cast<UINT>(w), pt);
    *pResult = 0;
    return true;
}

// void OnTimer(UINT_PTR nIdEvent)
template <auto Fn> bool CallTimer(CWnd* p, WPARAM w, LPARAM, LRESULT* pResult) {
    (Self<Fn>(p)->*Fn)(static_cast<UINT_PTR>(w));
    *pResult = 0;
    return true;
}

// void OnSetFocus(HWND hOther) and OnKillFocus(HWND hOther)
template <auto Fn> bool CallFocus(CWnd* p, WPARAM w, LPARAM, LRESULT* pResult) {
    (Self<Fn>(p)->*Fn)(reinterpret_cast<HWND>(w));
    *pResult = 0;
    return true;
}

// void OnNcPaint(HRGN)
template <auto Fn> bool CallNcPaint(CWnd* p, WPARAM w, LPARAM, LRESULT* pResult) {
    (Self<Fn>(p)->*Fn)(reinterpret_cast<HRGN>(w));
    *pResult = 0;
    return true;
}

// BOOL OnHelpInfo(HELPINFO*)
template <auto Fn> bool CallHelpInfo(CWnd* p, WPARAM, LPARAM l, LRESULT* pResult) {
    *pResult = (Self<Fn>(p)->*Fn)(reinterpret_cast<HELPINFO*>(l));
    return true;
}

template <class T> struct NoticeOf;
template <class C, class N> struct NoticeOf<void (C::*)(N*, LRESULT*)> { using Type = N; };

// void OnXxx(const NMXXX* pNotice, LRESULT* pResult): a WM_NOTIFY notice,
// its header cast to the handler's structure; the result starts at 0.
template <auto Fn> bool CallNotify(CWnd* p, WPARAM, LPARAM l, LRESULT* pResult) {
    using Notice = typename NoticeOf<decltype(Fn)>::Type;
    *pResult = 0;
    (Self<Fn>(p)->*Fn)(reinterpret_cast<Notice*>(l), pResult);
    return true;
}

// Table entries.
template <auto Fn> constexpr SMessageEntry OnCommand(UINT nId, UINT nCode = 0) {
    return {WM_COMMAND, nId, nCode, &CallVoid<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnNotify(UINT nId, UINT nCode) {
    return {WM_NOTIFY, nId, nCode, &CallNotify<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnMessage(UINT nMessage) {
    return {nMessage, 0, 0, &CallRaw<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnNotice(UINT nMessage) {
    return {nMessage, 0, 0, &CallVoid<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnEraseBkgnd() {
    return {WM_ERASEBKGND, 0, 0, &CallEraseBkgnd<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnPaint() {
    return {WM_PAINT, 0, 0, &CallVoid<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnSetCursor() {
    return {WM_SETCURSOR, 0, 0, &CallSetCursor<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnMouseMove() {
    return {WM_MOUSEMOVE, 0, 0, &CallMouseMove<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnTimer() {
    return {WM_TIMER, 0, 0, &CallTimer<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnSetFocus() {
    return {WM_SETFOCUS, 0, 0, &CallFocus<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnKillFocus() {
    return {WM_KILLFOCUS, 0, 0, &CallFocus<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnSysColorChange() {
    return {WM_SYSCOLORCHANGE, 0, 0, &CallVoid<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnNcPaint() {
    return {WM_NCPAINT, 0, 0, &CallNcPaint<Fn>};
}
template <auto Fn> constexpr SMessageEntry OnHelpInfo() {
    return {WM_HELP, 0, 0, &CallHelpInfo<Fn>};
}
} // namespace Msg

// Declares the table of a class; the class defines GetThisMessageMap with its
// entries and its base class's table as the next one to search. Place it in a
// public section: derived tables chain to it. The access section stays as it was.
#define DECLARE_MESSAGE_TABLE()                                                                              \
    static const SMessageMap* GetThisMessageMap();                                                           \
    const SMessageMap* GetMessageMap() const override {                                                      \
        return GetThisMessageMap();                                                                          \
    }
