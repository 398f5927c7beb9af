// open_details.exe ROW text|hex: opens the details of the report dialog on
// the screen and shows the file of that row in the chosen view, the way a
// user would with the link, the list and the view buttons. Used for the
// pictures of the details dialog.

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

namespace {
constexpr int kLink = 1011, kAdd = 1025, kList = 1013, kViewer = 1014, kViewAsText = 1019, kViewAsHex = 1021;

struct SFind {
    int nControlId;
    HWND hFound;
};

// A visible top-level dialog holding that control.
HWND FindDialogWith(int nControlId) {
    SFind find = {nControlId, nullptr};
    ::EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            SFind* pFind = reinterpret_cast<SFind*>(lParam);
            if (!::IsWindowVisible(hWnd) || !::GetDlgItem(hWnd, pFind->nControlId))
                return TRUE;
            pFind->hFound = hWnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.hFound;
}

HWND WaitForDialogWith(int nControlId) {
    for (int i = 0; i < 300; ++i) {
        if (HWND hWnd = FindDialogWith(nControlId))
            return hWnd;
        ::Sleep(100);
    }
    return nullptr;
}

// The row's place on the screen. The list's message carries a pointer, so
// the rectangle is passed in the dialog's own process memory.
bool RowOnScreen(HWND hList, int nRow, RECT& rc) {
    DWORD nProcessId = 0;
    ::GetWindowThreadProcessId(hList, &nProcessId);
    HANDLE hProcess =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, nProcessId);
    if (!hProcess)
        return false;
    bool bDone = false;
    if (void* pRemote = ::VirtualAllocEx(hProcess, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE)) {
        rc = {};
        rc.left = LVIR_LABEL;
        SIZE_T nCopied = 0;
        bDone = ::WriteProcessMemory(hProcess, pRemote, &rc, sizeof(rc), &nCopied) &&
                ::SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nRow),
                               reinterpret_cast<LPARAM>(pRemote)) &&
                ::ReadProcessMemory(hProcess, pRemote, &rc, sizeof(rc), &nCopied);
        ::VirtualFreeEx(hProcess, pRemote, 0, MEM_RELEASE);
    }
    ::CloseHandle(hProcess);
    if (bDone)
        ::MapWindowPoints(hList, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return bDone;
}

// A real click, as the user's mouse makes it.
void ClickAt(int x, int y) {
    ::SetCursorPos(x, y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || (std::wcscmp(argv[2], L"text") != 0 && std::wcscmp(argv[2], L"hex") != 0)) {
        std::fputs("usage: open_details ROW text|hex\n", stderr);
        return 2;
    }
    const int nRow = _wtoi(argv[1]);
    HWND hDetails = FindDialogWith(kAdd);
    if (!hDetails) {
        HWND hReport = WaitForDialogWith(kLink);
        if (!hReport) {
            std::fputs("open_details: no report dialog\n", stderr);
            return 1;
        }
        HWND hLink = ::GetDlgItem(hReport, kLink);
        ::PostMessageW(hLink, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::PostMessageW(hLink, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        hDetails = WaitForDialogWith(kAdd);
        if (!hDetails) {
            std::fputs("open_details: the details dialog did not open\n", stderr);
            return 1;
        }
    }
    // The view first, then the row: choosing the row shows its file in that view.
    ::SendMessageW(::GetDlgItem(hDetails, std::wcscmp(argv[2], L"hex") == 0 ? kViewAsHex : kViewAsText),
                   BM_CLICK, 0, 0);
    HWND hList = ::GetDlgItem(hDetails, kList);
    RECT rc = {};
    if (!RowOnScreen(hList, nRow, rc)) {
        std::fputs("open_details: no such row\n", stderr);
        return 1;
    }
    ::SetForegroundWindow(hDetails);
    ClickAt(rc.left + 4, (rc.top + rc.bottom) / 2);
    // Done once the viewer shows the file.
    for (int i = 0; i < 300; ++i) {
        if (::SendMessageW(::GetDlgItem(hDetails, kViewer), WM_GETTEXTLENGTH, 0, 0) > 0)
            return 0;
        ::Sleep(100);
    }
    std::fputs("open_details: the file was not shown\n", stderr);
    return 1;
}
