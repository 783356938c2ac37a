#pragma once

// Windows made from their window records (the program's dialog templates), the child
// controls inside them by id, and what those controls tell their window: button
// presses and focus changes as WM_COMMAND, list double-clicks and keys as WM_NOTIFY.
// User-interface thread only.

#include <string>
#include <string_view>

#include "platform/win/menus.h"
#include "platform/win/window.h"

namespace win {

constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
// After the listener has resized the window through the window manager (never for a
// size the program set).
constexpr UINT WM_EXITSIZEMOVE = 0x0232;

// WM_COMMAND: LOWORD(wParam) the control's id, HIWORD(wParam) the notification,
// lParam the control's handle.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
// The edit box's text changed, by the listener or the program.
constexpr UINT EN_CHANGE = 0x0300;

// WM_NOTIFY: lParam points at an NMHDR, or a structure that begins with one.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
// A double-click anywhere on a list view, on a row or not (the first press has chosen
// the row by then).
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
// The right button released on a list view, on a row or not (its press has chosen the
// row by then): where a window shows the row's menu.
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
// A key pressed on a list view or an edit box (NMKEY). A nonzero answer keeps the
// control from acting on it. (The Windows backend subclasses the edit box for this.)
constexpr UINT NM_KEYDOWN = static_cast<UINT>(-15);
struct NMKEY {
    NMHDR hdr;
    UINT nVKey = 0;
    UINT uFlags = 0;
};

// A window made from the record `record` ("SearchWindow": resources/search_window.ui)
// with all its child controls, owned by `owner` (none for null), hidden. Its procedure
// is `procedure`, which gets WM_INITDIALOG with `param` once the controls exist, and
// hands what it does not handle to DefDlgProc. Null for an unknown record. The window
// is resizable; its controls follow the record's layout.
HWND CreateDialogParam(std::string_view record, HWND owner, const WNDPROC& procedure, LPARAM param);

// The default handling of a window made from a record: WM_GETMINMAXINFO gives the
// record's smallest size as ptMinTrackSize; WM_NEXTDLGCTL with lParam nonzero moves the
// focus to the control wParam; everything else as DefWindowProc.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A control of the window by the id its record gives it; null when it has none.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
// The text of a static text, edit box or button (code page 936).
BOOL SetDlgItemText(HWND dialog, int id, const std::string& text);
std::string GetDlgItemText(HWND dialog, int id);

// Puts the window's inside at `client` (screen pixels); before the window is first
// shown its frame goes around that. (AdjustWindowRectEx and SetWindowPos on Windows.)
BOOL SetWindowClientRect(HWND window, const RECT& client);

// SetLayeredWindowAttributes with LWA_ALPHA: the whole window, controls included, is
// see-through to `alpha` (of 255).
constexpr DWORD LWA_ALPHA = 0x00000002;
using COLORREF = DWORD;
BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, std::uint8_t alpha, DWORD flags);

}  // namespace win
