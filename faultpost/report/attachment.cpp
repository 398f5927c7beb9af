/*
 * Keeps the crash report's file records and, at the end, deletes the gathered files among them.
 * Each record sits in its own allocation, so the pointer Add returns stays valid while the vector
 * grows.
 */
#include "report/attachment.h"

#include "paths/system_paths.h"

#include <algorithm>

CAttachment* CAttachmentList::Add(const std::wstring& strPath, const std::wstring& strSize,
                                  bool bDeleteWhenDone) {
    auto pAttachment = std::make_unique<CAttachment>();
    pAttachment->m_strPath = strPath;
    pAttachment->m_strSize = strSize;
    pAttachment->m_bDeleteWhenDone = bDeleteWhenDone ? TRUE : FALSE;
    m_records.push_back(std::move(pAttachment));
    return m_records.back().get();
}

void CAttachmentList::TakeOut(const CAttachment* pAttachment) {
    if (!pAttachment)
        return;
    auto it =
        std::find_if(m_records.begin(), m_records.end(),
                     [pAttachment](const std::unique_ptr<CAttachment>& p) { return p.get() == pAttachment; });
    if (it == m_records.end())
        return;
    // Excluding keeps the path for DeleteGatheredFiles, which goes by m_bDeleteWhenDone and does
    // not look at m_bInclude. Erasing frees the record, so the caller's pointer dangles
    // afterwards.
    if (pAttachment->m_bDeleteWhenDone)
        (*it)->m_bInclude = FALSE;
    else
        m_records.erase(it);
}

void CAttachmentList::DeleteGatheredFiles() {
    for (const std::unique_ptr<CAttachment>& pAttachment : m_records) {
        if (pAttachment->m_bDeleteWhenDone && !pAttachment->m_strPath.empty() &&
            FileExists(pAttachment->m_strPath))
            ::DeleteFileW(pAttachment->m_strPath.c_str());
    }
    m_records.clear();
}
