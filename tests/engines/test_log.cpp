/*
 * Appends lines to a file whose path comes from the environment and is held in one function-local
 * static. The path is read on first use and again by Refresh; while it is empty, Write returns
 * without opening anything.
 */
#include "test_log.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

std::string& LogPath() {
    static std::string s_strPath = CTestLog::GetVariable("TESTENGINE_LOG");
    return s_strPath;
}

} // namespace

std::string CTestLog::GetVariable(const char* pszName) {
    // The Win32 environment, which the test process and both DLLs share
    // whatever C runtime each uses.
    const DWORD nSize = GetEnvironmentVariableA(pszName, nullptr, 0);
    if (nSize == 0) {
        return std::string();
    }
    std::vector<char> buffer(nSize);
    const DWORD nLength = GetEnvironmentVariableA(pszName, buffer.data(), nSize);
    // The size from the first call includes the terminating zero and nLength does not, so a value
    // that fits has nLength < nSize.
    return nLength > 0 && nLength < nSize ? std::string(buffer.data(), nLength) : std::string();
}

void CTestLog::Refresh() {
    LogPath() = GetVariable("TESTENGINE_LOG");
}

bool CTestLog::IsEnabled() {
    return !LogPath().empty();
}

void CTestLog::Write(const std::string& strLine) {
    const std::string& strPath = LogPath();
    if (strPath.empty()) {
        return;
    }
    std::FILE* pFile = std::fopen(strPath.c_str(), "ab");
    if (!pFile) {
        return;
    }
    std::fwrite(strLine.data(), 1, strLine.size(), pFile);
    std::fputc('\n', pFile);
    std::fclose(pFile);
}
