#pragma once

// Identifiers shared by plovex.rc and the window code.

#define IDD_MAIN_WINDOW 1000

#define IDC_FILE_LIST 1001
#define IDC_DELETE_SELECTED 1002
#define IDC_DELETE_ALL 1003
#define IDC_START_PACKING 1004
#define IDC_PROGRESS 1005
#define IDC_SHOP_LINK 1006

#define IDI_PLOVEX 129
