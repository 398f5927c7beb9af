// Small stateless helpers around the file system that report assembly and
// delivery need: backup generations, unique names, folder trees, texts.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The text in the given code page; nothing when the conversion fails. UTF-8
// is strict: an unpaired surrogate fails.
std::optional<std::string> ToMultiByte(const std::wstring& strText, unsigned int nCodePage = CP_ACP);

// Keeps up to three older generations (path.001 newest .. path.003 oldest)
// and removes the file at path. 0 for an empty path or a failed copy.
BOOL RotateBackups(const std::wstring& strPath);

// 32 uppercase hexadecimal digits of a new GUID; 16 distinct capital letters
// when no GUID can be made.
std::wstring MakeUniqueName();

// The fallback of MakeUniqueName: 16 distinct capital letters in random order.
// Reseeds the C library generator with the current time.
std::wstring MakeRandomLetters();

// Creates the folder and every missing parent; nonzero when it exists at the end.
BOOL CreateDirectoryTree(const std::wstring& strPath);

// Deletes the files matching the wildcard pattern below path (a folder, or a
// file or wildcard path), recursing into subfolders when asked, and removes
// path itself once it is an empty folder when asked. Failures are passed over.
void DeleteTree(const std::wstring& strPath, const std::wstring& strPattern, BOOL bRecurse,
                BOOL bRemoveEmptyFolder);
