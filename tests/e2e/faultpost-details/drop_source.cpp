/*
 * Runs a real OLE drag from the calling thread: DragOnto puts the cursor in the middle of a window
 * and starts DoDragDrop, which polls the source until it answers with a drop. The data object
 * hands over its paths as one CF_HDROP memory block, and the source stores the effects it is told.
 * Nothing here sets the poll count back, so a source kept for a second drag drops at its first
 * poll.
 */
#include "drop_source.h"

#include <shlobj.h>

#include <cstring>

HRESULT CFileListData::QueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
        *ppv = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CFileListData::QueryGetData(FORMATETC* pFormat) {
    // tymed is a bit mask, so a caller that accepts several media matches as long as global memory
    // is among them.
    if (!m_bOfferFiles || !pFormat || pFormat->cfFormat != CF_HDROP || !(pFormat->tymed & TYMED_HGLOBAL))
        return DV_E_FORMATETC;
    return S_OK;
}

HRESULT CFileListData::GetData(FORMATETC* pFormat, STGMEDIUM* pMedium) {
    if (QueryGetData(pFormat) != S_OK)
        return DV_E_FORMATETC;
    // DROPFILES, then each path with its terminator, then one more terminator.
    size_t nChars = 1;
    for (const std::wstring& strPath : m_arrPaths)
        nChars += strPath.size() + 1;
    // One path of 4 characters gives nChars = 1 + 5 = 6, so 12 bytes follow the 20-byte header.
    const size_t nBytes = sizeof(DROPFILES) + nChars * sizeof(wchar_t);
    // The zeroed memory supplies the last terminator, which the copy loop does not write.
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
    if (!hGlobal)
        return E_OUTOFMEMORY;
    BYTE* pBytes = static_cast<BYTE*>(::GlobalLock(hGlobal));
    DROPFILES* pDrop = reinterpret_cast<DROPFILES*>(pBytes);
    pDrop->pFiles = sizeof(DROPFILES);
    pDrop->fWide = TRUE;
    wchar_t* pText = reinterpret_cast<wchar_t*>(pBytes + sizeof(DROPFILES));
    for (const std::wstring& strPath : m_arrPaths) {
        std::memcpy(pText, strPath.c_str(), (strPath.size() + 1) * sizeof(wchar_t));
        pText += strPath.size() + 1;
    }
    ::GlobalUnlock(hGlobal);
    pMedium->tymed = TYMED_HGLOBAL;
    pMedium->hGlobal = hGlobal;
    // Null hands the memory to the receiver, which frees it through ReleaseStgMedium.
    pMedium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT CFileListData::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum) {
    if (dwDirection != DATADIR_GET)
        return E_NOTIMPL;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return ::SHCreateStdEnumFmtEtc(m_bOfferFiles ? 1 : 0, &format, ppEnum);
}

HRESULT CTestDropSource::QueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
        *ppv = static_cast<IDropSource*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CTestDropSource::QueryContinueDrag(BOOL, DWORD) {
    // With the default of 6, five polls continue and the sixth drops; Escape and the buttons have
    // no say.
    return ++m_nPolls >= m_nPollsBeforeDrop ? DRAGDROP_S_DROP : S_OK;
}

HRESULT CTestDropSource::GiveFeedback(DWORD dwEffect) {
    m_arrEffects.push_back(dwEffect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

HRESULT DragOnto(HWND hTarget, IDataObject* pData, CTestDropSource& source, DWORD& dwEffect) {
    RECT rc = {};
    ::GetWindowRect(hTarget, &rc);
    ::SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    dwEffect = DROPEFFECT_NONE;
    return ::DoDragDrop(pData, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &dwEffect);
}
