// Save Report: rebuilds the report archive and copies it where the user
// chooses with a save dialog. The report dialog stays open.
#pragma once

#include "report/attachment.h"

#include <string>

// Rebuilds the archive from the attachment list (strReportZip receives its
// path), shows message 123 when nothing was packed, else asks for a place
// and copies the archive there, replacing a file the user agreed to replace.
void SaveReport(const CAttachmentList& attachments, const std::wstring& strTempDir,
                const std::wstring& strModuleDir, const std::wstring& strHostExe, std::wstring& strReportZip);

// The name part of a path: no folder, no extension; at most 255 characters.
std::wstring ReportBaseName(const std::wstring& strPath);
