// Runs the report core without its dialog: the registry exports, the
// configured or default files and the archive build, for a given program
// folder and host; prints the attachments, the archive path and the count.
//
//   report-core [--temp DIR] [--add PATH]... [--exclude PATH]... PROGRAM_DIR HOST_EXE
//   report-core --export KEY_PATH FILE
//
// Output is UTF-8, one record a line, fields separated by tabs.

#include "handles/unique_handle.h"
#include "paths/system_paths.h"
#include "registry/registry_export.h"
#include "report/build_report.h"
#include "report/report_contents.h"

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& strLine) {
    const std::wstring strOut = strLine + L"\n";
    // The first call only measures, the second converts. The length is passed explicitly, so no
    // terminating null is counted or printed.
    const int nSize = WideCharToMultiByte(CP_UTF8, 0, strOut.c_str(), static_cast<int>(strOut.size()),
                                          nullptr, 0, nullptr, nullptr);
    if (nSize <= 0)
        return;
    std::string strBytes(static_cast<size_t>(nSize), '\0');
    WideCharToMultiByte(CP_UTF8, 0, strOut.c_str(), static_cast<int>(strOut.size()), &strBytes[0], nSize,
                        nullptr, nullptr);
    fwrite(strBytes.data(), 1, strBytes.size(), stdout);
}

// Returns 2, so a caller can tell a wrong command line from work that failed, which gives 1.
int Usage() {
    Print(L"usage: report-core [--temp DIR] [--add PATH]... [--exclude PATH]... PROGRAM_DIR HOST_EXE");
    Print(L"       report-core --export KEY_PATH FILE");
    return 2;
}

std::wstring WithBackslash(std::wstring strPath) {
    // An empty path stays empty; a lone backslash would mean the root of the current drive.
    if (!strPath.empty() && strPath.back() != L'\\')
        strPath += L'\\';
    return strPath;
}

double Milliseconds(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Multiplying by 1000.0 makes this floating-point, so parts of a millisecond survive: 25000
    // ticks at 10000000 per second give 2.5.
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// The result line is printed on failure too; the exit code repeats it as 0 or 1.
int RunExport(const std::wstring& strKeyPath, const std::wstring& strFile) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    const BOOL bOk = ExportRegistryKey(strKeyPath, strFile);
    Print(L"export\t" + std::wstring(bOk ? L"ok" : L"failed") + L"\t" + std::to_wstring(Milliseconds(start)) +
          L" ms");
    return bOk ? 0 : 1;
}

int RunReport(const std::wstring& strTemp, const std::vector<std::wstring>& vecAdd,
              const std::vector<std::wstring>& vecExclude, const std::wstring& strModuleDir,
              const std::wstring& strHostExe) {
    std::wstring strTempDir = strTemp;
    if (strTempDir.empty()) {
        strTempDir = TempFolderPath();
        if (strTempDir.empty())
            return 1;
    } else {
        // The work folder of the build goes to the same place.
        SetEnvironmentVariableW(L"TMP", strTempDir.c_str());
        // Windows looks at TMP before TEMP when asked for the temporary folder, so both get the
        // same value. The change holds for this process and the programs it starts.
        SetEnvironmentVariableW(L"TEMP", strTempDir.c_str());
    }
    strTempDir = WithBackslash(strTempDir);

    CAttachmentList attachments;
    AddRegistryExports(attachments, strModuleDir, strTempDir);
    AddConfiguredFiles(attachments, strModuleDir, strTempDir);
    // What the user may do in the details dialog: add files, exclude entries.
    for (const std::wstring& strPath : vecAdd) {
        // Declared inside the loop, so no file can inherit the size text of the one before.
        std::wstring strSize;
        GetFileSizeText(strPath, strSize);
        attachments.Add(strPath, strSize, false);
    }
    // Runs after all additions, so an added file can be excluded as well. Paths must match
    // exactly, including case, and a path without a match is passed over silently. The entry stays
    // in the list with its flag off and is still printed, with 0 in the include field.
    for (const auto& p : attachments) {
        for (const std::wstring& strPath : vecExclude) {
            if (p->m_strPath == strPath)
                p->m_bInclude = FALSE;
        }
    }
    // Printed before the build, so the lines show the list as BuildReport receives it.
    for (const auto& p : attachments)
        Print(L"attachment\t" + p->m_strPath + L"\t" + p->m_strSize + L"\t" + (p->m_bInclude ? L"1" : L"0") +
              L"\t" + (p->m_bDeleteWhenDone ? L"1" : L"0"));

    // Times BuildReport alone; collecting the attachments is not included.
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    std::wstring strReportZip;
    // The count is only printed. The exit code stays 0 whatever it is, so a script has to read the
    // count line.
    const int nCount = BuildReport(attachments, strTempDir, strModuleDir, strHostExe, strReportZip);
    Print(L"archive\t" + strReportZip);
    Print(L"count\t" + std::to_wstring(nCount));
    Print(L"build\t" + std::to_wstring(Milliseconds(start)) + L" ms");
    return 0;
}

} // namespace

int main() {
    // In text mode the C runtime would turn each "\n" into "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    int nArgs = 0;
    // The narrow arguments of main can lose characters outside the ANSI code page, so the wide
    // command line is split again. The array is one block of local memory, released through the
    // handle.
    UniqueHandle<LocalMemoryTraits<wchar_t**>> argv(CommandLineToArgvW(GetCommandLineW(), &nArgs));
    if (!argv)
        return Usage();
    // Starts at 1 to leave out the program name.
    std::vector<std::wstring> vecArgs(argv.get() + 1, argv.get() + nArgs);

    if (vecArgs.size() == 3 && vecArgs[0] == L"--export")
        return RunExport(vecArgs[1], vecArgs[2]);

    std::wstring strTemp;
    std::vector<std::wstring> vecAdd, vecExclude, vecRest;
    for (size_t i = 0; i < vecArgs.size(); ++i) {
        // An option name in last place has no value and counts as a plain argument: "DIR HOST
        // --add" leaves three entries in vecRest and prints the usage.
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
