/*
 * Binds window objects to window handles through a map and routes messages to them. SubclassWindow
 * installs SubclassProc with the object's address as its data; messages then go to WindowProc,
 * which offers WM_COMMAND and WM_NOTIFY to the bound control that sent them, searches the message
 * maps next, and finally falls back to the former window procedure. The destructor or WM_NCDESTROY
 * undoes the binding. The map has no lock, so all of this must stay on one thread.
 */
#include "framework/wnd.h"

#include <commctrl.h>

#include <unordered_map>
#include <vector>

namespace {
// The program's windows live on one thread, so one map serves.
std::unordered_map<HWND, CWnd*>& HandleMap() {
    static std::unordered_map<HWND, CWnd*> s_map;
    return s_map;
}

// Procedure and id together identify the subclass, so installing and removing it must use the same
// pair.
constexpr UINT_PTR kSubclassId = 0x46505731; // any constant unique to this framework
} // namespace

CWnd::~CWnd() {
    // A window that outlives its object must lose the subclass here, or SubclassProc would go on
    // using a dangling pointer.
    if (m_bSubclassed)
        UnsubclassWindow();
    else if (m_hWnd)
        Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    auto it = HandleMap().find(hWnd);
    return it == HandleMap().end() ? nullptr : it->second;
}

void CWnd::Attach(HWND hWnd) {
    m_hWnd = hWnd;
    if (hWnd)
        HandleMap()[hWnd] = this;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd) {
        auto it = HandleMap().find(hWnd);
        // Erases the entry only while it still points to this object; a later Attach of the same
        // handle may have given it to another one.
        if (it != HandleMap().end() && it->second == this)
            HandleMap().erase(it);
    }
    m_hWnd = nullptr;
    return hWnd;
}

bool CWnd::SubclassWindow(HWND hWnd) {
    // Keeps the binding one to one: an object holds one window at a time, and a window already in
    // the map is refused.
    if (!hWnd || m_hWnd || FromHandlePermanent(hWnd))
        return false;
    // The handle is set first so that PreSubclassWindow can use it. The map entry follows only
    // after the subclass is installed, so a failure has just the handle to reset.
    m_hWnd = hWnd;
    PreSubclassWindow();
    if (!::SetWindowSubclass(hWnd, &CWnd::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        m_hWnd = nullptr;
        return false;
    }
    m_bSubclassed = true;
    Attach(hWnd);
    return true;
}

bool CWnd::SubclassDlgItem(UINT nId, CWnd* pParent) {
    if (!pParent || !pParent->m_hWnd)
        return false;
    return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nId)));
}

HWND CWnd::UnsubclassWindow() {
    if (m_bSubclassed && m_hWnd)
        ::RemoveWindowSubclass(m_hWnd, &CWnd::SubclassProc, kSubclassId);
    m_bSubclassed = false;
    return Detach();
}

std::wstring CWnd::GetWindowText() const {
    int nLength = ::GetWindowTextLengthW(m_hWnd);
    if (nLength <= 0)
        return std::wstring();
    // One more element for the terminating zero. The reported length can exceed the real one, so
    // the result is cut to what was read.
    std::vector<wchar_t> buffer(static_cast<size_t>(nLength) + 1);
    int nRead = ::GetWindowTextW(m_hWnd, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), nRead > 0 ? static_cast<size_t>(nRead) : 0);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // Tested after the offer, so the stop window itself still gets its turn.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

bool CWnd::OnWndMsg(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    for (const SMessageMap* pMap = GetMessageMap(); pMap; pMap = pMap->pBaseMap) {
        for (size_t i = 0; i < pMap->nCount; ++i) {
            const SMessageEntry& entry = pMap->pEntries[i];
            if (entry.nMessage != nMessage)
                continue;
            // The low word holds the id and the high word the code: EN_CHANGE (0x0300) from
            // control 5 arrives as 0x03000005.
            if (nMessage == WM_COMMAND && (entry.nId != LOWORD(wParam) || entry.nCode != HIWORD(wParam)))
                continue;
            if (nMessage == WM_NOTIFY) {
                const NMHDR* pHdr = reinterpret_cast<const NMHDR*>(lParam);
                if (!pHdr || entry.nId != pHdr->idFrom || entry.nCode != pHdr->code)
                    continue;
            }
            // A handler that answers false does not end the search: later entries and then the
            // base maps are still tried.
            if (entry.pfnCall(this, wParam, lParam, pResult))
                return true;
        }
    }
    return false;
}

bool CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return false;
}

bool CWnd::ReflectToChild(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Stays null for menu and accelerator commands, whose lParam is zero, so those are not
    // reflected.
    HWND hChild = nullptr;
    if (nMessage == WM_COMMAND)
        hChild = reinterpret_cast<HWND>(lParam);
    else if (nMessage == WM_NOTIFY && lParam)
        hChild = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    CWnd* pChild = FromHandlePermanent(hChild);
    return pChild && pChild->OnChildNotify(nMessage, wParam, lParam, pResult);
}

LRESULT CWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if ((nMessage == WM_COMMAND || nMessage == WM_NOTIFY) &&
        ReflectToChild(nMessage, wParam, lParam, &lResult))
        return lResult;
    if (OnWndMsg(nMessage, wParam, lParam, &lResult))
        return lResult;
    return DefWindowProcSub(nMessage, wParam, lParam);
}

LRESULT CWnd::DefWindowProcSub(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    return ::DefSubclassProc(m_hWnd, nMessage, wParam, lParam);
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR dwRefData) {
    CWnd* pWnd = reinterpret_cast<CWnd*>(dwRefData);
    LRESULT lResult = 0;
    try {
        lResult = pWnd->WindowProc(nMessage, wParam, lParam);
    } catch (...) {
        // No exception may unwind through the system's frames.
        lResult = 0;
    }
    if (nMessage == WM_NCDESTROY) {
        // The window goes away before its object: let go of it here.
        ::RemoveWindowSubclass(hWnd, &CWnd::SubclassProc, kSubclassId);
        pWnd->m_bSubclassed = false;
        pWnd->Detach();
    }
    return lResult;
}
