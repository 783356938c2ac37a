// Popup menus on Windows: the same records as menus_test.cpp, shown as Win32 menus by
// TrackPopupMenu's own modal loop, read back from the menu on the screen and chosen
// with the keys the menu's loop gets.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/keyboard.h"
#include "platform/win/menus.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "wait.h"

namespace support {
// Labels of the menu on the screen as the test reads them: a separator as "-", a greyed item with
// "[grey]" and a submenu item with "[>]".
std::vector<std::string> NativeShownMenu();
// Sends a virtual key to the loop of the menu that is showing.
bool NativeMenuKey(unsigned key);
}  // namespace support

namespace {

// Records the wParam of each WM_COMMAND when a vector is given, so a posted choice can be seen.
win::HWND MakeOwner(std::vector<win::WPARAM>* commands = nullptr) {
    return win::CreateWindowEx(
        0, "owner", win::WS_POPUP, 0, 0, 10, 10,
        [commands](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == win::WM_COMMAND && commands) commands->push_back(w);
            return win::DefWindowProc(h, message, w, l);
        });
}

// Tracks `menu`, calling `whileShown` from inside the menu's loop once the menu is on
// the screen; the menu is ended should it still show after the deadline.
win::BOOL Track(win::HMENU menu, win::UINT flags, win::HWND owner,
                const std::function<void(const std::vector<std::string>&)>& whileShown) {
    // Read by reference in the timer callback, which KillTimer stops before these go.
    bool called = false;
    const auto deadline = std::chrono::steady_clock::now() + support::kDefaultDeadline;
    const win::UINT_PTR timer =
        win::SetTimer(nullptr, 0, 20, [&](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
            // Ticks before tracking begins do nothing.
            if (!win::GetTrackedMenu()) return;
            const std::vector<std::string> shown = support::NativeShownMenu();
            // Tracking alone is not enough: an empty list means no labels are readable on the
            // screen yet, so the callback waits for a later tick.
            if (!called && !shown.empty()) {
                called = true;
                whileShown(shown);
            } else if (std::chrono::steady_clock::now() > deadline) {
                win::EndMenu();
            }
        });
    // The menu opens at 40,50; with TPM_RETURNCMD the result is the chosen command, or 0 when
    // dismissed.
    const win::BOOL result = win::TrackPopupMenu(menu, flags, 40, 50, 0, owner, nullptr);
    win::KillTimer(nullptr, timer);
    EXPECT_TRUE(called);
    return result;
}

