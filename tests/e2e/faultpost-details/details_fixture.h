// Attachment lists for the details dialog's tests: files in a scratch folder
// and records made the way the report dialog makes them.
#pragma once

#include "details_harness.h"
#include "scratch.h"
#include "report/report_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class CDetailsTest : public testing::Test {
  protected:
    // Writes the file and appends its record; answers the path.
    std::wstring Attach(const std::wstring& strName, const std::string& strBytes, BOOL bInclude = TRUE,
                        BOOL bDeleteWhenDone = TRUE) {
        const std::wstring strPath = MakeFile(strName, strBytes);
        std::wstring strSize;
        GetFileSizeText(strPath, strSize);
        m_arrAttachments.Add(strPath, strSize, bDeleteWhenDone != FALSE)->m_bInclude = bInclude;
        return strPath;
    }

    std::wstring MakeFile(const std::wstring& strName, const std::string& strBytes) {
        const std::wstring strPath = m_folder / strName;
        fptest::WriteBytes(strPath, strBytes);
        return strPath;
    }

    CAttachment* RecordOf(const std::wstring& strPath) const {
        auto it =
            std::find_if(m_arrAttachments.begin(), m_arrAttachments.end(),
                         [&](const std::unique_ptr<CAttachment>& p) { return p->m_strPath == strPath; });
        return it == m_arrAttachments.end() ? nullptr : it->get();
    }

    fptest::CScratchFolder m_folder;
    CAttachmentList m_arrAttachments;
};
