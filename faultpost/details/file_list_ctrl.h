// The details dialog's attachment list, a list view of the files in the report.
#pragma once

#include "framework/list_ctrl.h"

// Column 0 the full path, column 1 the size text, column 2 empty; each row's
// item data is its CAttachment.
class CFileListCtrl : public CListCtrl {};
