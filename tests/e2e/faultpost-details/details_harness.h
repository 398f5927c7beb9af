// Runs the details dialog (or any modal step) on the test's main thread while
// a driver thread works it from outside, as a user would: real mouse and key
// input, the open and save dialogs found and typed into, and a real OLE drag.
// Checks of the dialog's own state run on its thread through RunOnUi.
#pragma once

#include "desktop_input.h"
#include "details/crash_detail.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The details dialog with what the tests need to see: the Delete key messages
// that reached it, and a message that runs a step on its own thread.
class CTestCrashDetail : public CCrashDetail {
  public:
    using CCrashDetail::CCrashDetail;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    std::atomic<HWND> m_hOpened{nullptr};
    std::atomic<int> m_nDeleteDowns{0};
    std::atomic<int> m_nDeleteUps{0};

    DECLARE_MESSAGE_TABLE()

  protected:
    BOOL OnInitDialog() override;
    LRESULT OnRunStep(WPARAM wParam, LPARAM lParam);
};

// A parent window with a caption, as the report dialog would be.
class CTestParent : public CWnd {
  public:
    explicit CTestParent(const std::wstring& strCaption);
    ~CTestParent() override;
};

// Visible top-level dialog windows of this process other than hExcept.
std::vector<HWND> OtherDialogs(HWND hExcept);
// Waits for a file dialog (one with a file-name box) or a message box.
HWND WaitForFileDialog(HWND hExcept, DWORD nTimeout = 20000);
HWND WaitForMessageBox(HWND hExcept, DWORD nTimeout = 20000);

// Runs fnModal on this thread and fnDrive on a driver thread started first;
// the driver thread has OLE set up. fnClose, when given, runs on the driver
// thread after fnDrive, for example to close what fnDrive left open.
void RunDriven(const std::function<void()>& fnModal, const std::function<void()>& fnDrive,
               const std::function<void()>& fnClose = {});

class CDetailsSession {
  public:
    explicit CDetailsSession(CAttachmentList& attachments, CWnd* pParent = nullptr)
        : m_dlg(attachments, pParent) {}

    // Opens the dialog, runs fnDrive once it shows and is in front, and
    // closes it afterwards when fnDrive left it open.
    void Run(const std::function<void(CDetailsSession&)>& fnDrive);

    // Runs the step on the dialog's thread and waits for it.
    void RunOnUi(const std::function<void(CTestCrashDetail&)>& fnStep);

    HWND Dialog() const { return m_hDialog; }
    HWND Item(int nId) const { return ::GetDlgItem(m_hDialog, nId); }
    int RowCount();
    int SelectedRow();
    std::wstring RowText(int nRow, int nColumn);
    std::vector<std::wstring> Paths();
    std::wstring ViewerText();
    std::wstring FileLabel();
    bool DeleteEnabled() { return ::IsWindowEnabled(Item(1026)) != FALSE; }
    void ClickRow(int nRow);
    // Gives the button the focus the dialog's way and presses Space.
    void PressButton(int nId);
    // Waits until the viewer shows the row's file (its label), after a click.
    bool ShowRow(int nRow);

    CTestCrashDetail m_dlg;

  private:
    HWND m_hDialog = nullptr;
};
