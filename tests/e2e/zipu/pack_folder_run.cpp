// Runs the report program's PackFolder against the real ZIPu.dll:
//   pack_folder_run ARCHIVE FOLDER
// Exit code 0 when PackFolder returned true, 1 when false.
#include "report/pack_folder.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int main() {
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (!ppArgs || nArgs != 3) {
        std::fprintf(stderr, "usage: pack_folder_run ARCHIVE FOLDER\n");
        return 64;
    }
    bool bPacked = PackFolder(ppArgs[1], ppArgs[2]);
    ::LocalFree(ppArgs);
    return bPacked ? 0 : 1;
}
