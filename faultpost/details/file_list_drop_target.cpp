/*
 * Turns a shell drag into new attachment rows. OnDragEnter looks through the files once and stores
 * in m_bCanDrop whether at least one is new; OnDragOver repeats that answer, and leaving or
 * dropping clears it. OnDrop reads the data again through AddDroppedFiles, which tests each file
 * by itself. CDroppedFiles holds the shell's data for the length of one such reading.
 */
#include "details/file_list_drop_target.h"

#include "details/attachment_rows.h"
#include "paths/system_paths.h"

#include <shellapi.h>

namespace {
// The shell's file list of a drag, locked for reading; released at the end.
class CDroppedFiles {
  public:
    explicit CDroppedFiles(IDataObject* pDataObject) {
        if (!pDataObject)
            return;
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        // On failure m_bHaveMedium stays false, so the destructor does not release a medium that
        // was never filled.
        if (FAILED(pDataObject->GetData(&format, &m_medium)))
            return;
        m_bHaveMedium = true;
        // The handle shares a union with the other kinds of medium, so tymed has to be tested
        // before hGlobal means anything.
        if (m_medium.tymed == TYMED_HGLOBAL && m_medium.hGlobal)
            m_pLocked = ::GlobalLock(m_medium.hGlobal);
    }
    // Unlocks before releasing, because the release may free the memory.
    ~CDroppedFiles() {
        if (m_pLocked)
            ::GlobalUnlock(m_medium.hGlobal);
        if (m_bHaveMedium)
            ::ReleaseStgMedium(&m_medium);
    }
    // A copy would unlock and release the same medium a second time.
    CDroppedFiles(const CDroppedFiles&) = delete;
    CDroppedFiles& operator=(const CDroppedFiles&) = delete;

    bool IsOpen() const { return m_pLocked != nullptr; }
    UINT Count() const { return ::DragQueryFileW(Drop(), 0xFFFFFFFF, nullptr, 0); }
    // False when the path does not fit a buffer of MAX_PATH characters.
    bool Path(UINT nIndex, wchar_t (&szPath)[MAX_PATH]) const {
        // The length excludes the terminating null: 259 characters still fit the buffer, 260 do
        // not.
        const UINT nLength = ::DragQueryFileW(Drop(), nIndex, nullptr, 0);
        if (nLength == 0 || nLength >= MAX_PATH)
            return false;
        return ::DragQueryFileW(Drop(), nIndex, szPath, MAX_PATH) == nLength;
    }

  private:
    HDROP Drop() const { return static_cast<HDROP>(m_medium.hGlobal); }

    STGMEDIUM m_medium = {};
    bool m_bHaveMedium = false;
    void* m_pLocked = nullptr;
};

// Copy is the one effect offered, which tells the source that its files stay where they are.
DWORD EffectOf(BOOL bCanDrop) {
    return bCanDrop ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}
} // namespace

bool CFileListDropTarget::IsNewFile(const wchar_t* pszPath) const {
    if (!FileExists(pszPath) || IsDirectory(pszPath))
        return false;
    return m_pList && m_pList->FindItemText(pszPath) < 0;
}

DWORD CFileListDropTarget::OnDragEnter(CWnd*, IDataObject* pDataObject, DWORD, POINT) {
    // Cleared first, so data that cannot be read does not inherit the answer of an earlier drag.
    m_bCanDrop = 0;
    CDroppedFiles files(pDataObject);
    if (files.IsOpen()) {
        const UINT nCount = files.Count();
        wchar_t szPath[MAX_PATH] = {};
        // Stops at the first new file: one is enough to allow the drop, and the others are sorted
        // out when it happens.
        for (UINT i = 0; i < nCount && !m_bCanDrop; ++i)
            m_bCanDrop = files.Path(i, szPath) && IsNewFile(szPath);
    }
    return EffectOf(m_bCanDrop);
}

DWORD CFileListDropTarget::OnDragOver(CWnd*, IDataObject*, DWORD, POINT) {
    // Decided once at the entry: neither keys nor position change it.
    return EffectOf(m_bCanDrop);
}

void CFileListDropTarget::OnDragLeave(CWnd*) {
    m_bCanDrop = 0;
}

BOOL CFileListDropTarget::OnDrop(CWnd*, IDataObject* pDataObject, DWORD, POINT) {
    const bool bResult = AddDroppedFiles(pDataObject);
    m_bCanDrop = 0;
    return bResult;
}

bool CFileListDropTarget::AddDroppedFiles(IDataObject* pDataObject) {
    if (!m_pList || !m_pList->m_hWnd || !m_pAttachments)
        return false;
    int nPosition = m_pList->GetItemCount();
    {
        CDroppedFiles files(pDataObject);
        if (!files.IsOpen())
            return false;
        const UINT nCount = files.Count();
        for (UINT i = 0; i < nCount; ++i) {
            wchar_t szPath[MAX_PATH] = {};
            // Tested after the earlier files have their rows, so a path that occurs twice in one
            // drop is added once.
            if (!files.Path(i, szPath) || !IsNewFile(szPath))
                continue;
            // The position advances only past rows really added, which keeps the files in drop
            // order without gaps: with three rows present and the second of three files refused,
            // the others get rows 3 and 4.
            const int nRow = AttachUserFile(*m_pList, *m_pAttachments, szPath, nPosition);
            if (nRow >= 0)
                nPosition = nRow + 1;
        }
    }
    // The last row added or, when no file was accepted, the last row already there; -1 for an
    // empty list.
    const int nLast = nPosition - 1;
    SelectRow(*m_pList, nLast);
    AutoSizeListColumns(*m_pList, -1);
    if (nLast >= 0)
        m_pList->EnsureVisible(nLast, FALSE);
    return true;
}
