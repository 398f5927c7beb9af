// Packs the included attachments into the report archive in the temporary
// folder, named after the host and its version.
#pragma once

#include "report/attachment.h"

#include <string>

// Returns the number of files packed, 0 when no archive was produced.
// strReportZip receives the archive path, empty when strTempDir is empty (no
// usable temporary folder: nothing is built or rotated).
int BuildReport(const CAttachmentList& attachments, const std::wstring& strTempDir,
                const std::wstring& strModuleDir, const std::wstring& strHostExe, std::wstring& strReportZip);

// The archive path: strTempDir + host name without extension + " vA.B.C.D.zip".
std::wstring ReportArchivePath(const std::wstring& strTempDir, const std::wstring& strModuleDir,
                               const std::wstring& strHostExe);
