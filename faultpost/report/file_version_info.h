// What the version resource of an executable says: the file description and
// the product name (of the first language listed) and the four-part file
// version.
#pragma once

#include <windows.h>

#include <array>
#include <string>

struct SFileVersionInfo {
    std::wstring strDescription;
    std::wstring strProduct;
    std::array<WORD, 4> arrFileVersion = {}; // major, minor, build, revision

    // "major.minor.build.revision"
    std::wstring VersionText() const;
};

// Reads the resource of the file at the path. A file without one, a missing
// file and a path of MAX_PATH characters or more give empty texts and
// version 0.0.0.0; the texts are read only where the fixed part is found and
// are cut to MAX_PATH - 1 characters.
SFileVersionInfo ReadFileVersionInfo(const std::wstring& strPath);
