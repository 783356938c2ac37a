#pragma once

// Child controls of a window, reached by handle with the platform's calls. So far the
// list view in report mode (rows of cells under column headers, one picture per cell
// from the list's image list, a selection), and the icons and image lists it shows.
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/win/window.h"

namespace win {

using BYTE = std::uint8_t;

// Opaque icon and image-list handles; 0 (nullptr) is none.
struct IconRecord;
struct ImageListRecord;
using HICON = IconRecord*;
using HIMAGELIST = ImageListRecord*;

// ---- Icons and image lists

// An icon from an encoded picture (PNG, as the platform's icon resources may hold),
// drawn at cx by cy (0: its own size). Null when the bytes are no picture.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD version, int cx,
                               int cy, UINT flags);
BOOL DestroyIcon(HICON icon);

constexpr UINT ILC_COLOR32 = 0x0020;
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// Adds a copy of the icon; its index in the list, -1 on failure.
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_Destroy(HIMAGELIST list);

// ---- List view

// Styles.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;

// A list view in report mode inside `parent`, at x, y of its inside, with the control
// id `id`. Null when the parent is not a window.
HWND CreateListView(HWND parent, int id, DWORD style, int x, int y, int width, int height);

constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
struct LVCOLUMN {
    UINT mask = 0;
    int cx = 0;  // 0 hides the column
    std::string pszText;
};
// Inserts a column at `column` (at most the count of columns); its index, -1 on failure.
int ListView_InsertColumn(HWND list, int column, const LVCOLUMN* info);
// The column takes the width the list's other columns leave, whenever the list's
// width changes. (Windows does this for the last column only; the Windows backend
// sets such a column's width again on WM_SIZE.)
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
// A width of 0 hides the column, LVSCW_AUTOSIZE_USEHEADER stretches it, any other
// shows it that wide.
BOOL ListView_SetColumnWidth(HWND list, int column, int cx);
int ListView_GetColumnWidth(HWND list, int column);

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
// An iImage of a cell that shows no picture.
constexpr int I_IMAGENONE = -2;
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    std::string pszText;  // code page 936
    int iImage = I_IMAGENONE;
};
// Inserts a row at iItem (the end for a larger index) with the text and picture of its
// first cell (iSubItem 0); its index, -1 on failure.
int ListView_InsertItem(HWND list, const LVITEM* item);
// Sets the text and/or picture of the cell iItem, iSubItem (and the row's state).
BOOL ListView_SetItem(HWND list, const LVITEM* item);
// Reads what the mask asks for of the cell iItem, iSubItem.
BOOL ListView_GetItem(HWND list, LVITEM* item);
void ListView_SetItemText(HWND list, int item, int subItem, const std::string& text);
// Empty beyond the rows.
std::string ListView_GetItemText(HWND list, int item, int subItem);
int ListView_GetItemCount(HWND list);
BOOL ListView_DeleteAllItems(HWND list);

constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
// The first row after `start` (-1: from the top) in the state asked; -1 for none.
int ListView_GetNextItem(HWND list, int start, UINT flags);
// Sets the state bits of `mask` (LVIS_SELECTED, LVIS_FOCUSED) of a row, or of every row
// for -1.
void ListView_SetItemState(HWND list, int item, UINT state, UINT mask);
// Scrolls the row into view.
BOOL ListView_EnsureVisible(HWND list, int item, BOOL partialOk);

constexpr int LVSIL_SMALL = 1;
// The list's pictures; the list does not own them. The previous list.
HIMAGELIST ListView_SetImageList(HWND list, HIMAGELIST images, int kind);

// WM_SETREDRAW: off while many rows go in, on again to show them at once.
void SetWindowRedraw(HWND control, BOOL redraw);

// Colours: 0x00BBGGRR; CLR_DEFAULT is the control's own.
using COLORREF = DWORD;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;
constexpr int COLOR_GRAYTEXT = 17;
COLORREF GetSysColor(int index);
// The colour of every row's text, rows added later included.
BOOL ListView_SetTextColor(HWND list, COLORREF color);

// ---- Any control

// Enabled controls take input; a disabled one shows greyed. False for no control.
BOOL EnableWindow(HWND control, BOOL enable);
BOOL IsWindowEnabled(HWND control);

// ---- Buttons and edit boxes

// BM_SETSTYLE: a default push button is the one Enter presses.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
void Button_SetStyle(HWND button, DWORD style, BOOL redraw);
// BM_CLICK: pressed and released, as a click would; the parent hears BN_CLICKED.
void Button_Click(HWND button);

// EM_LIMITTEXT: the most characters the box takes from typing.
void Edit_LimitText(HWND edit, int limit);

}  // namespace win
