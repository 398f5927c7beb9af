// Restarting the host after the report dialog has closed.
#pragma once

#include <windows.h>

#include <string>

// The command line that restarts the host: the folder of argument 0 (the path
// the program was started by) followed by the host's name, or the host's name
// alone when argument 0 has no folder. It is quoted, so that a folder with
// blanks names exactly the host. False when the unquoted text is empty, would
// not fit a path buffer of MAX_PATH characters, or holds a quote.
bool BuildRestartCommandLine(const std::wstring& strArg0, const std::wstring& strHostExe,
                             std::wstring& strCommandLine);

// Starts the command line as a new, independent process; does not wait.
bool StartHostProcess(const std::wstring& strCommandLine);
