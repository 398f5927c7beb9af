// The file dialog of both dialogs: the platform's classic open or save dialog
// run modally on a working copy of its parameter block, with the owner window
// and the keyboard focus given back afterwards.
//
// CFileDialog holds the parameter block, the buffers it points at and the
// notices of a running dialog; CFileDialogEx owns the modal run.
#pragma once

#include "framework/wnd.h"

#include <windows.h>
#include <commdlg.h>

#include <string>

class CFileDialog {
  public:
    // pszFilter: pairs of description and pattern, each part ended by '|',
    // the list ended by a second '|' ("*.zip|*.zip||"); null lists all files.
    CFileDialog(BOOL bOpenFileDialog, const wchar_t* pszDefExt = nullptr,
                const wchar_t* pszFileName = nullptr, DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const wchar_t* pszFilter = nullptr, CWnd* pParentWnd = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;
    virtual ~CFileDialog() = default;

    virtual INT_PTR DoModal() = 0;

    // The chosen file's full path (after IDOK), or the initial name.
    std::wstring GetPathName() const { return m_szFileName; }

    OPENFILENAMEW m_ofn;

  protected:
    // The owner for a modal run: the parent given, else the program's main
    // window, else the active window; then the popup last active above it.
    HWND PreModal() const;

    // Notices of the running dialog (the explorer-style WM_NOTIFY codes).
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Answers TRUE to keep the dialog open.
    virtual BOOL OnFileNameOK() { return FALSE; }
    virtual void OnInitDone() {}
    virtual void OnFileNameChange() {}
    virtual void OnFolderChange() {}
    virtual void OnTypeChange() {}

    // The hook of the dialog's child window: binds the object on
    // WM_INITDIALOG through lCustData and passes on the notices.
    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

    BOOL m_bOpenFileDialog;
    CWnd* m_pParentWnd;
    wchar_t m_szFileName[MAX_PATH] = {};
    wchar_t m_szFileTitle[MAX_PATH] = {};
    std::wstring m_strDefExt;
    std::wstring m_strFilter; // the pairs, '|' turned into terminators
};

class CFileDialogEx : public CFileDialog {
  public:
    CFileDialogEx(BOOL bOpenFileDialog, const wchar_t* pszDefExt = nullptr,
                  const wchar_t* pszFileName = nullptr,
                  DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* pszFilter = nullptr,
                  CWnd* pParentWnd = nullptr);

    // IDOK when the user chose a file, IDCANCEL otherwise.
    INT_PTR DoModal() override;

    // The block the platform works on during a run; zeroed and refilled from
    // m_ofn before each run.
    OPENFILENAMEW m_ofnWork;

  protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  private:
    // The dialog's current state into the base's block.
    void SyncFromWork();
};
