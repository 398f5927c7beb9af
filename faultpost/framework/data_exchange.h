// Data exchange between a dialog's controls and its members: binding control
// ids to control objects, check boxes to flags and radio groups to indexes.
#pragma once

#include <windows.h>

class CWnd;

class CDataExchange {
  public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate; // true: controls to members; false: members to controls
    CWnd* m_pDlgWnd;
};

// Takes over control nId with the given object on its first exchange.
void DDX_Control(CDataExchange* pDX, int nId, CWnd& rControl);

// Check box nId and a flag (0 cleared, 1 checked, 2 indeterminate).
void DDX_Check(CDataExchange* pDX, int nId, BOOL& rValue);

// The radio group that starts at nFirstId and its index: which button of the
// group (radio buttons up to the next group start) is checked; -1 for none.
void DDX_Radio(CDataExchange* pDX, int nFirstId, int& rValue);
