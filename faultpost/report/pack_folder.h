// Packs every file of a folder into a new zip archive through the ZIPu library.
#pragma once

#include <string>

// Compression level 9, subfolders included with entries of their own, entry
// names relative to strSourceFolder. True when ZIPu reported success; on
// failure whatever ZIPu left at the archive path stays.
bool PackFolder(const std::wstring& strArchivePath, const std::wstring& strSourceFolder);
