/*
 * Keeps popup menus as heap records, each listed in one set of live menus, which is how IsMenu
 * tells a live handle from any other pointer. AppendMenu with MF_POPUP marks a menu owned and
 * hands it to the parent's item; after that only its unowned top menu can be destroyed, and
 * DestroyMenu unlists the whole tree before freeing it. Lookups go by position within one menu or
 * by command id across the menu and its submenus.
 */
#include "platform/win/menu_records.h"

#include <set>
#include <utility>

namespace win {
namespace {

// Returned for a missing item and for a popup item's id.
constexpr UINT kNoMenuItem = 0xFFFFFFFFu;

std::set<const MenuRecord*>& LiveMenus() {
    static std::set<const MenuRecord*> menus;
    return menus;
}

// Unlists the menu and, recursively, each submenu, so none of their handles passes IsMenu after
// the free.
void Forget(const MenuRecord& menu) {
    LiveMenus().erase(&menu);
    for (const MenuRecord::Item& item : menu.items)
        if (item.submenu) Forget(*item.submenu);
}

// Whether `inner` is `menu` or one of its submenus, which could not then hold `menu`.
bool Contains(const MenuRecord& menu, const MenuRecord* inner) {
    if (&menu == inner) return true;
    for (const MenuRecord::Item& item : menu.items)
        if (item.submenu && Contains(*item.submenu, inner)) return true;
    return false;
}

// By position or by command id, as `flags` says.
MenuRecord::Item* FindItem(HMENU menu, UINT item, UINT flags) {
    if (!IsMenu(menu)) return nullptr;
    return (flags & MF_BYPOSITION) ? MenuItemByPosition(menu, item) : MenuItemByCommand(*menu, item);
}

}  // namespace

MenuRecord::Item* MenuItemByPosition(HMENU menu, UINT position) {
    if (!IsMenu(menu) || position >= menu->items.size()) return nullptr;
    return &menu->items[position];
}

MenuRecord::Item* MenuItemByCommand(MenuRecord& menu, UINT id) {
    // Depth-first in menu order, so the first match wins; popup items and separators never match
    // themselves.
    for (MenuRecord::Item& item : menu.items) {
        if (item.submenu) {
            if (MenuRecord::Item* inner = MenuItemByCommand(*item.submenu, id)) return inner;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

HMENU CreatePopupMenu() {
    auto* menu = new MenuRecord;
    LiveMenus().insert(menu);
    return menu;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const std::string& text) {
    if (!IsMenu(menu)) return 0;
    // A popup item keeps id 0 and a separator keeps no text, whatever the caller passed.
    MenuRecord::Item item{.flags = flags,
                          .id = (flags & MF_POPUP) ? 0 : id,
                          .text = (flags & MF_SEPARATOR) ? std::string() : text,
                          .checkable = (flags & MF_CHECKED) != 0,
                          .submenu = nullptr};
    if (flags & MF_POPUP) {
        auto* submenu = reinterpret_cast<HMENU>(id);
        // Refused when the submenu already has a parent or would hold menu, e.g. appending a menu
        // to itself fails because Contains(menu, menu) is true.
        if (!IsMenu(submenu) || submenu->owned || Contains(*submenu, menu)) return 0;
        submenu->owned = true;
        item.submenu.reset(submenu);
    }
    menu->items.push_back(std::move(item));
    return 1;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuRecord::Item* found = FindItem(menu, item, flags);
    if (!found) return kNoMenuItem;
    const DWORD previous = found->flags & MF_CHECKED;
    found->checkable = true;
    found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL DestroyMenu(HMENU menu) {
    // A submenu, or the menu being tracked, cannot be destroyed on its own.
    if (!IsMenu(menu) || menu->owned || TrackedMenuRecord() == menu) return 0;
    Forget(*menu);
    delete menu;
    return 1;
}

BOOL IsMenu(HMENU menu) {
    return menu && LiveMenus().contains(menu);
}

int GetMenuItemCount(HMENU menu) {
    return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    // A negative position becomes a huge UINT and misses, e.g. -1 becomes 0xFFFFFFFF.
    const MenuRecord::Item* item = MenuItemByPosition(menu, static_cast<UINT>(position));
    if (!item || item->submenu) return kNoMenuItem;
    return static_cast<UINT>(item->id);
}

HMENU GetSubMenu(HMENU menu, int position) {
    const MenuRecord::Item* item = MenuItemByPosition(menu, static_cast<UINT>(position));
    return item ? item->submenu.get() : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    const MenuRecord::Item* found = FindItem(menu, item, flags);
    if (!found) return kNoMenuItem;
    // Only these state bits are reported, whatever else the item's flags hold.
    return found->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
}

std::string GetMenuString(HMENU menu, UINT item, UINT flags) {
    const MenuRecord::Item* found = FindItem(menu, item, flags);
    return found ? found->text : std::string();
}

}  // namespace win
