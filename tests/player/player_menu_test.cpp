// The player window's menu, made offscreen and driven through its commands, and the
// tooltips of the skin's buttons.

#include "player/player_menu.h"
#include "player/shelf_keeping.h"
#include "state/shelf.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/win/timers.h"
#include "player/listening.h"
#include "player/player_actions.h"
#include "player/player_input.h"
#include "player/window_position.h"
#include "shown_menu.h"
#include "three_chapter_book.h"

namespace {

// The menu's rows: an item's text, "-" for a separator, "[x] " before a checked item.
std::vector<std::string> Rows(win::HMENU menu) {
    std::vector<std::string> rows;
    for (int i = 0; i < win::GetMenuItemCount(menu); ++i) {
        const win::UINT state = win::GetMenuState(menu, i, win::MF_BYPOSITION);
        // Separators are tested before the check bit, so a separator never carries the "[x] "
        // prefix; a checked "1.0x" item comes out as "[x] 1.0x".
        if (state & win::MF_SEPARATOR)
            rows.push_back("-");
        else
            rows.push_back(((state & win::MF_CHECKED) ? "[x] " : "") +
                           win::GetMenuString(menu, i, win::MF_BYPOSITION));
    }
    return rows;
}

// The position of the first item whose text starts so; -1 for none.
int Position(win::HMENU menu, std::string_view startingWith) {
    // The match is on a prefix, so an item whose text goes on with a tab and its key, or with a
    // suffix such as "（定时 …", is still found by its leading words; when two items share a prefix,
    // the earlier one wins.
    for (int i = 0; i < win::GetMenuItemCount(menu); ++i)
        if (win::GetMenuString(menu, i, win::MF_BYPOSITION).starts_with(startingWith)) return i;
    return -1;
}

// unique_ptr deleter, so each built menu is destroyed when its Menu goes out of scope or is
// reassigned, as in `menu = MakeMenu()`.
struct MenuDeleter {
    void operator()(win::MenuRecord* menu) const { win::DestroyMenu(menu); }
};
using Menu = std::unique_ptr<win::MenuRecord, MenuDeleter>;

// Fixture for the menu tests: OpenBook opens the book under albumid "b1" and makes its middle
// chapter current, so both chapter neighbours exist.
class PlayerMenuTest : public ThreeChapterBookTest {
  protected:
    // The book known as "b1", its second chapter current.
    void OpenBook() {
        ThreeChapterBookTest::OpenBook({{"albumid", "b1"}});
        // Index 1 of the three chapters, so in EachItemActs "下一集" reaches 2 and "上一集" comes back
        // to 1.
        session.chapterIndex = 1;
    }
    void TearDown() override {
        // Clears any sleep timer a test started, such as the 15-minute one in the first test,
        // before the base fixture tears the session down.
        SetSleepTimer(session, {});
        ThreeChapterBookTest::TearDown();
    }
    // The menu reflects the session as it stands when built, so tests build a new one after
    // changing state.
    Menu MakeMenu() { return Menu(MakePlayerMenu(session)); }
};

win::HMENU Submenu(win::HMENU menu, std::string_view startingWith) {
    // When no item matches, Position gives -1 and that position is passed on to GetSubMenu
    // unchanged.
    return win::GetSubMenu(menu, Position(menu, startingWith));
}

// A command item of the menu, as the listener sees it.
struct Item {
    // Held by reference: an Item must not outlive the session or the menu it points into, and it
    // owns neither.
    PlayerSession& session;
    win::HMENU menu;
    int position;
    // True when the lookup found an item, which lets ASSERT_TRUE(item) and
    // EXPECT_TRUE(FindItem(...)) test whether a title with a given prefix is present.
    explicit operator bool() const { return position >= 0; }
    // Checked and Enabled read the menu's state on each call, so they show the state as the menu
    // was built, not later changes to the session.
    bool Checked() const {
        return win::GetMenuState(menu, position, win::MF_BYPOSITION) & win::MF_CHECKED;
    }
    bool Enabled() const {
        return !(win::GetMenuState(menu, position, win::MF_BYPOSITION) & win::MF_GRAYED);
    }
    win::UINT Command() const { return win::GetMenuItemID(menu, position); }
    // Chosen: what TrackPopupMenu returns is done.
    void Choose() const { DoPlayerMenuCommand(session, Command()); }
};

Item FindItem(PlayerSession& session, win::HMENU menu, std::string_view startingWith) {
    return {session, menu, Position(menu, startingWith)};
}

// Whether the window system keeps the window above the others.
bool KeptAbove(win::HWND window) {
#ifdef _WIN32
    // On Windows the fact is the extended style's topmost bit; elsewhere the handle maps to a
    // widget whose window flags carry the same fact.
    return (win::GetWindowLong(window, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0;
#else
    return win::WidgetFromHandle(window)->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
#endif
}

// The checked items of a submenu.
std::vector<std::string> Checked(win::HMENU menu) {
    // Unlike Rows, this gives bare texts of checked items only, in menu order, so a radio-style
    // submenu yields one entry such as {"1.0x"}.
    std::vector<std::string> checked;
    for (int i = 0; i < win::GetMenuItemCount(menu); ++i)
        if (win::GetMenuState(menu, i, win::MF_BYPOSITION) & win::MF_CHECKED)
            checked.push_back(win::GetMenuString(menu, i, win::MF_BYPOSITION));
    return checked;
}

TEST_F(PlayerMenuTest, ItemsShowTheirKeysAndTheStateOfThings) {
    OpenBook();
    Menu menu = MakeMenu();
    EXPECT_EQ(
        Rows(menu.get()),
        (std::vector<std::string>{"播放\tSpace", "上一集\tPgUp", "下一集\tPgDown", "-",
                                  "后退 15 秒\tLeft", "前进 30 秒\tRight", "速度 1.0x", "定时停止",
                                  "离线下载", "-", "从这里开始正片", "从这里开始片尾", "不跳过片头片尾", "-",
                                  "总在最前", "有更新自动播放", "最近收听", "搜索\tCtrl+F", "-",
                                  "退出\tCtrl+Q"}));
    // Disabled while no intro or outro is marked; after MarkIntroHere it becomes enabled.
    EXPECT_FALSE(FindItem(session, menu.get(), "不跳过片头片尾").Enabled());
    const std::vector<std::string> speedKeys = {"加快\t]", "减慢\t["};
    const std::vector<std::string> speedRows = Rows(Submenu(menu.get(), "速度"));
    // Guards the two-row slice on the next line from reading past the end of a shorter submenu.
    ASSERT_GE(speedRows.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(speedRows.begin(), speedRows.begin() + 2), speedKeys);
    EXPECT_EQ(Checked(Submenu(menu.get(), "速度")), std::vector<std::string>{"1.0x"});
    EXPECT_EQ(Checked(Submenu(menu.get(), "定时停止")), std::vector<std::string>{"关闭"});

    // Playing, faster, a timer running, on top, an intro marked: the menu says so.
    MarkIntroHere(session);
    PlayPressed(session);
    // Speed is in tenths: 13 is shown as "1.3x".
    SetSpeed(session, 13);
    SetSleepTimer(session, {.minutes = 15});
    SetAlwaysOnTop(session, true);
    // Assigning the new menu releases the old one through MenuDeleter.
    menu = MakeMenu();
    EXPECT_EQ(win::GetMenuString(menu.get(), 0, win::MF_BYPOSITION), "暂停\tSpace");
    EXPECT_EQ(Checked(Submenu(menu.get(), "速度 1.3x")), std::vector<std::string>{"1.3x"});
    // While a timer runs, the submenu's title gains a "（定时 " suffix; the prefix lookup on the next
    // line still finds it.
    ASSERT_NE(Submenu(menu.get(), "定时停止（定时 "), nullptr);
    EXPECT_EQ(Checked(Submenu(menu.get(), "定时停止")), std::vector<std::string>{"15 分钟"});
    EXPECT_TRUE(FindItem(session, menu.get(), "总在最前").Checked());
    EXPECT_TRUE(FindItem(session, menu.get(), "从这里开始正片（片头 "));
    EXPECT_TRUE(FindItem(session, menu.get(), "不跳过片头片尾").Enabled());
}

// "最近收听" lists the shelf, most recent first, and opens the chosen book through the
// program's hook; "有更新自动播放" is off until chosen, and stays in the settings.
TEST_F(PlayerMenuTest, RecentBooksAndAutoPlayOfNewChapters) {
    OpenBook();
    // Each book is put first in turn, so "newer", added last, heads the list; "older" has 2 new
    // chapters, shown as the "  +2" suffix.
    for (const char* id : {"older", "newer"}) {
        ShelfBook book;
        book.id = id;
        book.title = std::string("书") + id;
        book.newChapters = std::string(id) == "older" ? 2 : 0;
        PutBookFirst(book);
    }
    // Without the hook there is nothing to open the books with.
    EXPECT_FALSE(FindItem(session, MakeMenu().get(), "最近收听").Enabled());
    std::vector<std::string> opened;
    // The hook captures `opened` by reference; it is reset at the end of the test so it does not
    // outlive that vector.
    session.openShelfBook = [&](const std::string& id) { opened.push_back(id); };
    Menu menu = MakeMenu();
    const std::vector<std::string> recent = Rows(Submenu(menu.get(), "最近收听"));
    ASSERT_GE(recent.size(), 2u);
    EXPECT_EQ(recent[0], "书newer");
    EXPECT_EQ(recent[1], "书older  +2");
    FindItem(session, Submenu(menu.get(), "最近收听"), "书older").Choose();
    EXPECT_EQ(opened, std::vector<std::string>{"older"});

    EXPECT_FALSE(FindItem(session, menu.get(), "有更新自动播放").Checked());
    // The setting is read back from AutoPlayNewChapters, and a freshly built menu then shows the
    // item checked.
    FindItem(session, menu.get(), "有更新自动播放").Choose();
    EXPECT_TRUE(AutoPlayNewChapters());
    EXPECT_TRUE(FindItem(session, MakeMenu().get(), "有更新自动播放").Checked());
    session.openShelfBook = nullptr;
}

TEST_F(PlayerMenuTest, SubmenusAndIntroItemsAct) {
    OpenBook();
    Menu menu = MakeMenu();
    // 1.5x is stored as 15, and "加快" steps it by one tenth to 16.
    FindItem(session, Submenu(menu.get(), "速度"), "1.5x").Choose();
    EXPECT_EQ(CurrentSpeed(session), 15);
    FindItem(session, Submenu(menu.get(), "速度"), "加快").Choose();
    EXPECT_EQ(CurrentSpeed(session), 16);
    FindItem(session, Submenu(menu.get(), "定时停止"), "本集结束").Choose();
    EXPECT_TRUE(CurrentSleepTimer(session).endOfChapter);
    FindItem(session, Submenu(menu.get(), "定时停止"), "关闭").Choose();
    EXPECT_EQ(CurrentSleepTimer(session), SleepTimerChoice{});
    // The fixture's place is 60 s into the chapter, so the intro is marked at 60000 ms and the
    // title reads "（片头 1:00）".
    FindItem(session, menu.get(), "从这里开始正片").Choose();
    EXPECT_EQ(IntroMs(session), 60000);
    menu = MakeMenu();
    EXPECT_TRUE(FindItem(session, menu.get(), "从这里开始正片（片头 1:00）"));
    FindItem(session, menu.get(), "不跳过片头片尾").Choose();
    EXPECT_EQ(IntroMs(session), 0);
}

TEST_F(PlayerMenuTest, EachItemActs) {
    OpenBook();
    // The cases run in order, each on the state the previous one left: 60000 − 15000 = 45000, then
    // + 30000 = 75000, then play, pause, next chapter, previous chapter.
    const struct {
        const char* item;
        std::function<bool()> after;
    } cases[] = {
        // Moving within the chapter first, while nothing plays: the place is exact.
        {"后退 15 秒", [&] { return ChapterPositionMs(session) == 45000; }},
        {"前进 30 秒", [&] { return ChapterPositionMs(session) == 75000; }},
        {"搜索", [this] { return searchWindowLoads == 1; }},
        {"播放", [&] { return PauseShown(); }},
        {"暂停", [&] { return !PauseShown(); }},
        {"下一集", [&] { return session.chapterIndex == 2; }},
        {"上一集", [&] { return session.chapterIndex == 1; }},
    };
    for (const auto& c : cases) {
        // Rebuilt on each pass because the labels change, as "播放" becomes "暂停" once playing.
        Menu menu = MakeMenu();
        const Item item = FindItem(session, menu.get(), c.item);
        // Stops the test at once if a label is missing, for example "暂停" before anything plays.
        ASSERT_TRUE(item) << c.item;
        item.Choose();
        EXPECT_TRUE(c.after()) << c.item;
    }
}

TEST_F(PlayerMenuTest, AlwaysOnTopTogglesAndIsRemembered) {
    OpenBook();
    // Two passes: first off to on, then back. Before each choice the item shows the opposite of
    // `on`. Afterwards the session, the window style and the "topmost" setting must all agree.
    for (const bool on : {true, false}) {
        Menu menu = MakeMenu();
        const Item item = FindItem(session, menu.get(), "总在最前");
        ASSERT_TRUE(item);
        EXPECT_EQ(item.Checked(), !on);
        item.Choose();
        EXPECT_EQ(AlwaysOnTop(session), on);
        EXPECT_EQ(KeptAbove(window), on);
        EXPECT_EQ(ReadSetting("topmost"), on ? "1" : "0");
    }
}

TEST_F(PlayerMenuTest, RightClickOpensTheMenuAtTheCursor) {
    OpenBook();
    // Waits for the skin's transition state to settle (mode 3, no transition timer) before the
    // click.
    ASSERT_TRUE(WaitFor(
        [&] { return session.skin.transition.mode == 3 && session.skin.transitionTimerId == 0; }));
    win::SetFocus(Handle());
    const int x = 20, y = 140;
    // With the window at (100, 200), the client point (20, 140) puts the cursor at (120, 340); the
    // menu must be asked for, and shown, at that same screen point.
    win::SetCursorPos(session.skin.GetWindowLeft() + x, session.skin.GetWindowTop() + y);
    win::SendMessage(Handle(), win::WM_RBUTTONDOWN, win::MK_RBUTTON, win::MAKELPARAM(x, y));
    // The menu is modal: it is looked at and chosen from a timer inside its own loop,
    // and the right-button message returns once it has closed.
    std::optional<win::POINT> askedAt;
    std::optional<win::POINT> shownAt;
    win::HMENU shown = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + support::kDefaultDeadline;
    const win::UINT_PTR timer =
        win::SetTimer(nullptr, 0, 20, [&](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
            win::POINT at;
            win::HMENU open = win::GetTrackedMenu(&at);
            // Only the first sighting is recorded and acted on. Later ticks end a menu still open
            // past the deadline, so the button-up call can return.
            if (open && !shown) {
                shown = open;
                askedAt = at;
                shownAt = shown_menu::Place();
                // Choosing an item acts once the menu has closed.
                win::ChooseTrackedMenuItem(FindItem(session, open, "搜索").Command());
            } else if (open && std::chrono::steady_clock::now() > deadline) {
                win::EndMenu();
            }
        });
    // The menu opens on button-up, and this call returns only after the modal loop has ended.
    win::SendMessage(Handle(), win::WM_RBUTTONUP, 0, win::MAKELPARAM(x, y));
    win::KillTimer(nullptr, timer);
    ASSERT_TRUE(askedAt.has_value());
    EXPECT_EQ(askedAt->x, session.skin.GetWindowLeft() + x);
    EXPECT_EQ(askedAt->y, session.skin.GetWindowTop() + y);
    ASSERT_TRUE(shownAt.has_value());
    EXPECT_EQ(shownAt->x, session.skin.GetWindowLeft() + x);
    EXPECT_EQ(shownAt->y, session.skin.GetWindowTop() + y);
    // One load of the search window shows that the command chosen inside the loop ran once the
    // menu had closed.
    EXPECT_EQ(searchWindowLoads, 1);
    // Gone once closed, and freed.
    EXPECT_EQ(win::GetTrackedMenu(), nullptr);
    EXPECT_FALSE(win::IsMenu(shown));
}

}  // namespace
