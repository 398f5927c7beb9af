#include "shell/send_report_mail.h"

#include "framework/system_library.h"
#include "framework/text_format.h"
#include "unique_handle.h"
#include "report/file_utils.h"
#include "resources/resource.h"

#include <mapi.h>

#include <memory>

namespace {
// A converted text, freed with delete[] as ToMultiByte asks; null for an empty text.
std::unique_ptr<char[]> Narrow(const std::wstring& strText) {
    return std::unique_ptr<char[]>(strText.empty() ? nullptr : ToMultiByte(strText.c_str()));
}

void ShowMailError(HWND hOwner, const std::wstring& strText) {
    ::MessageBoxW(hOwner, strText.c_str(), nullptr, MB_ICONERROR | MB_OK);
}

const wchar_t kMapiLibrary[] = L"MAPI32.DLL";
} // namespace

BOOL SendReportMail(HWND hOwner, const std::wstring& strAddress, const std::wstring& strName,
                    const std::wstring& strSubject, const std::wstring& strBody,
                    const std::wstring& strAttachment) {
    if (strAddress.empty())
        return FALSE;

    UniqueModule hMapi(LoadSystemLibrary(kMapiLibrary));
    if (!hMapi) {
        ShowMailError(hOwner, FormatInserts(LoadStringResource(IDS_LOAD_LIBRARY_FAILED), {kMapiLibrary}));
        return FALSE;
    }
    auto pfnSendMail = GetProc<LPMAPISENDMAIL>(hMapi.get(), "MAPISendMail");
    auto pfnLogon = GetProc<LPMAPILOGON>(hMapi.get(), "MAPILogon");
    auto pfnLogoff = GetProc<LPMAPILOGOFF>(hMapi.get(), "MAPILogoff");
    if (!pfnSendMail || !pfnLogon || !pfnLogoff) {
        ShowMailError(hOwner, FormatInserts(LoadStringResource(IDS_ENTRY_POINT_MISSING),
                                            {kMapiLibrary, L"MAPISendMail"}));
        return FALSE;
    }

    std::unique_ptr<char[]> pszPathName, pszFileName;
    MapiFileDesc fileDesc = {};
    if (!strAttachment.empty()) {
        pszPathName = Narrow(strAttachment);
        pszFileName = Narrow(FileNameOfPath(strAttachment));
        fileDesc.nPosition = static_cast<ULONG>(-1); // not placed inside the text
        fileDesc.lpszPathName = pszPathName.get();
        fileDesc.lpszFileName = pszFileName.get();
    }

    std::unique_ptr<char[]> pszName = Narrow(strName);
    std::unique_ptr<char[]> pszAddress = Narrow(L"SMTP:" + strAddress);
    MapiRecipDesc recipient = {};
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = pszName.get();
    recipient.lpszAddress = pszAddress.get();

    std::unique_ptr<char[]> pszSubject = Narrow(strSubject);
    std::unique_ptr<char[]> pszBody = Narrow(strBody);
    MapiMessage message = {};
    message.lpszSubject = pszSubject.get();
    message.lpszNoteText = pszBody.get();
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    if (!strAttachment.empty()) {
        message.nFileCount = 1;
        message.lpFiles = &fileDesc;
    }

    // The report dialog takes no input while the mail client has the user.
    ::SetCapture(hOwner);
    ::SetFocus(nullptr);
    ::EnableWindow(hOwner, FALSE);

    ULONG nResult = pfnSendMail(0, reinterpret_cast<ULONG_PTR>(hOwner), &message,
                                MAPI_LOGON_UI | MAPI_DIALOG | MAPI_PASSWORD_UI, 0);

    ::ReleaseCapture();
    ::EnableWindow(hOwner, TRUE);
    ::SetActiveWindow(nullptr);
    ::SetActiveWindow(hOwner);
    ::SetFocus(hOwner);

    return nResult == SUCCESS_SUCCESS || nResult == MAPI_USER_ABORT || nResult == MAPI_E_LOGIN_FAILURE;
}
