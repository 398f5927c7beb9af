#include "test_dialog.h"

#include <stdexcept>

BOOL CRecordingLabel::PreTranslateMessage(MSG* pMsg) {
    if (m_pLog && pMsg->hwnd == m_hWnd)
        m_pLog->push_back({'L', pMsg->message, pMsg->wParam});
    return CColorStatic::PreTranslateMessage(pMsg);
}

bool CSelfHandlingButton::OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM, LRESULT* pResult) {
    if (!m_bHandleOwnClicks || nMessage != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return false;
    ++m_nOwnClicks;
    *pResult = 0;
    return true;
}

const SMessageMap* CTestDialog::GetThisMessageMap() {
    static const SMessageEntry s_entries[] = {
        Msg::OnMessage<&CTestDialog::OnTestStep>(WM_TEST_STEP),
        Msg::OnMessage<&CTestDialog::OnTestEnd>(WM_TEST_END),
        Msg::OnMessage<&CTestDialog::OnKickIdle>(WM_KICKIDLE),
        Msg::OnMessage<&CTestDialog::OnTestAnswer>(WM_TEST_ANSWER),
        Msg::OnCommand<&CTestDialog::OnCheckClicked>(IDC_TEST_CHECK, BN_CLICKED),
    };
    static const SMessageMap s_map = {CDialog::GetThisMessageMap(), s_entries, std::size(s_entries)};
    return &s_map;
}

BOOL CTestDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_label.m_hWnd)
        m_arrOffers.push_back({'D', pMsg->message, pMsg->wParam});
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CTestDialog::OnInitDialog() {
    m_label.m_pLog = &m_arrOffers;
    CDialog::OnInitDialog();
    if (m_fnInit)
        m_fnInit(*this);
    return TRUE;
}

void CTestDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_TEST_LABEL, m_label);
    DDX_Control(pDX, IDC_TEST_CENTRED, m_centred);
    DDX_Control(pDX, IDC_TEST_ICON, m_icon);
    DDX_Control(pDX, IDC_TEST_LINE, m_line);
    DDX_Check(pDX, IDC_TEST_CHECK, m_bCheck);
    if (m_bBindCheckButton)
        DDX_Control(pDX, IDC_TEST_CHECK, m_checkButton);
}

void CTestDialog::OnOK() {
    ++m_nOkCalls;
}

void CTestDialog::OnCancel() {
    ++m_nCancelCalls;
}

bool CTestDialog::OnDialogMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (nMessage == WM_COMMAND)
        m_arrCommands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
    return CDialog::OnDialogMessage(nMessage, wParam, lParam, pResult);
}

LRESULT CTestDialog::OnTestStep(WPARAM, LPARAM) {
    if (m_fnStep)
        m_fnStep(*this);
    return 0;
}

LRESULT CTestDialog::OnTestEnd(WPARAM wParam, LPARAM) {
    EndDialog(static_cast<int>(wParam));
    return 0;
}

LRESULT CTestDialog::OnKickIdle(WPARAM wParam, LPARAM) {
    ++m_nKickIdle;
    m_nKickIdleFlag = wParam;
    if (m_bEndOnIdle)
        EndDialog(7);
    return 0;
}

LRESULT CTestDialog::OnTestAnswer(WPARAM wParam, LPARAM) {
    return static_cast<LRESULT>(wParam * 2);
}

void CTestDialog::OnCheckClicked() {
    ++m_nCheckHandlerCalls;
    if (m_bThrowOnCommand)
        throw std::runtime_error("handler failure");
}

void CTestDialog::Pump(DWORD nMilliseconds) {
    DWORD nStart = ::GetTickCount();
    MSG msg;
    while (::GetTickCount() - nStart < nMilliseconds) {
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        if (!msg.hwnd || !WalkPreTranslateTree(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

CClientPixels::CClientPixels(HWND hWnd, bool bWholeWindow) {
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rc;
    if (bWholeWindow) {
        ::GetWindowRect(hWnd, &rc);
        ::OffsetRect(&rc, -rc.left, -rc.top);
    } else {
        ::GetClientRect(hWnd, &rc);
    }
    m_nWidth = rc.right;
    m_nHeight = rc.bottom;
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_nWidth;
    info.bmiHeader.biHeight = -m_nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HDC hdcWindow = bWholeWindow ? ::GetWindowDC(hWnd) : ::GetDC(hWnd);
    HDC hdcMemory = ::CreateCompatibleDC(hdcWindow);
    HBITMAP hBitmap = ::CreateDIBSection(hdcWindow, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = ::SelectObject(hdcMemory, hBitmap);
    ::BitBlt(hdcMemory, 0, 0, m_nWidth, m_nHeight, hdcWindow, 0, 0, SRCCOPY);
    ::GdiFlush();
    const DWORD* pPixels = static_cast<const DWORD*>(pBits);
    m_arrPixels.assign(pPixels, pPixels + static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight));
    ::SelectObject(hdcMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hdcMemory);
    ::ReleaseDC(hWnd, hdcWindow);
}

COLORREF CClientPixels::At(int x, int y) const {
    DWORD n = m_arrPixels[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)];
    return RGB((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
}

int CClientPixels::Count(COLORREF cr) const {
    int nCount = 0;
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            nCount += At(x, y) == cr;
    return nCount;
}

int CClientPixels::LongestRun(int y, COLORREF cr) const {
    int nBest = 0, nRun = 0;
    for (int x = 0; x < m_nWidth; ++x) {
        nRun = At(x, y) == cr ? nRun + 1 : 0;
        nBest = nRun > nBest ? nRun : nBest;
    }
    return nBest;
}

int CClientPixels::FirstRow(COLORREF cr) const {
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            if (At(x, y) == cr)
                return y;
    return -1;
}

int CClientPixels::LastRow(COLORREF cr) const {
    for (int y = m_nHeight - 1; y >= 0; --y)
        for (int x = 0; x < m_nWidth; ++x)
            if (At(x, y) == cr)
                return y;
    return -1;
}

int CClientPixels::FirstColumn(COLORREF cr) const {
    for (int x = 0; x < m_nWidth; ++x)
        for (int y = 0; y < m_nHeight; ++y)
            if (At(x, y) == cr)
                return x;
    return -1;
}
