#include "player/player_menu.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <string>

#include "platform/text/code_page.h"
#include "player/listening.h"
#include "player/player_actions.h"
#include "player/window_position.h"
#include "skin/skin_engine.h"
#include "state/process_objects.h"

namespace {

QPointer<QMenu> openMenu;

QString Text(const std::string& ansi) {
    return QString::fromStdU16String(text::AnsiToWide(ansi));
}

// An item for `action`, its key after a tab, where menus show keys.
QAction* AddItem(QMenu& menu, const std::string& label, PlayerAction action) {
    const std::string shortcut = ShortcutText(action);
    QAction* item = menu.addAction(Text(shortcut.empty() ? label : label + "\t" + shortcut));
    item->setData(static_cast<int>(action));
    QObject::connect(item, &QAction::triggered, [action] { DoPlayerAction(action); });
    return item;
}

// "1:05" for 65 000 ms.
std::string Duration(std::int64_t ms) {
    const std::int64_t seconds = ms / 1000;
    const std::string secondsText = std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + (secondsText.size() < 2 ? "0" : "") + secondsText;
}

void AddSpeedMenu(QMenu& menu) {
    const std::int32_t current = CurrentSpeed();
    QMenu* speed = menu.addMenu(Text("速度 " + SpeedText(current)));
    AddItem(*speed, "加快", PlayerAction::SpeedUp);
    AddItem(*speed, "减慢", PlayerAction::SpeedDown);
    speed->addSeparator();
    for (const std::int32_t tenths : SpeedChoices()) {
        QAction* item = speed->addAction(Text(SpeedText(tenths)));
        item->setCheckable(true);
        item->setChecked(tenths == current);
        QObject::connect(item, &QAction::triggered, [tenths] { SetSpeed(tenths); });
    }
}

void AddSleepTimerMenu(QMenu& menu) {
    const SleepTimerChoice current = CurrentSleepTimer();
    // The time left, where the listener looks for it before changing it.
    const std::string left = SleepTimerText();
    QMenu* timer = menu.addMenu(Text(left.empty() ? "定时停止" : "定时停止（" + left + "）"));
    for (const SleepTimerChoice& choice : SleepTimerChoices()) {
        QAction* item = timer->addAction(Text(SleepTimerChoiceText(choice)));
        item->setCheckable(true);
        item->setChecked(choice == current);
        QObject::connect(item, &QAction::triggered, [choice] { SetSleepTimer(choice); });
    }
}

void AddIntroOutroItems(QMenu& menu) {
    const std::int64_t intro = IntroMs();
    const std::int64_t outro = OutroMs();
    QObject::connect(
        menu.addAction(
            Text(intro > 0 ? "从这里开始正片（片头 " + Duration(intro) + "）" : "从这里开始正片")),
        &QAction::triggered, [] { MarkIntroHere(); });
    QObject::connect(
        menu.addAction(
            Text(outro > 0 ? "从这里开始片尾（片尾 " + Duration(outro) + "）" : "从这里开始片尾")),
        &QAction::triggered, [] { MarkOutroHere(); });
    QAction* reset = menu.addAction(Text("不跳过片头片尾"));
    reset->setEnabled(intro > 0 || outro > 0);
    QObject::connect(reset, &QAction::triggered, [] { ResetIntroOutro(); });
}

}  // namespace

std::unique_ptr<QMenu> MakePlayerMenu() {
    auto menu = std::make_unique<QMenu>();
    // The system's menu font, whatever the player window draws with.
    menu->setFont(QApplication::font("QMenu"));
    AddItem(*menu, PauseButtonShown() ? "暂停" : "播放", PlayerAction::PlayPause);
    AddItem(*menu, "上一集", PlayerAction::PreviousChapter);
    AddItem(*menu, "下一集", PlayerAction::NextChapter);
    menu->addSeparator();
    AddItem(*menu, "后退 " + std::to_string(SkipBackSeconds()) + " 秒", PlayerAction::SkipBack);
    AddItem(*menu, "前进 " + std::to_string(SkipForwardSeconds()) + " 秒",
            PlayerAction::SkipForward);
    AddSpeedMenu(*menu);
    AddSleepTimerMenu(*menu);
    menu->addSeparator();
    AddIntroOutroItems(*menu);
    menu->addSeparator();
    QAction* onTop = menu->addAction(Text("总在最前"));
    onTop->setCheckable(true);
    onTop->setChecked(AlwaysOnTop());
    QObject::connect(onTop, &QAction::toggled, [](bool checked) { SetAlwaysOnTop(checked); });
    AddItem(*menu, "搜索", PlayerAction::SearchWindow);
    menu->addSeparator();
    AddItem(*menu, "退出", PlayerAction::Quit);
    return menu;
}

void ShowPlayerMenu(std::int32_t x, std::int32_t y) {
    if (openMenu) openMenu->close();
    QMenu* menu = MakePlayerMenu().release();
    // Gone once it hides, chosen or dismissed; an item's action runs before that.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    openMenu = menu;
    menu->popup(QPoint(x, y));
}

QMenu* OpenPlayerMenu() {
    return openMenu && openMenu->isVisible() ? openMenu.data() : nullptr;
}

std::int32_t OnPlayerRightButtonUp(std::int32_t x, std::int32_t y) {
    ShowPlayerMenu(skin.GetWindowLeft() + x, skin.GetWindowTop() + y);
    return 0;
}
