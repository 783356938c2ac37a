#pragma once

// What a menu is until it is shown, the same on both editions: a record of items kept
// by the platform, read and changed by menus.h's calls. Each backend builds its own
// shown menu from the record and gives the record being shown.

#include <memory>
#include <string>
#include <vector>

#include "platform/win/menus.h"

namespace win {

struct MenuRecord {
    struct Item {
        UINT flags = 0;
        UINT_PTR id = 0;
        std::string text;
        // Shown with room for a mark even while unchecked, as a choice among others.
        bool checkable = false;
        std::unique_ptr<MenuRecord> submenu;
    };
    std::vector<Item> items;
    // A submenu lives and dies with its item.
    bool owned = false;
};

// Null when `menu` has no such position.
MenuRecord::Item* MenuItemByPosition(HMENU menu, UINT position);
// Searches submenus too, as a command id names an item wherever it is.
MenuRecord::Item* MenuItemByCommand(MenuRecord& menu, UINT id);

// The backend's: the menu being shown, null when none; it cannot be destroyed.
HMENU TrackedMenuRecord();

}  // namespace win
