// Popup menus over Win32 menus: a menu is a record of items until it is shown; showing
// it builds a native menu afresh (wide text) and tracks it with TrackPopupMenu, whose
// own modal loop runs until a choice, a dismissal or EndMenu.

#include "platform/win/menus.h"

#include <memory>
#include <set>
#include <vector>

#include "platform/win/windows/native_text.h"
#include "platform/win/windows/control_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"
// Names the platform shares with the character-set macros of winuser.h.
#undef AppendMenu
#undef GetMenuString

namespace win {

struct MenuRecord {
    struct Item {
        UINT flags = 0;
        UINT_PTR id = 0;
        std::string text;
        std::unique_ptr<MenuRecord> submenu;
    };
    std::vector<Item> items;
    // A submenu lives and dies with its item.
    bool owned = false;
};

namespace {

constexpr UINT kNoItem = 0xFFFFFFFFu;

std::set<const MenuRecord*>& LiveMenus() {
    static std::set<const MenuRecord*> menus;
    return menus;
}

struct Tracked {
    HMENU menu = nullptr;
    POINT at;
    UINT chosen = 0;
    bool chosenByHook = false;
};
Tracked* tracked = nullptr;  // user-interface thread

void Forget(const MenuRecord& menu) {
    LiveMenus().erase(&menu);
    for (const MenuRecord::Item& item : menu.items)
        if (item.submenu) Forget(*item.submenu);
}

bool Contains(const MenuRecord& menu, const MenuRecord* inner) {
    if (&menu == inner) return true;
    for (const MenuRecord::Item& item : menu.items)
        if (item.submenu && Contains(*item.submenu, inner)) return true;
    return false;
}

MenuRecord::Item* ItemByPosition(HMENU menu, UINT position) {
    if (!IsMenu(menu) || position >= menu->items.size()) return nullptr;
    return &menu->items[position];
}

// Searches submenus too, as a command id names an item wherever it is.
MenuRecord::Item* ItemByCommand(MenuRecord& menu, UINT id) {
    for (MenuRecord::Item& item : menu.items) {
        if (item.submenu) {
            if (MenuRecord::Item* inner = ItemByCommand(*item.submenu, id)) return inner;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

MenuRecord::Item* FindItem(HMENU menu, UINT item, UINT flags) {
    if (!IsMenu(menu)) return nullptr;
    return (flags & MF_BYPOSITION) ? ItemByPosition(menu, item) : ItemByCommand(*menu, item);
}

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

HMENU CreatePopupMenu() {
    auto* menu = new MenuRecord;
    LiveMenus().insert(menu);
    return menu;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const std::string& text) {
    if (!IsMenu(menu)) return 0;
    MenuRecord::Item item{.flags = flags,
                          .id = (flags & MF_POPUP) ? 0 : id,
                          .text = (flags & MF_SEPARATOR) ? std::string() : text,
                          .submenu = nullptr};
    if (flags & MF_POPUP) {
        auto* submenu = reinterpret_cast<HMENU>(id);
        if (!IsMenu(submenu) || submenu->owned || Contains(*submenu, menu)) return 0;
        submenu->owned = true;
        item.submenu.reset(submenu);
    }
    menu->items.push_back(std::move(item));
    return 1;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuRecord::Item* found = FindItem(menu, item, flags);
    if (!found) return kNoItem;
    const DWORD previous = found->flags & MF_CHECKED;
    found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL DestroyMenu(HMENU menu) {
    if (!IsMenu(menu) || menu->owned || (tracked && tracked->menu == menu)) return 0;
    Forget(*menu);
    delete menu;
    return 1;
}

BOOL IsMenu(HMENU menu) {
    return menu && LiveMenus().contains(menu);
}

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

int GetMenuItemCount(HMENU menu) {
    return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    const MenuRecord::Item* item = ItemByPosition(menu, static_cast<UINT>(position));
    if (!item || item->submenu) return kNoItem;
    return static_cast<UINT>(item->id);
}

HMENU GetSubMenu(HMENU menu, int position) {
    const MenuRecord::Item* item = ItemByPosition(menu, static_cast<UINT>(position));
    return item ? item->submenu.get() : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    const MenuRecord::Item* found = FindItem(menu, item, flags);
    if (!found) return kNoItem;
    return found->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
}

std::string GetMenuString(HMENU menu, UINT item, UINT flags) {
    const MenuRecord::Item* found = FindItem(menu, item, flags);
    return found ? found->text : std::string();
}

HMENU GetTrackedMenu(POINT* at) {
    if (!tracked) return nullptr;
    if (at) *at = tracked->at;
    return tracked->menu;
}

BOOL ChooseTrackedMenuItem(UINT id) {
    if (!tracked) return 0;
    const MenuRecord::Item* item = ItemByCommand(*tracked->menu, id);
    if (!item || (item->flags & (MF_GRAYED | MF_DISABLED))) return 0;
    tracked->chosen = id;
    tracked->chosenByHook = true;
    ::EndMenu();
    return 1;
}

}  // namespace win
