/*
 * Loads the MAPI library at run time, fills one message with one recipient and at most one file,
 * and calls the mail client while the owner window is disabled. The MAPI structures hold bare
 * pointers into local text objects, so those objects must live until the send call returns.
 */
#include "shell/send_report_mail.h"

#include "framework/system_library.h"
#include "framework/text_format.h"
#include "handles/unique_handle.h"
#include "paths/path_parts.h"
#include "report/file_utils.h"
#include "resources/resource.h"

#include <mapi.h>

#include <optional>
#include <string>

namespace {
// A text as MAPI takes it, in the system code page; null when the text is
// empty or has no form there, so that the field is absent.
class CMapiText {
  public:
    explicit CMapiText(const std::wstring& strText)
        : m_text(strText.empty() ? std::nullopt : ToMultiByte(strText)) {}
    // The pointer is not const because the MAPI structures take LPSTR; it is valid only while this
    // object lives.
    LPSTR Get() { return m_text && !m_text->empty() ? &(*m_text)[0] : nullptr; }

  private:
    std::optional<std::string> m_text;
};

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

    // Stays loaded until the function returns, since the procedure addresses fetched below point
    // into it.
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

    CMapiText pathName(strAttachment);
    CMapiText fileName(strAttachment.empty() ? std::wstring() : NameOfPath(strAttachment));
    MapiFileDesc fileDesc = {};
    if (!strAttachment.empty()) {
        fileDesc.nPosition = static_cast<ULONG>(-1); // not placed inside the text
        fileDesc.lpszPathName = pathName.Get();
        fileDesc.lpszFileName = fileName.Get();
    }

    CMapiText name(strName);
    // The prefix tells MAPI the address type; callers pass the address without it.
    CMapiText address(L"SMTP:" + strAddress);
    MapiRecipDesc recipient = {};
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = name.Get();
    recipient.lpszAddress = address.Get();

    CMapiText subject(strSubject);
    CMapiText body(strBody);
    MapiMessage message = {};
    message.lpszSubject = subject.Get();
    message.lpszNoteText = body.Get();
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    // Without an attachment the file count stays 0 and lpFiles stays null from the zero
    // initialisation.
    if (!strAttachment.empty()) {
        message.nFileCount = 1;
        message.lpFiles = &fileDesc;
    }

    // The report dialog takes no input while the mail client has the user.
    ::SetCapture(hOwner);
    ::SetFocus(nullptr);
    ::EnableWindow(hOwner, FALSE);

    // The session argument is 0, so MAPI finds or opens a session itself, and the flags let it
    // prompt for a logon. MAPI_DIALOG shows the message first, so the user can edit or cancel it.
    ULONG nResult = pfnSendMail(0, reinterpret_cast<ULONG_PTR>(hOwner), &message,
                                MAPI_LOGON_UI | MAPI_DIALOG | MAPI_PASSWORD_UI, 0);

    ::ReleaseCapture();
    ::EnableWindow(hOwner, TRUE);
    ::SetActiveWindow(nullptr);
    ::SetActiveWindow(hOwner);
    ::SetFocus(hOwner);

    // A cancelled mail or a failed logon counts as done, which spares the user the caller's "not
    // sent" message; other errors answer FALSE.
    return nResult == SUCCESS_SUCCESS || nResult == MAPI_USER_ABORT || nResult == MAPI_E_LOGIN_FAILURE;
}
