// Rows of the attachment list and the records behind them: what Add and a
// drop both do with a file the user brings in.
#pragma once

#include "details/file_list_ctrl.h"
#include "report/attachment.h"

#include <string>

// Inserts a row for the record at nRow (appended when past the end): the
// path, the size text and the record as item data (not owned: the
// attachment list keeps it). Answers the row or -1.
int InsertAttachmentRow(const CFileListCtrl& list, CAttachment* pAttachment, int nRow);

// A file the user added: when it has a size text, a new record (included,
// never deleted by the program) goes to the end of the attachment list and
// its row to nRow. Answers the row, or -1 when nothing was added.
int AttachUserFile(const CFileListCtrl& list, CAttachmentList& attachments, const std::wstring& strPath,
                   int nRow);

// Selects and focuses the row; -1 does nothing.
void SelectRow(const CFileListCtrl& list, int nRow);

// Sizes the column (-1: every column) to fit content and header; the last
// column then fills the rest of the list's width.
void AutoSizeListColumns(const CListCtrl& list, int nColumn);
