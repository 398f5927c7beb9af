// The dialog base: a dialog made from a template of the program's resources
// and run modally in a loop of its own, so that every queued message passes
// the PreTranslateMessage of its window and of that window's parents before
// the dialog manager sees it.
#pragma once

#include "framework/data_exchange.h"
#include "framework/wnd.h"

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT nIdTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the dialog, disables its owner, runs the modal loop until
    // EndDialog, and destroys the window. Answers the EndDialog value, or -1
    // when the dialog could not be made.
    virtual INT_PTR DoModal();

    // Ends the modal loop with the given result.
    void EndDialog(int nResult);

    // Exchanges data between the controls and the members.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // The text of one control of this dialog.
    std::wstring GetDlgItemText(int nId) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    static const SMessageMap* GetThisMessageMap();
    const SMessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

  protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // The accepting and cancelling steps (IDOK and IDCANCEL, Return and Escape).
    virtual void OnOK();
    virtual void OnCancel();

    // Dispatches a message that reached the dialog procedure.
    virtual bool OnDialogMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    UINT m_nIdTemplate;
    CWnd* m_pParentWnd;

  private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    void RunModalLoop();

    bool m_bInModalLoop = false;
    int m_nModalResult = -1;
};
