// A stand-in for the machine's Simple MAPI library: records every field it is
// given, and the state of the owner window during the call, into the file
// named by FAULTPOST_TEST_MAPI_RECORD, and answers the result named by
// FAULTPOST_TEST_MAPI_RESULT (0 when unset). Built in variants that lack one
// of the entry points.

#include "record_file.h"

#include <mapi.h>

#include <cstdio>
#include <cstdlib>

namespace {
const char kRecord[] = "FAULTPOST_TEST_MAPI_RECORD";

// Only MAPISendMail and the log of its result use this, so a variant built without that entry
// point leaves it without a caller; hence maybe_unused. The cast makes the argument fit %llx where
// ULONG_PTR is narrower.
[[maybe_unused]] std::string Hex(ULONG_PTR n) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "0x%llx", static_cast<unsigned long long>(n));
    return sz;
}

void Field(const char* pszName, const std::string& strValue) {
    AppendRecord(kRecord, std::string(pszName) + "=" + strValue);
}

// Base 0 lets a test write the number in decimal or in hexadecimal: "2" gives 2 and "0x10" gives
// 16. A leading zero means octal, and text that is no number gives 0, which is SUCCESS_SUCCESS
// again.
[[maybe_unused]] ULONG ChosenResult() {
    char szValue[32] = {};
    if (!::GetEnvironmentVariableA("FAULTPOST_TEST_MAPI_RESULT", szValue, sizeof(szValue)))
        return SUCCESS_SUCCESS;
    return static_cast<ULONG>(std::strtoul(szValue, nullptr, 0));
}
} // namespace

// The line "loaded" has no equals sign, so ReadMapiRecord returns it as a field of that name with
// an empty value. It shows that the library was loaded even when no entry point is called
// afterwards.
BOOL WINAPI DllMain(HINSTANCE, DWORD nReason, LPVOID) {
    if (nReason == DLL_PROCESS_ATTACH)
        AppendRecord(kRecord, "loaded");
    return TRUE;
}

#ifndef WITHOUT_SEND
extern "C" __declspec(dllexport) ULONG WINAPI
    MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage, FLAGS flFlags,
                 ULONG ulReserved) {
    HWND hOwner = reinterpret_cast<HWND>(ulUIParam);
    Field("call", "MAPISendMail");
    Field("session", Hex(lhSession));
    Field("owner", Hex(ulUIParam));
    Field("flags", Hex(flFlags));
    Field("reserved", Hex(ulReserved));
    // The window state must be read before returning, while the caller is still inside the call;
    // afterwards it may enable the window or move the focus again.
    Field("owner.enabled", ::IsWindowEnabled(hOwner) ? "1" : "0");
    // GetCapture and GetFocus answer for the calling thread only, so these two lines describe the
    // owner's thread only if the call is made on it.
    Field("owner.capture", ::GetCapture() == hOwner ? "1" : "0");
    Field("focus", Hex(reinterpret_cast<ULONG_PTR>(::GetFocus())));
    Field("owner.topmost", (::GetWindowLongW(hOwner, GWL_EXSTYLE) & WS_EX_TOPMOST) ? "1" : "0");
    // A null message leaves out the msg, recip and file lines, but the result line still follows.
    if (lpMessage) {
        const MapiMessage& m = *lpMessage;
        Field("msg.reserved", Hex(m.ulReserved));
        Field("msg.subject", EscapeRecord(m.lpszSubject));
        Field("msg.body", EscapeRecord(m.lpszNoteText));
        Field("msg.type", EscapeRecord(m.lpszMessageType));
        Field("msg.date", EscapeRecord(m.lpszDateReceived));
        Field("msg.conversation", EscapeRecord(m.lpszConversationID));
        Field("msg.flags", Hex(m.flFlags));
        Field("msg.originator", Hex(reinterpret_cast<ULONG_PTR>(m.lpOriginator)));
        Field("msg.recipcount", Hex(m.nRecipCount));
        Field("msg.filecount", Hex(m.nFileCount));
        Field("msg.files", m.lpFiles ? "set" : "<null>");
        // The counts above are recorded as given, while the loops also need the array itself: a
        // count of 2 with a null array records recipcount 0x2 and no recip lines.
        for (ULONG i = 0; m.lpRecips && i < m.nRecipCount; ++i) {
            const MapiRecipDesc& r = m.lpRecips[i];
            Field("recip.reserved", Hex(r.ulReserved));
            Field("recip.class", Hex(r.ulRecipClass));
            Field("recip.name", EscapeRecord(r.lpszName));
            Field("recip.address", EscapeRecord(r.lpszAddress));
            Field("recip.eidsize", Hex(r.ulEIDSize));
            Field("recip.eid", Hex(reinterpret_cast<ULONG_PTR>(r.lpEntryID)));
        }
        for (ULONG i = 0; m.lpFiles && i < m.nFileCount; ++i) {
            const MapiFileDesc& f = m.lpFiles[i];
            Field("file.reserved", Hex(f.ulReserved));
            Field("file.flags", Hex(f.flFlags));
            Field("file.position", Hex(f.nPosition));
            Field("file.path", EscapeRecord(f.lpszPathName));
            Field("file.name", EscapeRecord(f.lpszFileName));
            Field("file.type", Hex(reinterpret_cast<ULONG_PTR>(f.lpFileType)));
            // Checked during the call, since the sender may delete its attachment once the call
            // returns. A folder of that name counts as existing too.
            Field("file.exists",
                  f.lpszPathName && ::GetFileAttributesA(f.lpszPathName) != INVALID_FILE_ATTRIBUTES ? "1"
                                                                                                    : "0");
        }
    }
    // Recorded last, so a result line means that the fields before it have been gone through.
    ULONG nResult = ChosenResult();
    Field("result", Hex(nResult));
    return nResult;
}
#endif

#ifndef WITHOUT_LOGON
// Records that it was called and fails without touching the session pointer.
extern "C" __declspec(dllexport) ULONG WINAPI MAPILogon(ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPLHANDLE) {
    Field("call", "MAPILogon");
    return MAPI_E_FAILURE;
}
#endif

#ifndef WITHOUT_LOGOFF
extern "C" __declspec(dllexport) ULONG WINAPI MAPILogoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) {
    Field("call", "MAPILogoff");
    return MAPI_E_FAILURE;
}
#endif
