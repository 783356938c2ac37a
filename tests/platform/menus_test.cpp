// Popup menus: the toolkit's menu shows what the record says, and tracking returns the
// item the user chose.

#include "platform/win/menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <chrono>
#include <functional>

#include "platform/text/code_page.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "platform/win/window_widget.h"
#include "user_interface_test.h"
#include "wait.h"

namespace {

using MenusTest = support::UserInterfaceTest;

// Turns the widget's UTF-16 label back into the ANSI code page, so it compares with the byte
// strings handed to AppendMenu.
std::string Ansi(const QString& text) {
    return text::WideToAnsi(text.toStdU16String());
}

// A window to own the menus; the default handling for everything.
win::HWND MakeOwner(std::vector<win::WPARAM>* commands = nullptr) {
    // Records the wParam of each WM_COMMAND before default handling, but only when a vector is
    // given, so a posted choice can be observed.
    return win::CreateWindowEx(
        0, "owner", win::WS_POPUP, 0, 0, 10, 10,
        [commands](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == win::WM_COMMAND && commands) commands->push_back(w);
            return win::DefWindowProc(h, message, w, l);
        });
}

// Tracks `menu`, calling `whileShown` from inside the menu's loop once it shows; the menu
// is dismissed should it still show after the deadline.
win::BOOL Track(win::HMENU menu, win::UINT flags, win::HWND owner,
                const std::function<void(QMenu&)>& whileShown) {
    // The timer callback reads these by reference, so they must outlive it; KillTimer ends the
    // timer before they go.
    bool called = false;
    const auto deadline = std::chrono::steady_clock::now() + support::kDefaultDeadline;
    const win::UINT_PTR timer =
        win::SetTimer(nullptr, 0, 20, [&](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
            // Until the menu shows, there is no QMenu widget and the tick does nothing.
            auto* widget = qobject_cast<QMenu*>(win::TrackedMenuWidget());
            if (widget && !called) {
                called = true;
                whileShown(*widget);
            } else if (widget && std::chrono::steady_clock::now() > deadline) {
                win::EndMenu();
            }
        });
    // The menu opens at 40,50. With TPM_RETURNCMD the result is the chosen command, or 0 when
    // dismissed.
    const win::BOOL result = win::TrackPopupMenu(menu, flags, 40, 50, 0, owner, nullptr);
    win::KillTimer(nullptr, timer);
    // Fails when the menu closed before any tick found it showing.
    EXPECT_TRUE(called);
    return result;
}

// Delivered synchronously to the menu widget, as a keyboard press would be.
void PressKey(QMenu& menu, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&menu, &press);
}

