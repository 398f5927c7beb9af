#include "report/pack_folder.h"

#include "report/file_utils.h"

#include <zipu.h>

bool PackFolder(const std::wstring& strArchivePath, const std::wstring& strSourceFolder) {
    // ZIPu copies every text, so each buffer is freed as soon as its call returns.
    // A failed conversion hands it a null text, which makes PZ_Add fail.
    char* pszArchive = ToMultiByte(strArchivePath.c_str(), CP_UTF8);
    PZ_SetZipFileName(pszArchive);
    delete[] pszArchive;

    PZ_SetCompressionLevel(9);
    PZ_SetRecurseSubDirectories(1);
    PZ_SetIncludeDirectoryEntries(1);
    PZ_SetStorePaths(1);
    PZ_AddFilesToProcess("*");

    char* pszSource = ToMultiByte(strSourceFolder.c_str(), CP_UTF8);
    PZ_SetSourceDirectory(pszSource);
    delete[] pszSource;

    return PZ_Add() == PZ_OK;
}
