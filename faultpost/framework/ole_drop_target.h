// An OLE drop target registered on one window: the COM side (IDropTarget,
// registration) with overridable handlers. It lives inside its owner, so the
// reference count does not decide its life.
#pragma once

#include "framework/wnd.h"

#include <ole2.h>

class COleDropTarget : public IDropTarget {
  public:
    COleDropTarget() = default;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;
    virtual ~COleDropTarget();

    // Registers the target on the window (OLE must be initialised on this
    // thread); false when the platform refuses.
    BOOL Register(CWnd* pWnd);
    // Takes the registration back; it must happen before the window goes.
    void Revoke();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDropTarget
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObject, DWORD grfKeyState, POINTL pt,
                                        DWORD* pdwEffect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObject, DWORD grfKeyState, POINTL pt,
                                   DWORD* pdwEffect) override;

  protected:
    virtual DWORD OnDragEnter(CWnd* pWnd, IDataObject* pDataObject, DWORD dwKeyState, POINT point);
    virtual DWORD OnDragOver(CWnd* pWnd, IDataObject* pDataObject, DWORD dwKeyState, POINT point);
    virtual BOOL OnDrop(CWnd* pWnd, IDataObject* pDataObject, DWORD dropEffect, POINT point);
    virtual void OnDragLeave(CWnd* pWnd);

    CWnd* m_pRegisteredWnd = nullptr;

  private:
    IDataObject* m_pDragData = nullptr; // held from DragEnter to DragLeave or Drop
    LONG m_nRefs = 0;
};
