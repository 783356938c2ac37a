// Popup menus over QMenu: a menu is a record of items until it is shown; showing it
// builds the toolkit's menu afresh, in the system's menu font, and runs it in a nested
// loop as QMenu::exec does.

#include "platform/win/menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include "platform/text/code_page.h"
#include "platform/win/menu_records.h"
#include "platform/win/window_widget.h"

namespace win {
namespace {

// The state of the one menu being shown. It lives on TrackPopupMenu's stack, and `tracked` points
// at it only while exec runs; the QPointer reads null once the QMenu is gone.
struct Tracked {
    HMENU menu = nullptr;
    POINT at;
    QPointer<QMenu> widget;
    // 0 until an action fires or ChooseTrackedMenuItem sets it; 0 means the menu was dismissed.
    UINT chosen = 0;
};
Tracked* tracked = nullptr;

// Recurses into submenus, so actions at every depth write into the same `state` and a click
// anywhere reports its id.
void Fill(QMenu& widget, const MenuRecord& menu, Tracked& state) {
    for (const MenuRecord::Item& item : menu.items) {
        // Either flag alone disables the item.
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
            // When several actions trigger, the last one wins.
            QObject::connect(action, &QAction::triggered, [&state, id] { state.chosen = id; });
        }
    }
}

}  // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    // A non-null `tracked` means another menu is already inside exec, so menus never nest.
    if (!IsMenu(menu) || !IsWindow(owner) || tracked) return 0;
    QMenu widget;
    // The system's menu font, whatever the owner draws with.
    widget.setFont(QApplication::font("QMenu"));
    Tracked state{.menu = menu, .at = {x, y}, .widget = &widget};
    Fill(widget, *menu, state);
    if (QWidget* ownerWidget = WidgetFromHandle(owner)) {
        // Closing the menu lets exec return when the owner is destroyed first.
        QObject::connect(ownerWidget, &QObject::destroyed, &widget, &QMenu::close);
    }
    // Set before exec so that calls made from the nested loop see this menu, and cleared right
    // after it returns.
    tracked = &state;
    widget.exec(QPoint(x, y));
    tracked = nullptr;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(state.chosen);
    // The id goes in the low word. The message is posted, so the owner handles it after this call
    // returns.
    if (state.chosen != 0) PostMessage(owner, WM_COMMAND, MAKEWPARAM(state.chosen, 0), 0);
    return 1;
}

BOOL EndMenu() {
    if (!tracked || !tracked->widget) return 0;
    tracked->widget->close();
    return 1;
}

HMENU TrackedMenuRecord() { return tracked ? tracked->menu : nullptr; }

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
    // The lookup also searches submenus. An unknown or disabled id is refused and leaves the menu
    // open.
    const MenuRecord::Item* item = MenuItemByCommand(*tracked->menu, id);
    if (!item || (item->flags & (MF_GRAYED | MF_DISABLED))) return 0;
    tracked->chosen = id;
    tracked->widget->close();
    return 1;
}

}  // namespace win
