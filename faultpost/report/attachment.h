// The files attached to the crash report: one record each, and the list
// that owns them.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CAttachment {
  public:
    std::wstring m_strPath;         // full path as it was found
    std::wstring m_strSize;         // size text, taken when the record is made
    BOOL m_bInclude = TRUE;         // packed into the archive and listed
    BOOL m_bDeleteWhenDone = FALSE; // gathered by the program, deleted at the end
};

// The report's attachments. The list owns its records and is the one place
// that frees them and deletes the gathered files; views such as the rows of
// the details dialog hold plain pointers, valid until the record is taken out.
class CAttachmentList {
  public:
    using CRecords = std::vector<std::unique_ptr<CAttachment>>;

    CAttachmentList() = default;
    CAttachmentList(const CAttachmentList&) = delete;
    CAttachmentList& operator=(const CAttachmentList&) = delete;

    // Appends an included record; answers it.
    CAttachment* Add(const std::wstring& strPath, const std::wstring& strSize, bool bDeleteWhenDone);

    // Takes a file out of the report. A gathered one stays listed, excluded,
    // so that its file is still deleted at the end; a record of a file the
    // user added goes. A record that is not in the list is passed over.
    void TakeOut(const CAttachment* pAttachment);

    // The end of the report: deletes the gathered files that still exist and
    // frees every record. Without it the records go with the list and every
    // file stays.
    void DeleteGatheredFiles();

    size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    CAttachment* operator[](size_t nIndex) const { return m_records[nIndex].get(); }
    CRecords::const_iterator begin() const { return m_records.begin(); }
    CRecords::const_iterator end() const { return m_records.end(); }

  private:
    CRecords m_records;
};
