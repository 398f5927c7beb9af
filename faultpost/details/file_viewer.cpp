// The file viewer of the details dialog: ShowFile and its two views.

#include "details/file_viewer.h"

#include "details/crash_detail.h"
#include "details/hex_dump.h"
#include "details/view_text.h"
#include "paths/system_paths.h"
#include "handles/unique_handle.h"
#include "framework/wait_cursor.h"
#include "resources/details_resource.h"

#include <vector>

std::wstring DecodeViewText(const BYTE* pBytes, DWORD nCount) {
    if (!pBytes || nCount == 0)
        return std::wstring();
    // Every test but the one for zero bytes: a single zero byte makes the
    // platform take any even-length 8-bit text for UTF-16, where the text
    // view must end before that byte instead.
    int nTests = ~IS_TEXT_UNICODE_NULL_BYTES;
    if (::IsTextUnicode(pBytes, static_cast<int>(nCount), &nTests)) {
        const std::u16string strText = Utf16LeText(pBytes, nCount);
        return std::wstring(strText.begin(), strText.end());
    }
    const int nLength = static_cast<int>(AnsiTextLength(pBytes, nCount));
    if (nLength == 0)
        return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(nCount) + 1, L'\0');
    const int nConverted = ::MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(pBytes), nLength,
                                                 buffer.data(), static_cast<int>(buffer.size()));
    return nConverted > 0 ? std::wstring(buffer.data(), static_cast<size_t>(nConverted)) : std::wstring();
}

std::wstring HexViewText(const BYTE* pBytes, DWORD nCount) {
    const std::string strDump = FormatHexDump(pBytes, nCount);
    return std::wstring(strDump.begin(), strDump.end());
}

void CCrashDetail::SetViewerText(const std::wstring& strText) {
    ::SetDlgItemTextW(m_hWnd, IDC_FILE_VIEWER, strText.c_str());
}

void CCrashDetail::ShowFile(int nRow) {
    SetViewerText(L"");
    m_stcFileName.SetWindowText(L"");
    if (nRow == -1)
        return;

    const CAttachment* pAttachment = reinterpret_cast<const CAttachment*>(m_lstFiles.GetItemData(nRow));
    if (!pAttachment)
        return;
    const std::wstring& strPath = pAttachment->m_strPath;
    if (!FileExists(strPath))
        return;

    // No sharing: a file that another process holds open is not shown.
    UniqueFile hFile(::CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile)
        return;
    // The full 64-bit size: a file of 4 GiB and more is not taken for a small one.
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(hFile.get(), &size) || size.QuadPart <= 0)
        return;
    const DWORD nToRead =
        size.QuadPart < kViewerReadLimit ? static_cast<DWORD>(size.QuadPart) : kViewerReadLimit;

    // Zero bytes behind the bytes read end the text and fill the last dump line.
    std::vector<BYTE> buffer(static_cast<size_t>(nToRead) + 2, 0);
    DWORD nRead = 0;
    if (!::ReadFile(hFile.get(), buffer.data(), nToRead, &nRead, nullptr) || nRead == 0)
        return;

    m_stcFileName.SetWindowText(strPath);
    UpdateData(TRUE);
    if (m_nViewMode == 0)
        ShowFileAsText(buffer.data(), nRead);
    else if (m_nViewMode == 1)
        ShowFileAsHex(buffer.data(), nRead);
}

void CCrashDetail::ShowFileAsText(const BYTE* pBytes, DWORD nCount) {
    CWaitCursor waitCursor;
    SetViewerText(DecodeViewText(pBytes, nCount));
}

void CCrashDetail::ShowFileAsHex(const BYTE* pBytes, DWORD nCount) {
    CWaitCursor waitCursor;
    // Built whole and set in one step: appending 8,193 lines one by one
    // costs far more and shows the same text.
    SetViewerText(HexViewText(pBytes, nCount));
    HWND hViewer = ::GetDlgItem(m_hWnd, IDC_FILE_VIEWER);
    ::SendMessageW(hViewer, EM_SETSEL, 0, 0);
    ::SendMessageW(hViewer, EM_SCROLLCARET, 0, 0);
}
