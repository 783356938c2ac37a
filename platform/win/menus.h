#pragma once

// Popup menus: built item by item, then shown at a screen point until the user chooses
// an item or dismisses the menu. Tracking is modal: TrackPopupMenu runs a nested
// message loop (timers, posted messages and other windows go on meanwhile) and returns
// once the menu has closed. User-interface thread only.

#include <string>

#include "platform/win/window.h"

namespace win {

// Opaque menu handle; a handle is valid from CreatePopupMenu until DestroyMenu.
struct MenuRecord;
using HMENU = MenuRecord*;

constexpr UINT WM_COMMAND = 0x0111;

// AppendMenu flags. An item's text may hold its key after a tab ("搜索\tCtrl+F"),
// which the menu shows apart, aligned on the right.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
// The item opens a submenu; its id is the submenu's handle, which then belongs to it.
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
// Return the chosen item's id (0 for none) instead of posting WM_COMMAND to the owner.
constexpr UINT TPM_RETURNCMD = 0x0100;

// An empty popup menu.
HMENU CreatePopupMenu();
// Adds an item at the end: a command (`id`, `text`), a submenu (MF_POPUP, `id` the
// submenu's handle) or a separator (MF_SEPARATOR, no text). Text in code page 936.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const std::string& text);
// Sets or clears an item's check mark (MF_CHECKED/MF_UNCHECKED, by command or by
// position); the item is then one that can carry a mark. The previous state, or
// 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Frees the menu and its submenus; a menu being shown cannot be freed.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// Shows the menu with its top left corner at the screen point (moved to stay on the
// screen) and returns once it closes. With TPM_RETURNCMD: the chosen item's id, 0 when
// dismissed; without: nonzero when shown, a choice posted to `owner` as WM_COMMAND.
// Fails (0) when another menu is being shown, or `owner` is not a window; the menu
// closes when `owner` is destroyed.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* reserved2);
// Closes the menu being shown, as if dismissed.
BOOL EndMenu();

// Reading a menu back: by position, as the platform's calls do.
int GetMenuItemCount(HMENU menu);
// The command id; 0xFFFFFFFF for a submenu or no such item, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// MF_ flags of the item (MF_CHECKED, MF_GRAYED, MF_POPUP, MF_SEPARATOR); 0xFFFFFFFF
// when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
std::string GetMenuString(HMENU menu, UINT item, UINT flags);

// For tests and tools: the menu being shown and the screen point it was asked at (null
// when none), and choosing one of its items (or its submenus' items) by id, which
// closes it as a click on the item would.
HMENU GetTrackedMenu(POINT* at = nullptr);
BOOL ChooseTrackedMenuItem(UINT id);

}  // namespace win
