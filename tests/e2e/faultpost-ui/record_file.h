// Appends lines to the record file that the test driver names in an
// environment variable; texts are escaped so that one record is one line.
#pragma once

#include <windows.h>

#include <string>

inline std::string EscapeRecord(const char* pszText) {
    if (!pszText)
        return "<null>";
    std::string strOut;
    for (const char* p = pszText; *p; ++p) {
        switch (*p) {
        case '\r':
            strOut += "\\r";
            break;
        case '\n':
            strOut += "\\n";
            break;
        case '\\':
            strOut += "\\\\";
            break;
        default:
            strOut += *p;
            break;
        }
    }
    return strOut;
}

inline void AppendRecord(const char* pszVariable, const std::string& strLine) {
    char szPath[MAX_PATH] = {};
    if (!::GetEnvironmentVariableA(pszVariable, szPath, MAX_PATH))
        return;
    HANDLE hFile = ::CreateFileA(szPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    std::string strData = strLine + "\n";
    DWORD nWritten = 0;
    ::WriteFile(hFile, strData.data(), static_cast<DWORD>(strData.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);
}
