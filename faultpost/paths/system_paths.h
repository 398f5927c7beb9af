// The paths the platform knows (the program's own file and folder, the
// temporary folder) and what the file system says about a path.
#pragma once

#include <windows.h>

#include <string>

// The full path of a loaded module's file, the program's own for null; empty
// when the platform cannot say.
std::wstring ModulePath(HMODULE hModule = nullptr);

// The folder of the program's own file, ending in its separator.
std::wstring ProgramFolder();

// The temporary folder, ending in a backslash; empty when there is no usable
// one (the platform cannot say, or its path has MAX_PATH characters or more).
std::wstring TempFolderPath();

// True when the file system finds an entry, a file or a folder, at the path.
bool FileExists(const std::wstring& strPath);

// True when the path names a folder.
bool IsDirectory(const std::wstring& strPath);
