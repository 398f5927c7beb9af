// Runs the report core without its dialog: the registry exports, the
// configured or default files and the archive build, for a given program
// folder and host; prints the attachments, the archive path and the count.
//
//   report-core [--temp DIR] [--add PATH]... [--exclude PATH]... PROGRAM_DIR HOST_EXE
//   report-core --export KEY_PATH FILE
//
// Output is UTF-8, one record a line, fields separated by tabs.

#include "unique_handle.h"
#include "registry/registry_export.h"
#include "report/build_report.h"
#include "report/report_contents.h"

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& strLine) {
    const std::wstring strOut = strLine + L"\n";
    const int nSize = WideCharToMultiByte(CP_UTF8, 0, strOut.c_str(), static_cast<int>(strOut.size()),
                                          nullptr, 0, nullptr, nullptr);
    if (nSize <= 0)
        return;
    std::string strBytes(static_cast<size_t>(nSize), '\0');
    WideCharToMultiByte(CP_UTF8, 0, strOut.c_str(), static_cast<int>(strOut.size()), &strBytes[0], nSize,
                        nullptr, nullptr);
    fwrite(strBytes.data(), 1, strBytes.size(), stdout);
}

int Usage() {
    Print(L"usage: report-core [--temp DIR] [--add PATH]... [--exclude PATH]... PROGRAM_DIR HOST_EXE");
    Print(L"       report-core --export KEY_PATH FILE");
    return 2;
}

std::wstring WithBackslash(std::wstring strPath) {
    if (!strPath.empty() && strPath.back() != L'\\')
        strPath += L'\\';
    return strPath;
}

double Milliseconds(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

int RunExport(const std::wstring& strKeyPath, const std::wstring& strFile) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    const BOOL bOk = ExportRegistryKey(strKeyPath, strFile);
    Print(L"export\t" + std::wstring(bOk ? L"ok" : L"failed") + L"\t" + std::to_wstring(Milliseconds(start)) +
          L" ms");
    return bOk ? 0 : 1;
}

// The list owns its records, as the dialog's does.
struct SAttachments {
    CAttachmentArray arr;
    ~SAttachments() {
        for (CAttachment* p : arr)
            delete p;
    }
};

int RunReport(const std::wstring& strTemp, const std::vector<std::wstring>& vecAdd,
              const std::vector<std::wstring>& vecExclude, const std::wstring& strModuleDir,
              const std::wstring& strHostExe) {
    std::wstring strTempDir = strTemp;
    if (strTempDir.empty()) {
        wchar_t szTemp[MAX_PATH] = {};
        if (!GetTempPathW(MAX_PATH, szTemp))
            return 1;
        strTempDir = szTemp;
    } else {
        // The work folder of the build goes to the same place.
        SetEnvironmentVariableW(L"TMP", strTempDir.c_str());
        SetEnvironmentVariableW(L"TEMP", strTempDir.c_str());
    }
    strTempDir = WithBackslash(strTempDir);

    SAttachments attachments;
    AddRegistryExports(attachments.arr, strModuleDir, strTempDir);
    AddConfiguredFiles(attachments.arr, strModuleDir, strTempDir);
    // What the user may do in the details dialog: add files, exclude entries.
    for (const std::wstring& strPath : vecAdd) {
        std::unique_ptr<CAttachment> attachment(new CAttachment);
        attachment->m_strPath = strPath;
        GetFileSizeText(strPath, attachment->m_strSize);
        attachments.arr.push_back(attachment.release());
    }
    for (CAttachment* p : attachments.arr) {
        for (const std::wstring& strPath : vecExclude) {
            if (p->m_strPath == strPath)
                p->m_bInclude = FALSE;
        }
    }
    for (const CAttachment* p : attachments.arr)
        Print(L"attachment\t" + p->m_strPath + L"\t" + p->m_strSize + L"\t" + (p->m_bInclude ? L"1" : L"0") +
              L"\t" + (p->m_bDeleteWhenDone ? L"1" : L"0"));

    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    std::wstring strReportZip;
    const int nCount = BuildReport(attachments.arr, strTempDir, strModuleDir, strHostExe, strReportZip);
    Print(L"archive\t" + strReportZip);
    Print(L"count\t" + std::to_wstring(nCount));
    Print(L"build\t" + std::to_wstring(Milliseconds(start)) + L" ms");
    return 0;
}

} // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    int nArgs = 0;
    UniqueHandle<LocalMemoryTraits<wchar_t**>> argv(CommandLineToArgvW(GetCommandLineW(), &nArgs));
    if (!argv)
        return Usage();
    std::vector<std::wstring> vecArgs(argv.get() + 1, argv.get() + nArgs);

    if (vecArgs.size() == 3 && vecArgs[0] == L"--export")
        return RunExport(vecArgs[1], vecArgs[2]);

    std::wstring strTemp;
    std::vector<std::wstring> vecAdd, vecExclude, vecRest;
    for (size_t i = 0; i < vecArgs.size(); ++i) {
        const bool bHasValue = i + 1 < vecArgs.size();
        if (vecArgs[i] == L"--temp" && bHasValue)
            strTemp = vecArgs[++i];
        else if (vecArgs[i] == L"--add" && bHasValue)
            vecAdd.push_back(vecArgs[++i]);
        else if (vecArgs[i] == L"--exclude" && bHasValue)
            vecExclude.push_back(vecArgs[++i]);
        else
            vecRest.push_back(vecArgs[i]);
    }
    if (vecRest.size() != 2)
        return Usage();
    return RunReport(strTemp, vecAdd, vecExclude, WithBackslash(vecRest[0]), vecRest[1]);
}
