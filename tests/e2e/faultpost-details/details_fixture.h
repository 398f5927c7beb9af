#pragma once
// Attachment lists for the details dialog's tests: files in a scratch folder
// and records made the way the report dialog makes them.

#include "details_harness.h"
#include "scratch.h"
#include "report/report_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class CDetailsTest : public testing::Test {
  protected:
    ~CDetailsTest() override {
        for (CAttachment* pAttachment : m_arrAttachments)
            delete pAttachment;
    }

    // Writes the file and appends its record; answers the path.
    std::wstring Attach(const std::wstring& strName, const std::string& strBytes, BOOL bInclude = TRUE,
                        BOOL bDeleteWhenDone = TRUE) {
        const std::wstring strPath = MakeFile(strName, strBytes);
        std::unique_ptr<CAttachment> pAttachment(new CAttachment);
        pAttachment->m_strPath = strPath;
        GetFileSizeText(strPath, pAttachment->m_strSize);
        pAttachment->m_bInclude = bInclude;
        pAttachment->m_bDeleteWhenDone = bDeleteWhenDone;
        m_arrAttachments.push_back(pAttachment.release());
        return strPath;
    }

    std::wstring MakeFile(const std::wstring& strName, const std::string& strBytes) {
        const std::wstring strPath = m_folder / strName;
        fptest::WriteBytes(strPath, strBytes);
        return strPath;
    }

    CAttachment* RecordOf(const std::wstring& strPath) const {
        auto it = std::find_if(m_arrAttachments.begin(), m_arrAttachments.end(),
                               [&](const CAttachment* p) { return p->m_strPath == strPath; });
        return it == m_arrAttachments.end() ? nullptr : *it;
    }

    fptest::CScratchFolder m_folder;
    CAttachmentArray m_arrAttachments;
};
