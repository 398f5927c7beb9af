#pragma once
// One file attached to the crash report.

#include <windows.h>

#include <string>
#include <vector>

class CAttachment {
  public:
    std::wstring m_strPath;         // full path as it was found
    std::wstring m_strSize;         // size text, taken when the record is made
    BOOL m_bInclude = TRUE;         // packed into the archive and listed
    BOOL m_bDeleteWhenDone = FALSE; // gathered by the program, deleted at the end
};

// The list owns its records; the dialog frees them when it closes.
using CAttachmentArray = std::vector<CAttachment*>;
