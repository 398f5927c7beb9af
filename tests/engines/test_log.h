// The call log of the recording engine DLLs. TESTENGINE_LOG names the file;
// each line is appended with its own open and close, so both DLLs (and the
// process around them) interleave their lines in call order. Without the
// variable nothing touches the disk.
#pragma once

#include <string>

class CTestLog {
  public:
    // Reads TESTENGINE_LOG again; called when an engine object is made.
    static void Refresh();
    static bool IsEnabled();
    // Appends strLine and a "\n".
    static void Write(const std::string& strLine);

    // Reads an environment variable; empty when it is not set.
    static std::string GetVariable(const char* pszName);
};
