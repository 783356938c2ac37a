// Popup menus over QMenu: a menu is a record of items until it is shown; showing it
// builds the toolkit's menu afresh, in the system's menu font, and runs it in a nested
// loop as QMenu::exec does.

#include "platform/win/menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <set>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/win/window_widget.h"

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

namespace {

constexpr UINT kNoItem = 0xFFFFFFFFu;

std::set<const MenuRecord*>& LiveMenus() {
    static std::set<const MenuRecord*> menus;
    return menus;
}

struct Tracked {
    HMENU menu = nullptr;
    POINT at;
    QPointer<QMenu> widget;
    UINT chosen = 0;
};
Tracked* tracked = nullptr;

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

void Fill(QMenu& widget, const MenuRecord& menu, Tracked& state) {
    for (const MenuRecord::Item& item : menu.items) {
        const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
        if (item.flags & MF_SEPARATOR) {
            widget.addSeparator();
        } else if (item.submenu) {
            QMenu* submenu = widget.addMenu(ToolkitText(item.text));
            submenu->setEnabled(enabled);
            Fill(*submenu, *item.submenu, state);
        } else {
            QAction* action = widget.addAction(ToolkitText(item.text));
            action->setCheckable(item.checkable);
            action->setChecked(item.flags & MF_CHECKED);
            action->setEnabled(enabled);
            const UINT id = static_cast<UINT>(item.id);
            QObject::connect(action, &QAction::triggered, [&state, id] { state.chosen = id; });
        }
    }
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
                          .checkable = (flags & MF_CHECKED) != 0,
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
    found->checkable = true;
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
    QMenu widget;
    // The system's menu font, whatever the owner draws with.
    widget.setFont(QApplication::font("QMenu"));
    Tracked state{.menu = menu, .at = {x, y}, .widget = &widget};
    Fill(widget, *menu, state);
    if (QWidget* ownerWidget = WidgetFromHandle(owner)) {
        QObject::connect(ownerWidget, &QObject::destroyed, &widget, &QMenu::close);
    }
    tracked = &state;
    widget.exec(QPoint(x, y));
    tracked = nullptr;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(state.chosen);
    if (state.chosen != 0) PostMessage(owner, WM_COMMAND, MAKEWPARAM(state.chosen, 0), 0);
    return 1;
}

BOOL EndMenu() {
    if (!tracked || !tracked->widget) return 0;
    tracked->widget->close();
    return 1;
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

QWidget* TrackedMenuWidget() {
    return tracked ? tracked->widget.data() : nullptr;
}

BOOL ChooseTrackedMenuItem(UINT id) {
    if (!tracked || !tracked->widget) return 0;
    const MenuRecord::Item* item = ItemByCommand(*tracked->menu, id);
    if (!item || (item->flags & (MF_GRAYED | MF_DISABLED))) return 0;
    tracked->chosen = id;
    tracked->widget->close();
    return 1;
}

}  // namespace win
