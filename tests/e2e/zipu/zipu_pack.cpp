// Drives ZIPu.dll from the command line, for the shell-level checks and the
// benchmark:
//   zipu_pack [options] ARCHIVE FOLDER [ARCHIVE FOLDER ...]
// Each pair is one PZ_Add in this same process, with the options given so far
// ("-" for ARCHIVE or FOLDER passes a null text). Options:
//   -t N  worker threads (0 = one per hardware thread, the default)
//   -l N  compression level (default 9)
//   -r B  recurse into subfolders (default 1)
//   -d B  directory entries (default 1)
//   -p B  store paths (default 1)
//   -s S  file pattern; repeat for several (default "*")
//   -c N  chunk size in bytes (0 = the library's default)
// Prints "PZ_Add=<result> ms=<milliseconds>" per packing; the exit code is the
// first non-zero result, or 0.
#include "zipu/zipu.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string ToUtf8(const std::wstring& str) {
    if (str.empty())
        return std::string();
    int n = ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), static_cast<int>(str.size()), nullptr, 0, nullptr,
                                  nullptr);
    std::string out(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), static_cast<int>(str.size()), &out[0], n, nullptr,
                          nullptr);
    return out;
}

int Usage() {
    std::fprintf(stderr, "usage: zipu_pack [-t N] [-l N] [-r 0|1] [-d 0|1] [-p 0|1] [-s SPEC]... [-c BYTES] "
                         "ARCHIVE FOLDER [ARCHIVE FOLDER ...]\n");
    return 64;
}

} // namespace

int main() {
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (!ppArgs)
        return 70;
    std::vector<std::string> arrArgs;
    for (int i = 1; i < nArgs; ++i)
        arrArgs.push_back(ToUtf8(ppArgs[i]));
    ::LocalFree(ppArgs);

    int nThreads = 0, nLevel = 9, bRecurse = 1, bFolders = 1, bPaths = 1, nChunk = 0;
    std::vector<std::string> arrSpecs, arrPositional;
    for (size_t i = 0; i < arrArgs.size(); ++i) {
        const std::string& a = arrArgs[i];
        if (a.size() == 2 && a[0] == '-' && a != "-") {
            if (i + 1 >= arrArgs.size())
                return Usage();
            const std::string& v = arrArgs[++i];
            switch (a[1]) {
            case 't':
                nThreads = std::atoi(v.c_str());
                break;
            case 'l':
                nLevel = std::atoi(v.c_str());
                break;
            case 'r':
                bRecurse = std::atoi(v.c_str());
                break;
            case 'd':
                bFolders = std::atoi(v.c_str());
                break;
            case 'p':
                bPaths = std::atoi(v.c_str());
                break;
            case 's':
                arrSpecs.push_back(v);
                break;
            case 'c':
                nChunk = std::atoi(v.c_str());
                break;
            default:
                return Usage();
            }
        } else {
            arrPositional.push_back(a);
        }
    }
    if (arrPositional.empty() || arrPositional.size() % 2 != 0)
        return Usage();
    if (arrSpecs.empty())
        arrSpecs.push_back("*");

    LARGE_INTEGER freq;
    ::QueryPerformanceFrequency(&freq);
    int nExit = 0;
    for (size_t i = 0; i < arrPositional.size(); i += 2) {
        const std::string& strZip = arrPositional[i];
        const std::string& strFolder = arrPositional[i + 1];
        PZ_SetZipFileName(strZip == "-" ? nullptr : strZip.c_str());
        PZ_SetCompressionLevel(nLevel);
        PZ_SetRecurseSubDirectories(bRecurse);
        PZ_SetIncludeDirectoryEntries(bFolders);
        PZ_SetStorePaths(bPaths);
        for (const std::string& strSpec : arrSpecs)
            PZ_AddFilesToProcess(strSpec.c_str());
        PZ_SetSourceDirectory(strFolder == "-" ? nullptr : strFolder.c_str());
        PZ_SetThreadCount(nThreads);
        PZ_SetChunkSize(nChunk);
        LARGE_INTEGER t0, t1;
        ::QueryPerformanceCounter(&t0);
        int nResult = PZ_Add();
        ::QueryPerformanceCounter(&t1);
        double dMs =
            1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart);
        std::printf("PZ_Add=%d ms=%.1f\n", nResult, dMs);
        if (nResult != 0 && nExit == 0)
            nExit = nResult;
    }
    std::fflush(stdout);
    return nExit;
}
