// A dialog of the framework for the tests: it records what reaches it and
// runs test steps from inside its own modal loop.
#pragma once

#include "controls/color_static.h"
#include "desktop_input.h"
#include "controls/static_line.h"
#include "framework/dialog.h"
#include "test_dialog_ids.h"

#include <functional>
#include <string>
#include <vector>

// Posted to the dialog: runs m_fnStep; WM_TEST_END ends the dialog with wParam;
// WM_TEST_ANSWER answers its wParam doubled.
constexpr UINT WM_TEST_STEP = WM_APP;
constexpr UINT WM_TEST_END = WM_APP + 1;
constexpr UINT WM_TEST_ANSWER = WM_APP + 2;

// Who was offered a queued message before dispatch: 'L' the label, 'D' the dialog.
struct SOffer {
    char chWho;
    UINT nMessage;
    WPARAM wParam;
};

struct SCommand {
    UINT nId;
    UINT nCode;
    HWND hFrom;
};

class CRecordingLabel : public CColorStatic {
  public:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    std::vector<SOffer>* m_pLog = nullptr; // shared with the dialog
};

// A check box that handles its own clicks when asked to.
class CSelfHandlingButton : public CWnd {
  public:
    bool m_bHandleOwnClicks = false;
    int m_nOwnClicks = 0;

  protected:
    bool OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CTestDialog : public CDialog {
  public:
    CTestDialog() : CDialog(IDD_TEST_DIALOG) {}

    BOOL PreTranslateMessage(MSG* pMsg) override;

    std::function<void(CTestDialog&)> m_fnInit; // runs at the end of OnInitDialog
    std::function<void(CTestDialog&)> m_fnStep; // runs for each WM_TEST_STEP
    std::vector<SCommand> m_arrCommands;
    std::vector<SOffer> m_arrOffers; // queued messages for the label, in the order offered
    int m_nKickIdle = 0;
    WPARAM m_nKickIdleFlag = 0;
    bool m_bEndOnIdle = false;
    int m_nOkCalls = 0;
    int m_nCancelCalls = 0;
    int m_nCheckHandlerCalls = 0;
    bool m_bThrowOnCommand = false;
    BOOL m_bCheck = FALSE;
    bool m_bBindCheckButton = false;
    CSelfHandlingButton m_checkButton;

    CRecordingLabel m_label;
    CColorStatic m_centred;
    CColorStatic m_icon;
    CStaticLine m_line;

    // Runs the queue for about nMilliseconds through the same pre-translation
    // as the modal loop.
    void Pump(DWORD nMilliseconds);

    DECLARE_MESSAGE_TABLE()

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    bool OnDialogMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT OnTestStep(WPARAM, LPARAM);
    LRESULT OnTestEnd(WPARAM wParam, LPARAM);
    LRESULT OnKickIdle(WPARAM wParam, LPARAM);
    LRESULT OnTestAnswer(WPARAM wParam, LPARAM);
    void OnCheckClicked();
};
