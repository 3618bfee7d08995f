// Resource numbers shared by vantrel.rc and the code that loads them.
#pragma once

#define IDD_ABOUT 103
#define IDI_VANTREL_LARGE 107
#define IDI_VANTREL_SMALL 108
#define IDD_INSTRUCTIONS 129
#define IDD_CUSTOM_DPI 130
#define IDD_CUSTOM_DISTANCE 131

#define IDC_CUSTOM_DPI_EDIT 1000
#define IDC_CUSTOM_DISTANCE_EDIT 1001
