// Resource ids of the framework tests' dialog.
#pragma once

#define IDD_TEST_DIALOG 900
#define IDC_TEST_EDIT 901
#define IDC_TEST_LABEL 902
#define IDC_TEST_CHECK 903
#define IDC_TEST_CENTRED 904
#define IDC_TEST_LINE 905
#define IDC_TEST_PLAIN_LINE 906
#define IDC_TEST_ICON 907
