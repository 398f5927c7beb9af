/*
 * Runs the program through one global pointer that the CWinApp constructor sets, so the
 * application object must exist before RunApplication is called; without it the entry answers -1.
 * RunApplication fills in the instance and the title, calls InitInstance, and then enters the
 * message loop or goes straight to ExitInstance, which the loop here also calls when it ends. The
 * free functions reach the object through the same pointer and fall back to plain platform calls
 * when it is null.
 */
#include "framework/win_app.h"

#include "framework/wnd.h"
#include "handles/unique_handle.h"
#include "paths/path_parts.h"
#include "paths/system_paths.h"

#include <ole2.h>
#include <shellapi.h>

namespace {
CWinApp* g_pApp = nullptr;
} // namespace

CWinApp::CWinApp() {
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (m_bOleInitialised)
        ::OleUninitialize();
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    MSG msg;
    BOOL bGot;
    while ((bGot = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (bGot == -1)
            continue;
        // Messages without a window skip the walk. With no main window set, the walk goes on until
        // there is no parent left.
        if (!msg.hwnd || !CWnd::WalkPreTranslateTree(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    int nCode = ExitInstance();
    // A nonzero code from ExitInstance wins over the one in WM_QUIT: after PostQuitMessage(3) the
    // program ends with 3 when ExitInstance answers 0.
    return nCode != 0 ? nCode : static_cast<int>(msg.wParam);
}

int CWinApp::ExitInstance() {
    if (m_bOleInitialised) {
        ::OleUninitialize();
        // Cleared so that the destructor does not undo OLE a second time.
        m_bOleInitialised = false;
    }
    return 0;
}

BOOL CWinApp::InitOle() {
    if (!m_bOleInitialised)
        m_bOleInitialised = SUCCEEDED(::OleInitialize(nullptr));
    return m_bOleInitialised;
}

std::vector<std::wstring> CWinApp::GetCommandLineArgs() const {
    std::vector<std::wstring> arrArgs;
    int nCount = 0;
    UniqueHandle<LocalMemoryTraits<LPWSTR*>> pArgs(::CommandLineToArgvW(::GetCommandLineW(), &nCount));
    if (!pArgs)
        return arrArgs;
    for (int i = 0; i < nCount; ++i)
        arrArgs.emplace_back(pArgs.get()[i]);
    return arrArgs;
}

int CWinApp::AppMessageBox(const std::wstring& strText, UINT nType) const {
    if ((nType & MB_ICONMASK) == 0)
        nType |= MB_ICONEXCLAMATION;
    HWND hOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (hOwner)
        hOwner = ::GetLastActivePopup(hOwner);
    return ::MessageBoxW(hOwner, strText.c_str(), m_strAppTitle.c_str(), nType);
}

CWinApp* GetApp() {
    return g_pApp;
}

int AppMessageBox(const std::wstring& strText, UINT nType) {
    if (g_pApp)
        return g_pApp->AppMessageBox(strText, nType);
    if ((nType & MB_ICONMASK) == 0)
        nType |= MB_ICONEXCLAMATION;
    return ::MessageBoxW(::GetActiveWindow(), strText.c_str(), nullptr, nType);
}

HINSTANCE GetResourceHandle() {
    return g_pApp && g_pApp->m_hInstance ? g_pApp->m_hInstance : ::GetModuleHandleW(nullptr);
}

int RunApplication(HINSTANCE hInstance) {
    CWinApp* pApp = GetApp();
    if (!pApp)
        return -1;
    pApp->m_hInstance = hInstance;
    // Set before InitInstance, so message boxes shown during start-up already have their caption.
    pApp->m_strAppTitle = StemOfPath(ModulePath(hInstance));
    if (!pApp->InitInstance())
        return pApp->ExitInstance();
    return pApp->Run();
}
