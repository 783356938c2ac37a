// The player window's menu, made offscreen and driven through its actions, and the
// tooltips of the skin's buttons.

#include "player/player_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <functional>

#include "platform/text/code_page.h"
#include "player/listening.h"
#include "player/player_actions.h"
#include "player/player_input.h"
#include "player/window_position.h"
#include "three_chapter_book.h"

namespace {

std::string Ansi(const QString& text) {
    return text::WideToAnsi(text.toStdU16String());
}

// The menu's rows: an item's text, "-" for a separator, "[x] " before a checked item.
std::vector<std::string> Rows(const QMenu& menu) {
    std::vector<std::string> rows;
    for (const QAction* item : menu.actions()) {
        if (item->isSeparator())
            rows.push_back("-");
        else
            rows.push_back((item->isChecked() ? "[x] " : "") + Ansi(item->text()));
    }
    return rows;
}

QAction* Item(const QMenu& menu, std::string_view startingWith) {
    for (QAction* item : menu.actions())
        if (Ansi(item->text()).starts_with(startingWith)) return item;
    return nullptr;
}

class PlayerMenuTest : public ThreeChapterBookTest {
  protected:
    // The book known as "b1", its second chapter current.
    void OpenBook() {
        ThreeChapterBookTest::OpenBook({{"albumid", "b1"}});
        chapterIndex = 1;
    }
    void TearDown() override {
        SetSleepTimer({});
        ThreeChapterBookTest::TearDown();
    }
};

QMenu* Submenu(const QMenu& menu, std::string_view startingWith) {
    QAction* item = Item(menu, startingWith);
    return item ? item->menu() : nullptr;
}

// The checked items of a submenu.
std::vector<std::string> Checked(const QMenu& menu) {
    std::vector<std::string> checked;
    for (const QAction* item : menu.actions())
        if (item->isChecked()) checked.push_back(Ansi(item->text()));
    return checked;
}

TEST_F(PlayerMenuTest, ItemsShowTheirKeysAndTheStateOfThings) {
    OpenBook();
    std::unique_ptr<QMenu> menu = MakePlayerMenu();
    EXPECT_EQ(Rows(*menu), (std::vector<std::string>{
                               "播放\tSpace", "上一集\tPgUp", "下一集\tPgDown", "-",
                               "后退 15 秒\tLeft", "前进 30 秒\tRight", "速度 1.0x", "定时停止",
                               "-", "从这里开始正片", "从这里开始片尾", "不跳过片头片尾", "-",
                               "总在最前", "搜索\tCtrl+F", "-", "退出\tCtrl+Q"}));
    EXPECT_FALSE(Item(*menu, "不跳过片头片尾")->isEnabled());
    const std::vector<std::string> speedKeys = {"加快\t]", "减慢\t["};
    const std::vector<std::string> speedRows = Rows(*Submenu(*menu, "速度"));
    ASSERT_GE(speedRows.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(speedRows.begin(), speedRows.begin() + 2), speedKeys);
    EXPECT_EQ(Checked(*Submenu(*menu, "速度")), std::vector<std::string>{"1.0x"});
    EXPECT_EQ(Checked(*Submenu(*menu, "定时停止")), std::vector<std::string>{"关闭"});

    // Playing, faster, a timer running, on top, an intro marked: the menu says so.
    MarkIntroHere();
    PlayPressed();
    SetSpeed(13);
    SetSleepTimer({.minutes = 15});
    SetAlwaysOnTop(true);
    menu = MakePlayerMenu();
    EXPECT_EQ(Ansi(menu->actions()[0]->text()), "暂停\tSpace");
    EXPECT_EQ(Checked(*Submenu(*menu, "速度 1.3x")), std::vector<std::string>{"1.3x"});
    ASSERT_NE(Submenu(*menu, "定时停止（定时 "), nullptr);
    EXPECT_EQ(Checked(*Submenu(*menu, "定时停止")), std::vector<std::string>{"15 分钟"});
    EXPECT_TRUE(Item(*menu, "总在最前")->isChecked());
    EXPECT_NE(Item(*menu, "从这里开始正片（片头 "), nullptr);
    EXPECT_TRUE(Item(*menu, "不跳过片头片尾")->isEnabled());
}

TEST_F(PlayerMenuTest, SubmenusAndIntroItemsAct) {
    OpenBook();
    std::unique_ptr<QMenu> menu = MakePlayerMenu();
    Item(*Submenu(*menu, "速度"), "1.5x")->trigger();
    EXPECT_EQ(CurrentSpeed(), 15);
    Item(*Submenu(*menu, "速度"), "加快")->trigger();
    EXPECT_EQ(CurrentSpeed(), 16);
    Item(*Submenu(*menu, "定时停止"), "本集结束")->trigger();
    EXPECT_TRUE(CurrentSleepTimer().endOfChapter);
    Item(*Submenu(*menu, "定时停止"), "关闭")->trigger();
    EXPECT_EQ(CurrentSleepTimer(), SleepTimerChoice{});
    Item(*menu, "从这里开始正片")->trigger();
    EXPECT_EQ(IntroMs(), 60000);
    menu = MakePlayerMenu();
    EXPECT_NE(Item(*menu, "从这里开始正片（片头 1:00）"), nullptr);
    Item(*menu, "不跳过片头片尾")->trigger();
    EXPECT_EQ(IntroMs(), 0);
}

TEST_F(PlayerMenuTest, EachItemActs) {
    OpenBook();
    const struct {
        const char* item;
        std::function<bool()> after;
    } cases[] = {
        // Moving within the chapter first, while nothing plays: the place is exact.
        {"后退 15 秒", [] { return ChapterPositionMs() == 45000; }},
        {"前进 30 秒", [] { return ChapterPositionMs() == 75000; }},
        {"搜索", [this] { return searchWindowLoads == 1; }},
        {"播放", [] { return PauseButtonShown(); }},
        {"暂停", [] { return !PauseButtonShown(); }},
        {"下一集", [] { return chapterIndex == 2; }},
        {"上一集", [] { return chapterIndex == 1; }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QMenu> menu = MakePlayerMenu();
        QAction* item = Item(*menu, c.item);
        ASSERT_NE(item, nullptr) << c.item;
        item->trigger();
        EXPECT_TRUE(c.after()) << c.item;
    }
}

TEST_F(PlayerMenuTest, AlwaysOnTopTogglesAndIsRemembered) {
    OpenBook();
    for (const bool on : {true, false}) {
        std::unique_ptr<QMenu> menu = MakePlayerMenu();
        QAction* item = Item(*menu, "总在最前");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isChecked(), !on);
        item->trigger();
        EXPECT_EQ(AlwaysOnTop(), on);
        EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
        EXPECT_EQ(ReadSetting("topmost"), on ? "1" : "0");
    }
}

TEST_F(PlayerMenuTest, RightClickOpensTheMenuAtTheCursor) {
    OpenBook();
    ASSERT_TRUE(WaitFor([] { return skin.transition.mode == 3 && skin.transitionTimerId == 0; }));
    win::SetFocus(Handle());
    const int x = 20, y = 140;
    win::SetCursorPos(skin.GetWindowLeft() + x, skin.GetWindowTop() + y);
    win::SendMessage(Handle(), win::WM_RBUTTONDOWN, win::MK_RBUTTON, win::MAKELPARAM(x, y));
    win::SendMessage(Handle(), win::WM_RBUTTONUP, 0, win::MAKELPARAM(x, y));
    ASSERT_TRUE(WaitFor([] { return OpenPlayerMenu() != nullptr; }));
    EXPECT_EQ(OpenPlayerMenu()->pos(), QPoint(skin.GetWindowLeft() + x, skin.GetWindowTop() + y));
    // Choosing an item acts; the menu, once hidden, is freed by the loop.
    QPointer<QMenu> menu = OpenPlayerMenu();
    Item(*menu, "搜索")->trigger();
    menu->hide();
    EXPECT_EQ(searchWindowLoads, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

}  // namespace
