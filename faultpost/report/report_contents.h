// What the report carries besides the user's description: registry exports
// and files named in "Faultpost.ini" beside the program, or the defaults.
#pragma once

#include "report/attachment.h"

#include <string>

// True when the file system finds an entry for the path; strText then gets
// its size in the shell's kilobyte form ("0 KB", "1 KB", "4,194,305 KB").
bool GetFileSizeText(const std::wstring& strPath, std::wstring& strText);

// Exports the keys of section "RegistryToAdd" (or the default key) into the
// temporary folder and appends a record for each export made. Both folders
// end in a backslash; an empty temporary folder (none usable) exports nothing.
void AddRegistryExports(CAttachmentList& attachments, const std::wstring& strModuleDir,
                        const std::wstring& strTempDir);

// Appends the files of section "FilesToAdd" that exist, or else the crash log
// and minidump beside the program. Bare names are in the temporary folder,
// and are passed over when it is empty.
void AddConfiguredFiles(CAttachmentList& attachments, const std::wstring& strModuleDir,
                        const std::wstring& strTempDir);
