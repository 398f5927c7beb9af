/*
 * Receives OLE drag events for one window and hands them to virtual handlers. DragEnter keeps a
 * reference to the data object because DragOver is not given one; DragLeave and Drop release it
 * after their handler has run. The base handlers refuse everything, so a derived class must
 * override them to accept data.
 */
#include "framework/ole_drop_target.h"

// Revoke reads the registered CWnd, so that object must still exist here.
COleDropTarget::~COleDropTarget() {
    Revoke();
    if (m_pDragData)
        m_pDragData->Release();
}

BOOL COleDropTarget::Register(CWnd* pWnd) {
    // One registration at a time: a second call fails until Revoke has cleared the pointer.
    if (!pWnd || !pWnd->m_hWnd || m_pRegisteredWnd)
        return FALSE;
    if (FAILED(::RegisterDragDrop(pWnd->m_hWnd, this)))
        return FALSE;
    m_pRegisteredWnd = pWnd;
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (m_pRegisteredWnd && m_pRegisteredWnd->m_hWnd)
        ::RevokeDragDrop(m_pRegisteredWnd->m_hWnd);
    m_pRegisteredWnd = nullptr;
}

HRESULT COleDropTarget::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
        *ppv = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG COleDropTarget::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&m_nRefs));
}

ULONG COleDropTarget::Release() {
    // The owner's life decides; the count only answers the caller.
    return static_cast<ULONG>(::InterlockedDecrement(&m_nRefs));
}

HRESULT COleDropTarget::DragEnter(IDataObject* pDataObject, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) {
    if (!pdwEffect)
        return E_INVALIDARG;
    // Releases an object still held from an earlier drag before the pointer is overwritten.
    if (m_pDragData)
        m_pDragData->Release();
    m_pDragData = pDataObject;
    if (m_pDragData)
        m_pDragData->AddRef();
    *pdwEffect = OnDragEnter(m_pRegisteredWnd, pDataObject, grfKeyState, {pt.x, pt.y});
    return S_OK;
}

HRESULT COleDropTarget::DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) {
    if (!pdwEffect)
        return E_INVALIDARG;
    *pdwEffect = OnDragOver(m_pRegisteredWnd, m_pDragData, grfKeyState, {pt.x, pt.y});
    return S_OK;
}

HRESULT COleDropTarget::DragLeave() {
    OnDragLeave(m_pRegisteredWnd);
    if (m_pDragData) {
        m_pDragData->Release();
        m_pDragData = nullptr;
    }
    return S_OK;
}

HRESULT COleDropTarget::Drop(IDataObject* pDataObject, DWORD, POINTL pt, DWORD* pdwEffect) {
    if (!pdwEffect)
        return E_INVALIDARG;
    // On entry this holds the effects the source allows, so it is read before the answer replaces
    // it. An accepted drop is reported as a copy, whatever the handler did.
    const DWORD dwEffect = *pdwEffect;
    *pdwEffect =
        OnDrop(m_pRegisteredWnd, pDataObject, dwEffect, {pt.x, pt.y}) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (m_pDragData) {
        m_pDragData->Release();
        m_pDragData = nullptr;
    }
    return S_OK;
}

DWORD COleDropTarget::OnDragEnter(CWnd*, IDataObject*, DWORD, POINT) {
    return DROPEFFECT_NONE;
}

DWORD COleDropTarget::OnDragOver(CWnd*, IDataObject*, DWORD, POINT) {
    return DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd*, IDataObject*, DWORD, POINT) {
    return FALSE;
}

void COleDropTarget::OnDragLeave(CWnd*) {}
