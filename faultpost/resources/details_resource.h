// Ids of the details dialog; the heading and the two lines share their ids
// with the report dialog's.
#pragma once

#include "resource.h"

#define IDD_CRASH_DETAIL 129

#define IDC_FILE_LIST 1013
#define IDC_FILE_VIEWER 1014
#define IDC_STATIC_FILENAME 1016
#define IDC_VIEW_AS_TEXT 1019
#define IDC_VIEW_AS_HEX 1021
#define IDC_ADD_FILE 1025
#define IDC_DELETE_FILE 1026
