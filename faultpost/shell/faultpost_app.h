// The program's application object: takes the host's executable name from
// the command line, runs the report dialog, and restarts the host when the
// user asked for it.
#pragma once

#include "framework/win_app.h"

#include <string>

class CFaultpostApp : public CWinApp {
  public:
    BOOL InitInstance() override;

    // Argument 1: the host's executable, relative to the program's folder.
    std::wstring m_strHostExe;
};

// The application object, or null when none exists (as in tests).
CFaultpostApp* GetFaultpostApp();
