/*
 * Builds a quoted command line for the host and starts it; the second step is meant to run only
 * after the first returns true.
 */
#include "shell/restart_host.h"

#include "handles/unique_handle.h"
#include "paths/path_parts.h"

#include <vector>

bool BuildRestartCommandLine(const std::wstring& strArg0, const std::wstring& strHostExe,
                             std::wstring& strCommandLine) {
    const std::wstring strPath = FolderOfPath(strArg0) + strHostExe;
    // The length is tested without the added quotes: 259 characters pass and 260 fail, which
    // leaves room for the terminating null. A quote inside the path would end the quoted name
    // early.
    if (strPath.empty() || strPath.size() >= MAX_PATH || strPath.find(L'"') != std::wstring::npos)
        return false;
    strCommandLine = L"\"" + strPath + L"\"";
    return true;
}

bool StartHostProcess(const std::wstring& strCommandLine) {
    STARTUPINFOW startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    startupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startupInfo.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION processInfo = {};

    // The platform may write into the command line buffer.
    std::vector<wchar_t> buffer(strCommandLine.begin(), strCommandLine.end());
    buffer.push_back(L'\0');
    if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startupInfo,
                          &processInfo))
        return false;
    // Closing these handles does not end the new process.
    UniqueKernelHandle hProcess(processInfo.hProcess);
    UniqueKernelHandle hThread(processInfo.hThread);
    return true;
}