TEST_F(MenusTest, TheToolkitMenuShowsTheRecordAndAChosenItemIsReturned) {
    win::HWND owner = MakeOwner();
    win::HMENU menu = win::CreatePopupMenu();
    win::HMENU choices = win::CreatePopupMenu();
    ASSERT_TRUE(win::AppendMenu(choices, win::MF_STRING, 21, "一"));
    ASSERT_TRUE(win::AppendMenu(choices, win::MF_STRING | win::MF_CHECKED, 22, "二"));
    ASSERT_TRUE(win::AppendMenu(menu, win::MF_STRING, 11, "搜索\tCtrl+F"));
    ASSERT_TRUE(win::AppendMenu(menu, win::MF_STRING, 12, "总在最前"));
    // The result is the previous state, 0 meaning unchecked; making the call still leaves item 12
    // checkable in the shown menu, unlike item 11.
    EXPECT_EQ(win::CheckMenuItem(menu, 12, win::MF_BYCOMMAND | win::MF_UNCHECKED), 0u);
    ASSERT_TRUE(win::AppendMenu(menu, win::MF_SEPARATOR, 0, {}));
    ASSERT_TRUE(win::AppendMenu(menu, win::MF_STRING | win::MF_GRAYED, 13, "不可用"));
    ASSERT_TRUE(
        win::AppendMenu(menu, win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(choices), "速度"));
    // A submenu belongs to its item: it is neither freed alone nor put in twice.
    EXPECT_FALSE(win::DestroyMenu(choices));
    // Refused, so the count stays at 5: three plain items, the separator and the submenu item.
    EXPECT_FALSE(
        win::AppendMenu(menu, win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(choices), "again"));
    EXPECT_EQ(win::GetMenuItemCount(menu), 5);
    // The submenu item has no command, reported as 0xFFFFFFFF.
    EXPECT_EQ(win::GetMenuItemID(menu, 4), 0xFFFFFFFFu);
    EXPECT_EQ(win::GetSubMenu(menu, 4), choices);
    // By command, an item is found in the submenus too.
    EXPECT_EQ(win::GetMenuState(menu, 22, win::MF_BYCOMMAND), win::MF_CHECKED);
    // A command found nowhere, submenus included, gives 0xFFFFFFFF rather than a state.
    EXPECT_EQ(win::GetMenuState(menu, 99, win::MF_BYCOMMAND), 0xFFFFFFFFu);

    const win::UINT chosen = Track(menu, win::TPM_RETURNCMD, owner, [&](QMenu& shown) {
        EXPECT_EQ(shown.pos(), QPoint(40, 50));
        const QList<QAction*> items = shown.actions();
        // Five actions mirror the five records, the separator and the submenu each taking one.
        ASSERT_EQ(items.size(), 5);
        EXPECT_EQ(Ansi(items[0]->text()), "搜索\tCtrl+F");
        EXPECT_FALSE(items[0]->isCheckable());
        EXPECT_TRUE(items[1]->isCheckable());
        EXPECT_FALSE(items[1]->isChecked());
        EXPECT_TRUE(items[2]->isSeparator());
        EXPECT_FALSE(items[3]->isEnabled());
        ASSERT_NE(items[4]->menu(), nullptr);
        EXPECT_EQ(Ansi(items[4]->text()), "速度");
        const QList<QAction*> inner = items[4]->menu()->actions();
        ASSERT_EQ(inner.size(), 2);
        EXPECT_TRUE(inner[1]->isChecked());
        // Refused while tracked; the same call succeeds once tracking has ended.
        EXPECT_FALSE(win::DestroyMenu(menu)) << "freed while shown";
        // Only one menu shows at a time.
        EXPECT_FALSE(win::TrackPopupMenu(choices, win::TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
        // Chosen as the user would: the item made current, then Enter.
        shown.setActiveAction(items[1]);
        // Enter chooses the active action, item 12 at index 1, so Track returns 12.
        PressKey(shown, Qt::Key_Return);
    });
    EXPECT_EQ(chosen, 12u);
    EXPECT_EQ(win::GetTrackedMenu(), nullptr);

    // Dismissed: nothing chosen.
    EXPECT_EQ(Track(menu, win::TPM_RETURNCMD, owner,
                    [](QMenu& shown) { PressKey(shown, Qt::Key_Escape); }),
              0);
    // Destroying the menu frees the submenu it owns, so neither handle stays a menu.
    EXPECT_TRUE(win::DestroyMenu(menu));
    EXPECT_FALSE(win::IsMenu(menu));
    EXPECT_FALSE(win::IsMenu(choices));
    win::DestroyWindow(owner);
}

TEST_F(MenusTest, WithoutReturnCommandTheChoiceIsPostedAndTheOwnerGoingClosesTheMenu) {
    std::vector<win::WPARAM> commands;
    win::HWND owner = MakeOwner(&commands);
    win::HMENU menu = win::CreatePopupMenu();
    win::AppendMenu(menu, win::MF_STRING, 7, "七");
    // Without TPM_RETURNCMD the result is only nonzero, and the choice goes to the owner as a
    // posted WM_COMMAND.
    EXPECT_TRUE(Track(menu, 0, owner, [](QMenu&) { win::ChooseTrackedMenuItem(7); }));
    // The posted command reaches the owner only when posted messages are dispatched.
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_EQ(commands, std::vector<win::WPARAM>{7});

    // Destroying the owner while the menu shows ends tracking with nothing chosen.
    EXPECT_EQ(Track(menu, win::TPM_RETURNCMD, owner, [&](QMenu&) { win::DestroyWindow(owner); }),
              0);
    // A destroyed owner can no longer track a menu.
    EXPECT_FALSE(win::TrackPopupMenu(menu, win::TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
    win::DestroyMenu(menu);
}

}  // namespace