TEST(MenusWindowsTest, TheWin32MenuShowsTheRecordAndAChosenItemIsReturned) {
    win::HWND owner = MakeOwner();
    win::HMENU menu = win::CreatePopupMenu();
    win::HMENU choices = win::CreatePopupMenu();
    ASSERT_TRUE(win::AppendMenu(choices, win::MF_STRING, 21, "一"));
    ASSERT_TRUE(win::AppendMenu(choices, win::MF_STRING | win::MF_CHECKED, 22, "二"));
    ASSERT_TRUE(win::AppendMenu(menu, win::MF_STRING, 11, "搜索\tCtrl+F"));
    ASSERT_TRUE(win::AppendMenu(menu, win::MF_STRING, 12, "总在最前"));
    EXPECT_EQ(win::CheckMenuItem(menu, 12, win::MF_BYCOMMAND | win::MF_UNCHECKED), 0u);
    ASSERT_TRUE(win::AppendMenu(menu, win::MF_SEPARATOR, 0, {}));
    ASSERT_TRUE(win::AppendMenu(menu, win::MF_STRING | win::MF_GRAYED, 13, "不可用"));
    ASSERT_TRUE(
        win::AppendMenu(menu, win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(choices), "速度"));
    // A submenu owned by an item cannot be freed alone.
    EXPECT_FALSE(win::DestroyMenu(choices));
    EXPECT_FALSE(
        win::AppendMenu(menu, win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(choices), "again"));
    // Putting the parent into its own submenu is refused, so the records can never form a loop.
    EXPECT_FALSE(win::AppendMenu(choices, win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(menu), "loop"));
    EXPECT_EQ(win::GetMenuItemCount(menu), 5);
    // The submenu item has no command, reported as 0xFFFFFFFF.
    EXPECT_EQ(win::GetMenuItemID(menu, 4), 0xFFFFFFFFu);
    EXPECT_EQ(win::GetSubMenu(menu, 4), choices);
    EXPECT_EQ(win::GetMenuState(menu, 22, win::MF_BYCOMMAND), win::MF_CHECKED);
    EXPECT_EQ(win::GetMenuState(menu, 99, win::MF_BYCOMMAND), 0xFFFFFFFFu);
    // By position the label comes back whole, tab and accelerator text included.
    EXPECT_EQ(win::GetMenuString(menu, 0, win::MF_BYPOSITION), "搜索\tCtrl+F");

    const win::UINT chosen = Track(menu, win::TPM_RETURNCMD, owner, [&](const auto& shown) {
        EXPECT_EQ(shown, (std::vector<std::string>{"搜索\tCtrl+F", "总在最前", "-",
                                                   "不可用[grey]", "速度[>]"}));
        win::POINT at;
        // The tracked menu is reported with the point it was opened at.
        EXPECT_EQ(win::GetTrackedMenu(&at), menu);
        EXPECT_EQ(at.x, 40);
        EXPECT_EQ(at.y, 50);
        EXPECT_FALSE(win::DestroyMenu(menu)) << "freed while shown";
        EXPECT_FALSE(win::TrackPopupMenu(choices, win::TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
        // Chosen as the user would: down twice to the second item, then Enter.
        support::NativeMenuKey(win::VK_DOWN);
        support::NativeMenuKey(win::VK_DOWN);
        support::NativeMenuKey(win::VK_RETURN);
    });
    EXPECT_EQ(chosen, 12u);
    EXPECT_EQ(win::GetTrackedMenu(), nullptr);

    // Dismissed: nothing chosen. A greyed item is not chosen by the hook either.
    EXPECT_EQ(Track(menu, win::TPM_RETURNCMD, owner,
                    [](const auto&) {
                        // The greyed item 13 is refused, so Escape still ends the menu with 0.
                        EXPECT_FALSE(win::ChooseTrackedMenuItem(13));
                        support::NativeMenuKey(win::VK_ESCAPE);
                    }),
              0);
    // The hook reaches items of submenus.
    EXPECT_EQ(Track(menu, win::TPM_RETURNCMD, owner,
                    [](const auto&) { EXPECT_TRUE(win::ChooseTrackedMenuItem(21)); }),
              21);
    // Destroying the menu also frees the submenu it owns.
    EXPECT_TRUE(win::DestroyMenu(menu));
    EXPECT_FALSE(win::IsMenu(menu));
    EXPECT_FALSE(win::IsMenu(choices));
    win::DestroyWindow(owner);
}

TEST(MenusWindowsTest, WithoutReturnCommandTheChoiceIsPostedAndTheOwnerGoingClosesTheMenu) {
    std::vector<win::WPARAM> commands;
    win::HWND owner = MakeOwner(&commands);
    win::HMENU menu = win::CreatePopupMenu();
    win::AppendMenu(menu, win::MF_STRING, 7, "七");
    // Without TPM_RETURNCMD the result is only nonzero; the choice goes to the owner as a posted
    // WM_COMMAND.
    EXPECT_TRUE(Track(menu, 0, owner, [](const auto&) { win::ChooseTrackedMenuItem(7); }));
    // Polls until the owner has recorded the posted command.
    ASSERT_TRUE(support::WaitFor([&] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<win::WPARAM>{7});

    // Destroying the owner while the menu shows ends tracking with nothing chosen.
    EXPECT_EQ(Track(menu, win::TPM_RETURNCMD, owner, [&](const auto&) { win::DestroyWindow(owner); }),
              0);
    // A destroyed owner can no longer track a menu.
    EXPECT_FALSE(win::TrackPopupMenu(menu, win::TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
    win::DestroyMenu(menu);
}

}  // namespace
