// The application object: one per program, made with the program's static
// objects. The entry runs its start-up hook and, when that succeeds, a
// message loop for its main window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CWnd;

class CWinApp {
  public:
    CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    // The start-up hook; false ends the program without a message loop.
    virtual BOOL InitInstance();
    // Message loop, run when InitInstance succeeded; answers the exit code.
    virtual int Run();
    // Clean-up at the end, in either case; answers the exit code.
    virtual int ExitInstance();

    // Initialises OLE for this thread and undoes it at the end. False on failure.
    BOOL InitOle();

    // The command line split by the platform's rules; entry 0 is the program as started.
    std::vector<std::wstring> GetCommandLineArgs() const;

    // A message box owned by the main window, with the application title as
    // caption; a warning icon when no icon is asked for.
    int AppMessageBox(const std::wstring& strText, UINT nType = MB_OK) const;

    HINSTANCE m_hInstance = nullptr;
    // The program's file name without its extension.
    std::wstring m_strAppTitle;
    CWnd* m_pMainWnd = nullptr;

  private:
    bool m_bOleInitialised = false;
};

// The one application object, or null before it is made.
CWinApp* GetApp();

// The application's message box; without an application object, one with the
// system's default caption.
int AppMessageBox(const std::wstring& strText, UINT nType = MB_OK);

// The module whose resources the dialogs and strings come from.
HINSTANCE GetResourceHandle();

// The program's entry: start-up hook, loop, clean-up.
int RunApplication(HINSTANCE hInstance);
