// A drag from outside the program as the desktop shell makes it: a data
// object that offers a file list (CF_HDROP) and a drop source that lets go
// after a few polls and notes the effects the target answered.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

class CFileListData : public IDataObject {
  public:
    // bOfferFiles false: the object offers no file list at all.
    CFileListData(const std::vector<std::wstring>& arrPaths, bool bOfferFiles = true)
        : m_arrPaths(arrPaths), m_bOfferFiles(bOfferFiles) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_nRefs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        return static_cast<ULONG>(::InterlockedDecrement(&m_nRefs));
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pFormat, STGMEDIUM* pMedium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pFormat) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pOut) override {
        if (pOut)
            pOut->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  private:
    std::vector<std::wstring> m_arrPaths;
    bool m_bOfferFiles;
    LONG m_nRefs = 1;
};

class CTestDropSource : public IDropSource {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL bEscapePressed, DWORD grfKeyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD dwEffect) override;

    int m_nPollsBeforeDrop = 6;
    int m_nPolls = 0;
    std::vector<DWORD> m_arrEffects; // every effect the target answered, in order
};

// Drags the data from this thread over the window's centre and drops it.
// Answers DoDragDrop's result; dwEffect gets the final effect.
HRESULT DragOnto(HWND hTarget, IDataObject* pData, CTestDropSource& source, DWORD& dwEffect);
