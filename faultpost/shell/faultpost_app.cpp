#include "shell/faultpost_app.h"

#include "shell/faultpost_dlg.h"
#include "shell/restart_host.h"

#include <vector>

CFaultpostApp* GetFaultpostApp() {
    return dynamic_cast<CFaultpostApp*>(GetApp());
}

BOOL CFaultpostApp::InitInstance() {
    // Libraries loaded later by bare name must never come from the current folder.
    ::SetDllDirectoryW(L"");

    // The details dialog's drop target needs OLE; a failure changes nothing here.
    InitOle();

    std::vector<std::wstring> arrArgs = GetCommandLineArgs();
    if (arrArgs.size() < 2)
        return FALSE;
    m_strHostExe = arrArgs[1];

    BOOL bRestart = FALSE;
    {
        CFaultpostDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
        bRestart = dlg.m_bRestart;
    }

    if (bRestart) {
        std::wstring strCommandLine;
        if (BuildRestartCommandLine(arrArgs[0], m_strHostExe, strCommandLine))
            StartHostProcess(strCommandLine);
    }
    // No message loop: the program ends here.
    return FALSE;
}
