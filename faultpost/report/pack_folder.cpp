#include "report/pack_folder.h"

#include "report/file_utils.h"

#include "zipu/zipu.h"

bool PackFolder(const std::wstring& strArchivePath, const std::wstring& strSourceFolder) {
    // A path without a UTF-8 form fails here, as a failed pack does.
    const std::optional<std::string> archive = ToMultiByte(strArchivePath, CP_UTF8);
    const std::optional<std::string> source = ToMultiByte(strSourceFolder, CP_UTF8);
    if (!archive || !source)
        return false;

    // ZIPu copies every text it is given.
    PZ_SetZipFileName(archive->c_str());
    PZ_SetCompressionLevel(9);
    PZ_SetRecurseSubDirectories(1);
    PZ_SetIncludeDirectoryEntries(1);
    PZ_SetStorePaths(1);
    PZ_AddFilesToProcess("*");
    PZ_SetSourceDirectory(source->c_str());
    return PZ_Add() == PZ_OK;
}
