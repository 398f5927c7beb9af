#pragma once
// Drag and drop onto the attachment list: an OLE drop target registered on
// the list window that accepts the desktop shell's file lists (CF_HDROP).
//
// COleDropTarget is the COM side (IDropTarget, registration); it lives inside
// its owner, so the reference count does not decide its life.

#include "details/file_list_ctrl.h"
#include "shell/attachment.h"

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

class CFileListDropTarget : public COleDropTarget {
  public:
    void BindList(CFileListCtrl* pList, CAttachmentArray* pAttachments) {
        m_pList = pList;
        m_pAttachments = pAttachments;
        m_bCanDrop = 0;
    }

    // Adds the dropped files that are acceptable; false when the data holds
    // no readable file list.
    bool AddDroppedFiles(IDataObject* pDataObject);

    CFileListCtrl* m_pList = nullptr;
    CAttachmentArray* m_pAttachments = nullptr;
    BOOL m_bCanDrop = 0; // the drag in progress may be dropped

  protected:
    DWORD OnDragEnter(CWnd* pWnd, IDataObject* pDataObject, DWORD dwKeyState, POINT point) override;
    DWORD OnDragOver(CWnd* pWnd, IDataObject* pDataObject, DWORD dwKeyState, POINT point) override;
    BOOL OnDrop(CWnd* pWnd, IDataObject* pDataObject, DWORD dropEffect, POINT point) override;
    void OnDragLeave(CWnd* pWnd) override;

  private:
    // A path that may become a new row: readable into 260 characters, not a
    // folder, attributes readable, no row yet.
    bool IsNewFile(const wchar_t* pszPath) const;
};
