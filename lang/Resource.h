/* Identifiers and style bits of the language libraries' resources, for the .rc sources.
   The numbers are the wizard's fixed contract with every language library (program/wizard uses
   them through DialogResources.h); the style bits are the values that Windows gives them, named
   here so that no system header is needed, and again in ui/Styles.h for the dialog layer (a test
   of the language libraries proves that both agree). */
#ifndef JEX_LANG_RESOURCE_H
#define JEX_LANG_RESOURCE_H

/* Dialog templates. */
#define IDD_WELCOME 102
#define IDD_EULA 129
#define IDD_SELECT_DEVICE 130
#define IDD_SELECT_IP 131
#define IDD_STATUS 132
#define IDD_FINISH 133
#define IDD_UPDATE 134
#define IDD_ERROR 135
#define IDD_ERROR_SPR 136
#define IDD_ERROR_REV 137

/* Controls. */
#define IDC_CONFIRM 1
#define IDC_SECOND 2
#define IDC_LICENCE 1000
#define IDC_ADDRESS 1002
#define IDC_PROGRESS 1003
#define IDC_LIST 1004
#define IDC_HEADING 1038
#define IDC_TEXT1 1039
#define IDC_TEXT2 1040
#define IDC_TEXT3 1041
#define IDC_TEXT4 1042
#define IDC_SEARCH_AGAIN 1066
#define IDC_ADD_ADDRESS 1067

/* Window styles. */
#define STYLE_POPUP 0x80000000
#define STYLE_CHILD 0x40000000
#define STYLE_VISIBLE 0x10000000
#define STYLE_CAPTION 0x00C00000
#define STYLE_BORDER 0x00800000
#define STYLE_VSCROLL 0x00200000
#define STYLE_SYSMENU 0x00080000
#define STYLE_GROUP 0x00020000
#define STYLE_MINIMIZEBOX 0x00020000
#define STYLE_TABSTOP 0x00010000
/* Dialog styles. */
#define DIALOG_SETFONT 0x0040
#define DIALOG_MODALFRAME 0x0080
#define DIALOG_CENTER 0x0800
/* Static text: left-aligned and word-wrapped; '&' shown as itself (device names may hold one). */
#define STATIC_LEFT 0x0000
#define STATIC_NOPREFIX 0x0080
/* Multi-line edit. */
#define EDIT_MULTILINE 0x0004
#define EDIT_AUTOVSCROLL 0x0040
#define EDIT_READONLY 0x0800
/* List view: report view with column headers that do not sort, selection kept visible. */
#define LIST_REPORT 0x0001
#define LIST_SHOWSELALWAYS 0x0008
#define LIST_NOSORTHEADER 0x8000
/* Progress bar drawn as a continuous bar. */
#define PROGRESS_SMOOTH 0x0001

#endif
