// A host program for the tests: when started, it records how it was started
// (its command line and its own path) into the file named by
// FAULTPOST_TEST_HOST_RECORD, its start-up information into the file named by
// FAULTPOST_TEST_STARTUP_RECORD, and ends.

#include "record_file.h"

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char szPath[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    AppendRecord("FAULTPOST_TEST_HOST_RECORD",
                 std::string("started ") + szPath + " | " + ::GetCommandLineA());

    // The test driver handed its starter an inheritable handle and named its
    // value here: whoever started this program passed it on if it is valid.
    bool bInherited = false;
    char szHandle[32] = {};
    if (::GetEnvironmentVariableA("FAULTPOST_TEST_INHERITABLE", szHandle, sizeof(szHandle))) {
        DWORD dwFlags = 0;
        HANDLE hMarker =
            reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::strtoull(szHandle, nullptr, 0)));
        bInherited = ::GetHandleInformation(hMarker, &dwFlags) != FALSE;
    }
    STARTUPINFOA startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    ::GetStartupInfoA(&startupInfo);
    char szLine[128];
    std::snprintf(szLine, sizeof(szLine), "flags=0x%lx show=%u inherited=%d",
                  static_cast<unsigned long>(startupInfo.dwFlags), startupInfo.wShowWindow,
                  bInherited ? 1 : 0);
    AppendRecord("FAULTPOST_TEST_STARTUP_RECORD", szLine);
    return 0;
}
