// Hands the report mail to the machine's mail client through Simple MAPI.
#pragma once

#include <windows.h>

#include <string>

// The report's recipient, built in.
inline constexpr wchar_t ReportRecipientName[] = L"Brenvar Crash Reports";
inline constexpr wchar_t ReportRecipientAddress[] = L"crash-reports@holmvik.example"; // without "SMTP:"

// Sends one mail with the mail client's own dialog, owned by hOwner. Empty
// texts are absent. Answers 1 when the mail was sent or declined by the user
// or the client's logon, 0 when it was not sent; shows its own error box when
// the mail interface is missing.
BOOL SendReportMail(HWND hOwner, const std::wstring& strAddress, const std::wstring& strName,
                    const std::wstring& strSubject, const std::wstring& strBody,
                    const std::wstring& strAttachment);
