#include "details/file_list_drop_target.h"

#include "details/attachment_rows.h"

#include <shellapi.h>

namespace {
// The shell's file list of a drag, locked for reading; released at the end.
class CDroppedFiles {
  public:
    explicit CDroppedFiles(IDataObject* pDataObject) {
        if (!pDataObject)
            return;
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        if (FAILED(pDataObject->GetData(&format, &m_medium)))
            return;
        m_bHaveMedium = true;
        if (m_medium.tymed == TYMED_HGLOBAL && m_medium.hGlobal)
            m_pLocked = ::GlobalLock(m_medium.hGlobal);
    }
    ~CDroppedFiles() {
        if (m_pLocked)
            ::GlobalUnlock(m_medium.hGlobal);
        if (m_bHaveMedium)
            ::ReleaseStgMedium(&m_medium);
    }
    CDroppedFiles(const CDroppedFiles&) = delete;
    CDroppedFiles& operator=(const CDroppedFiles&) = delete;

    bool IsOpen() const { return m_pLocked != nullptr; }
    UINT Count() const { return ::DragQueryFileW(Drop(), 0xFFFFFFFF, nullptr, 0); }
    // False when the path does not fit a buffer of MAX_PATH characters.
    bool Path(UINT nIndex, wchar_t (&szPath)[MAX_PATH]) const {
        const UINT nLength = ::DragQueryFileW(Drop(), nIndex, nullptr, 0);
        if (nLength == 0 || nLength >= MAX_PATH)
            return false;
        return ::DragQueryFileW(Drop(), nIndex, szPath, MAX_PATH) == nLength;
    }

  private:
    HDROP Drop() const { return static_cast<HDROP>(m_medium.hGlobal); }

    STGMEDIUM m_medium = {};
    bool m_bHaveMedium = false;
    void* m_pLocked = nullptr;
};

DWORD EffectOf(BOOL bCanDrop) {
    return bCanDrop ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}
} // namespace

COleDropTarget::~COleDropTarget() {
    Revoke();
    if (m_pDragData)
        m_pDragData->Release();
}

BOOL COleDropTarget::Register(CWnd* pWnd) {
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

bool CFileListDropTarget::IsNewFile(const wchar_t* pszPath) const {
    const DWORD dwAttributes = ::GetFileAttributesW(pszPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return m_pList && m_pList->FindItemText(pszPath) < 0;
}

DWORD CFileListDropTarget::OnDragEnter(CWnd*, IDataObject* pDataObject, DWORD, POINT) {
    m_bCanDrop = 0;
    CDroppedFiles files(pDataObject);
    if (files.IsOpen()) {
        const UINT nCount = files.Count();
        wchar_t szPath[MAX_PATH] = {};
        for (UINT i = 0; i < nCount && !m_bCanDrop; ++i)
            m_bCanDrop = files.Path(i, szPath) && IsNewFile(szPath);
    }
    return EffectOf(m_bCanDrop);
}

DWORD CFileListDropTarget::OnDragOver(CWnd*, IDataObject*, DWORD, POINT) {
    // Decided once at the entry: neither keys nor position change it.
    return EffectOf(m_bCanDrop);
}

void CFileListDropTarget::OnDragLeave(CWnd*) {
    m_bCanDrop = 0;
}

BOOL CFileListDropTarget::OnDrop(CWnd*, IDataObject* pDataObject, DWORD, POINT) {
    const bool bResult = AddDroppedFiles(pDataObject);
    m_bCanDrop = 0;
    return bResult;
}

bool CFileListDropTarget::AddDroppedFiles(IDataObject* pDataObject) {
    if (!m_pList || !m_pList->m_hWnd || !m_pAttachments)
        return false;
    int nPosition = m_pList->GetItemCount();
    {
        CDroppedFiles files(pDataObject);
        if (!files.IsOpen())
            return false;
        const UINT nCount = files.Count();
        for (UINT i = 0; i < nCount; ++i) {
            wchar_t szPath[MAX_PATH] = {};
            if (!files.Path(i, szPath) || !IsNewFile(szPath))
                continue;
            const int nRow = AttachUserFile(*m_pList, *m_pAttachments, szPath, nPosition);
            if (nRow >= 0)
                nPosition = nRow + 1;
        }
    }
    const int nLast = nPosition - 1;
    SelectRow(*m_pList, nLast);
    AutoSizeListColumns(*m_pList, -1);
    if (nLast >= 0)
        m_pList->EnsureVisible(nLast, FALSE);
    return true;
}
