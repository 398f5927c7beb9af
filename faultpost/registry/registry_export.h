// Exports one registry key with its whole subtree to a REGEDIT4 text file.
// Whenever an export fails, no file of it remains at the path.
#pragma once

#include "registry/reg_text_writer.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

// The root named by its long or short name, compared exactly; null otherwise.
HKEY RootKeyFromName(const std::wstring& strName);

// The long name of a root; "UNKNOWN" for a key outside the table of roots.
std::wstring RootLongName(HKEY hRoot);

// strKeyPath is a root name, a backslash and the subkey path
// ("HKCU\Software\Holmvik\Brenvar").
BOOL ExportRegistryKey(const std::wstring& strKeyPath, const std::wstring& strFilePath);

BOOL ExportKeyToFile(HKEY hRoot, const std::wstring& strSubKey, const std::wstring& strFilePath);

// Makes the sink the export writes to; null when it cannot be made.
using SinkOpener = std::function<std::unique_ptr<IOutputSink>(const std::wstring& strFilePath)>;

// The export below any key source, written through a buffer to the sink that
// openSink makes for the path (by default a new file). The file at the path
// is deleted when the export fails.
bool ExportTreeToFile(IRegistryKey& root, const std::wstring& strRootName, const std::wstring& strSubKey,
                      const std::wstring& strFilePath, const SinkOpener& openSink = SinkOpener());
