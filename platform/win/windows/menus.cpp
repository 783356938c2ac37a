// Popup menus over Win32 menus: a menu is a record of items until it is shown; showing
// it builds a native menu afresh (wide text) and tracks it with TrackPopupMenu, whose
// own modal loop runs until a choice, a dismissal or EndMenu.

#include "platform/win/menus.h"

#include "platform/win/menu_records.h"
#include "platform/win/windows/native_text.h"
#include "platform/win/windows/control_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"
// Names the platform shares with the character-set macros of winuser.h.
#undef AppendMenu
#undef GetMenuString

namespace win {
namespace {

struct Tracked {
    HMENU menu = nullptr;
    POINT at;
    UINT chosen = 0;
    bool chosenByHook = false;
};
Tracked* tracked = nullptr;  // user-interface thread

// The native menu of a record; the caller destroys it (submenus go with it).
::HMENU Build(const MenuRecord& menu) {
    ::HMENU native = ::CreatePopupMenu();
    for (const MenuRecord::Item& item : menu.items) {
        const UINT state = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        if (item.flags & MF_SEPARATOR) {
            ::AppendMenuW(native, MF_SEPARATOR, 0, nullptr);
        } else if (item.submenu) {
            ::AppendMenuW(native, MF_POPUP | state, reinterpret_cast<UINT_PTR>(Build(*item.submenu)),
                          NativeText(item.text).c_str());
        } else {
            ::AppendMenuW(native, MF_STRING | state, item.id, NativeText(item.text).c_str());
        }
    }
    return native;
}

// While a menu shows: its owner going ends it, as the owner's menu cannot outlive it.
HWND trackedOwner = nullptr;
void CALLBACK WatchOwner(::HWND, ::UINT, ::UINT_PTR, ::DWORD) {
    if (tracked && !IsWindow(trackedOwner)) ::EndMenu();
}

}  // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!IsMenu(menu) || !IsWindow(owner) || tracked) return 0;
    ::HWND nativeOwner = static_cast<::HWND>(detail::NativeOf(owner));
    ::HMENU native = Build(*menu);
    Tracked state{.menu = menu, .at = {x, y}};
    tracked = &state;
    trackedOwner = owner;
    const ::UINT_PTR watch = ::SetTimer(nullptr, 0, 50, WatchOwner);
    // Always TPM_RETURNCMD natively: the choice is posted below as our WM_COMMAND, to
    // our handle, and a choice made through the test hook counts the same.
    const UINT nativeFlags = (flags & (TPM_RIGHTBUTTON | TPM_NONOTIFY)) | TPM_RETURNCMD;
    const BOOL chosen = ::TrackPopupMenu(native, nativeFlags, x, y, 0, nativeOwner, nullptr);
    ::KillTimer(nullptr, watch);
    tracked = nullptr;
    trackedOwner = nullptr;
    ::DestroyMenu(native);
    const UINT id = state.chosenByHook ? state.chosen : static_cast<UINT>(chosen);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
    if (id != 0) PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return 1;
}

BOOL EndMenu() {
    if (!tracked) return 0;
    return ::EndMenu();
}

HMENU TrackedMenuRecord() { return tracked ? tracked->menu : nullptr; }

HMENU GetTrackedMenu(POINT* at) {
    if (!tracked) return nullptr;
    if (at) *at = tracked->at;
    return tracked->menu;
}

BOOL ChooseTrackedMenuItem(UINT id) {
    if (!tracked) return 0;
    const MenuRecord::Item* item = MenuItemByCommand(*tracked->menu, id);
    if (!item || (item->flags & (MF_GRAYED | MF_DISABLED))) return 0;
    tracked->chosen = id;
    tracked->chosenByHook = true;
    ::EndMenu();
    return 1;
}

}  // namespace win
