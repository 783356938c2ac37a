/*
 * Builds the player's right-click menu afresh from the session each time it opens, and carries out
 * the command chosen. Each item's id tells what it is by range: player actions from 100, speed
 * choices from 200, sleep-timer choices from 300, recent books from 400, and the menu's own items
 * below 100. MakePlayerMenu assigns those ids, DoPlayerMenuCommand decodes them, and
 * ShowPlayerMenu ties the two together. ShowPlayerMenu keeps one menu on screen at a time: a
 * second right-click closes the open menu, and the first call's loop then reopens it at the new
 * point.
 */
#include "player/player_menu.h"

#include <optional>
#include <string>

#include "player/chapter_cache.h"
#include "player/listening.h"
#include "player/player_actions.h"
#include "player/player_face.h"
#include "player/shelf_keeping.h"
#include "player/window_position.h"
#include "skin/skin_engine.h"
#include "state/shelf.h"

namespace {

// Command ids: the player's actions, the speed and sleep-timer choices by their place
// in their lists, and the items of their own.
constexpr win::UINT kActionCommands = 100;
// Each list may use at most kChoicesPerList ids, so speed choices run from 200 to 299 and
// sleep-timer choices from 300 to 399.
constexpr win::UINT kSpeedCommands = 200;
constexpr win::UINT kSleepTimerCommands = 300;
constexpr win::UINT kRecentBookCommands = 400;
// Keeps each list's ids below the next base: a 101st speed choice would get 300, which is the
// first sleep-timer id.
constexpr win::UINT kChoicesPerList = 100;
// These sit below 100 and start at 1, because 0 is what TrackPopupMenu returns with TPM_RETURNCMD
// when nothing is chosen.
constexpr win::UINT kMarkIntro = 1;
constexpr win::UINT kMarkOutro = 2;
constexpr win::UINT kResetIntroOutro = 3;
constexpr win::UINT kAlwaysOnTop = 4;
constexpr win::UINT kAutoPlayNew = 5;
constexpr win::UINT kDownloadNext10 = 6;
constexpr win::UINT kDownloadNext50 = 7;
constexpr win::UINT kDownloadRest = 8;
constexpr win::UINT kCancelDownload = 9;
// "最近收听" lists this many books of the shelf, most recent first.
constexpr std::size_t kRecentBooksInMenu = 8;

// The shelf's most recent books, as "最近收听" lists them.
std::vector<ShelfBook> RecentBooks() {
    std::vector<ShelfBook> books = ReadShelf();
    // The shelf as ReadShelf orders it, cut to its first eight.
    if (books.size() > kRecentBooksInMenu) books.resize(kRecentBooksInMenu);
    return books;
}

// "最近收听": a book of the shelf opens at its place and plays; greyed without a shelf
// or while the program has not given the player a catalogue.
void AddRecentBooksMenu(PlayerSession& session, win::HMENU menu) {
    const std::vector<ShelfBook> books = RecentBooks();
    win::HMENU recent = win::CreatePopupMenu();
    // Book i gets id 400 + i; DoPlayerMenuCommand maps that offset back to a book by reading the
    // shelf again.
    for (win::UINT i = 0; i < books.size(); ++i) {
        const ShelfBook& book = books[i];
        // For example, newChapters 3 gives "  +3" after the title; zero or fewer adds nothing.
        const std::string count =
            book.newChapters > 0 ? "  +" + std::to_string(book.newChapters) : "";
        win::AppendMenu(recent, win::MF_STRING, kRecentBookCommands + i,
                        OneLineTitle(book.title.empty() ? book.id : book.title) + count);
    }
    // The submenu is attached even when it is empty, but greyed.
    const bool usable = !books.empty() && session.openShelfBook;
    win::AppendMenu(menu, win::MF_POPUP | (usable ? 0 : win::MF_GRAYED),
                    reinterpret_cast<win::UINT_PTR>(recent), "最近收听");
}

// An item for `action`, its key after a tab, where menus show keys.
void AddItem(win::HMENU menu, const std::string& label, PlayerAction action) {
    const std::string shortcut = ShortcutText(action);
    // The id is 100 plus the action's value, so an action of value 2 gets id 102.
    win::AppendMenu(menu, win::MF_STRING, kActionCommands + static_cast<win::UINT>(action),
                    shortcut.empty() ? label : label + "\t" + shortcut);
}

// A choice among others: it can carry a mark, and has one when it stands.
void AddChoice(win::HMENU menu, win::UINT id, const std::string& label, bool current) {
    win::AppendMenu(menu, win::MF_STRING, id, label);
    // MF_BYCOMMAND makes `id` name the item; passing 0 when it is not current leaves it unchecked.
    win::CheckMenuItem(menu, id, win::MF_BYCOMMAND | (current ? win::MF_CHECKED : 0));
}

void AddSeparator(win::HMENU menu) {
    win::AppendMenu(menu, win::MF_SEPARATOR, 0, {});
}

// "1:05" for 65 000 ms.
std::string Duration(std::int64_t ms) {
    // For 65 000 ms: 65 s gives "1" and "5", which is padded to "05", so the result is "1:05".
    const std::int64_t seconds = ms / 1000;
    const std::string secondsText = std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + (secondsText.size() < 2 ? "0" : "") + secondsText;
}

void AddSpeedMenu(PlayerSession& session, win::HMENU menu) {
    const std::int32_t current = CurrentSpeed(session);
    win::HMENU speed = win::CreatePopupMenu();
    AddItem(speed, "加快", PlayerAction::SpeedUp);
    AddItem(speed, "减慢", PlayerAction::SpeedDown);
    AddSeparator(speed);
    const std::vector<std::int32_t> choices = SpeedChoices();
    // The index is also capped at kChoicesPerList so a long list cannot reach the sleep-timer ids.
    for (win::UINT i = 0; i < choices.size() && i < kChoicesPerList; ++i) {
        AddChoice(speed, kSpeedCommands + i, SpeedText(choices[i]), choices[i] == current);
    }
    win::AppendMenu(menu, win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(speed),
                    "速度 " + SpeedText(current));
}

void AddSleepTimerMenu(PlayerSession& session, win::HMENU menu) {
    const SleepTimerChoice current = CurrentSleepTimer(session);
    win::HMENU timer = win::CreatePopupMenu();
    const std::vector<SleepTimerChoice> choices = SleepTimerChoices();
    for (win::UINT i = 0; i < choices.size() && i < kChoicesPerList; ++i) {
        AddChoice(timer, kSleepTimerCommands + i, SleepTimerChoiceText(choices[i]),
                  choices[i] == current);
    }
    // The time left, where the listener looks for it before changing it.
    const std::string left = SleepTimerText(session);
    // While the timer runs the label reads, for example, "定时停止（定时 14:32）".
    win::AppendMenu(menu, win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(timer),
                    left.empty() ? "定时停止" : "定时停止（" + left + "）");
}

void AddIntroOutroItems(PlayerSession& session, win::HMENU menu) {
    const std::int64_t intro = IntroMs(session);
    const std::int64_t outro = OutroMs(session);
    win::AppendMenu(
        menu, win::MF_STRING, kMarkIntro,
        intro > 0 ? "从这里开始正片（片头 " + Duration(intro) + "）" : "从这里开始正片");
    win::AppendMenu(
        menu, win::MF_STRING, kMarkOutro,
        outro > 0 ? "从这里开始片尾（片尾 " + Duration(outro) + "）" : "从这里开始片尾");
    // Greyed while neither an intro nor an outro is set.
    win::AppendMenu(menu, win::MF_STRING | (intro > 0 || outro > 0 ? 0 : win::MF_GRAYED),
                    kResetIntroOutro, "不跳过片头片尾");
}

// The next chapters for listening offline, and stopping that while it runs, in a
// submenu that says the progress.
void AddDownloadMenu(PlayerSession& session, win::HMENU menu) {
    const DownloadProgress progress = OfflineDownloadProgress(session);
    win::HMENU download = win::CreatePopupMenu();
    // The three download items are greyed without a chapter cache, without a next chapter, or
    // while a download runs.
    const win::UINT state =
        session.chapterCache && HasNextChapter(session) && !progress.running ? 0 : win::MF_GRAYED;
    win::AppendMenu(download, win::MF_STRING | state, kDownloadNext10, "下载后面 10 集");
    win::AppendMenu(download, win::MF_STRING | state, kDownloadNext50, "下载后面 50 集");
    win::AppendMenu(download, win::MF_STRING | state, kDownloadRest, "下载后面全部");
    AddSeparator(download);
    win::AppendMenu(download, win::MF_STRING | (progress.running ? 0 : win::MF_GRAYED),
                    kCancelDownload, "取消下载");
    win::AppendMenu(
        menu, win::MF_POPUP, reinterpret_cast<win::UINT_PTR>(download),
        progress.running ? "离线下载（" + DownloadProgressText(progress) + "）" : "离线下载");
}

// The choice at `index` of `choices`, when there is one.
template <typename T>
std::optional<T> Choice(const std::vector<T>& choices, win::UINT index) {
    // An index past the end gives nothing, so an id whose choice is no longer in the list is
    // ignored.
    if (index >= choices.size()) return std::nullopt;
    return choices[index];
}

}  // namespace

win::HMENU MakePlayerMenu(PlayerSession& session) {
    win::HMENU menu = win::CreatePopupMenu();
    // The label follows playRequested, so it reads "暂停" while play has been asked for.
    AddItem(menu, session.playRequested ? "暂停" : "播放", PlayerAction::PlayPause);
    AddItem(menu, "上一集", PlayerAction::PreviousChapter);
    AddItem(menu, "下一集", PlayerAction::NextChapter);
    AddSeparator(menu);
    AddItem(menu, "后退 " + std::to_string(SkipBackSeconds()) + " 秒", PlayerAction::SkipBack);
    AddItem(menu, "前进 " + std::to_string(SkipForwardSeconds()) + " 秒",
            PlayerAction::SkipForward);
    AddSpeedMenu(session, menu);
    AddSleepTimerMenu(session, menu);
    AddDownloadMenu(session, menu);
    AddSeparator(menu);
    AddIntroOutroItems(session, menu);
    AddSeparator(menu);
    AddChoice(menu, kAlwaysOnTop, "总在最前", AlwaysOnTop(session));
    AddChoice(menu, kAutoPlayNew, "有更新自动播放", AutoPlayNewChapters());
    AddRecentBooksMenu(session, menu);
    AddItem(menu, "搜索", PlayerAction::SearchWindow);
    AddSeparator(menu);
    AddItem(menu, "退出", PlayerAction::Quit);
    return menu;
}

void DoPlayerMenuCommand(PlayerSession& session, win::UINT command) {
    // Ranges are tested from the highest base down, so each test needs only its lower bound;
    // command 0 matches no branch.
    if (command >= kRecentBookCommands) {
        const std::vector<ShelfBook> books = RecentBooks();
        // The shelf is read again, and the offset picks the book at that place in this read; an
        // offset past its end, or no openShelfBook, does nothing.
        if (command - kRecentBookCommands < books.size() && session.openShelfBook)
            session.openShelfBook(books[command - kRecentBookCommands].id);
    } else if (command >= kSleepTimerCommands) {
        if (auto choice = Choice(SleepTimerChoices(), command - kSleepTimerCommands)) {
            SetSleepTimer(session, *choice);
        }
    } else if (command >= kSpeedCommands) {
        if (auto tenths = Choice(SpeedChoices(), command - kSpeedCommands))
            SetSpeed(session, *tenths);
    } else if (command >= kActionCommands) {
        const win::UINT action = command - kActionCommands;
        // Offsets above Quit's value are dropped.
        if (action <= static_cast<win::UINT>(PlayerAction::Quit)) {
            DoPlayerAction(session, static_cast<PlayerAction>(action));
        }
    } else if (command == kMarkIntro) {
        MarkIntroHere(session);
    } else if (command == kMarkOutro) {
        MarkOutroHere(session);
    } else if (command == kResetIntroOutro) {
        ResetIntroOutro(session);
    } else if (command == kAlwaysOnTop) {
        SetAlwaysOnTop(session, !AlwaysOnTop(session));
    } else if (command == kAutoPlayNew) {
        SetAutoPlayNewChapters(!AutoPlayNewChapters());
    } else if (command == kDownloadNext10 || command == kDownloadNext50) {
        // kDownloadNext10 asks for 10 chapters and kDownloadNext50 for 50.
        DownloadNextChapters(session, command == kDownloadNext10 ? 10 : 50);
    } else if (command == kDownloadRest) {
        DownloadNextChapters(session, kAllChapters);
    } else if (command == kCancelDownload) {
        CancelChapterDownloads(session);
    }
}

void ShowPlayerMenu(PlayerSession& session, std::int32_t x, std::int32_t y) {
    // The point is stored before the check, so a call made while a menu shows leaves it for the
    // loop of the call that opened that menu.
    session.pendingMenu = win::POINT{x, y};
    // Only one menu shows at a time: the one on screen closes, and its caller below
    // opens this one.
    if (session.menuShown) {
        // EndMenu makes the outer call's TrackPopupMenu return; its loop then finds pendingMenu
        // set and opens the new menu there.
        win::EndMenu();
        return;
    }
    session.menuShown = true;
    while (session.pendingMenu) {
        const win::POINT at = *session.pendingMenu;
        // Cleared before tracking, so the loop repeats only if a new request arrives while this
        // menu shows.
        session.pendingMenu.reset();
        win::HMENU menu = MakePlayerMenu(session);
        const auto command = static_cast<win::UINT>(
            win::TrackPopupMenu(menu, win::TPM_LEFTALIGN | win::TPM_TOPALIGN | win::TPM_RETURNCMD,
                                at.x, at.y, 0, session.skin.GetWindowHandle(), nullptr));
        // The menu is gone before the command runs; a dismissed menu returns 0, which does
        // nothing.
        win::DestroyMenu(menu);
        DoPlayerMenuCommand(session, command);
    }
    session.menuShown = false;
}

std::int32_t OnPlayerRightButtonUp(PlayerSession& session, std::int32_t x, std::int32_t y) {
    SleepTimerNoticeListener(session);
    // Window coordinates become screen coordinates, as TrackPopupMenu takes them.
    ShowPlayerMenu(session, session.skin.GetWindowLeft() + x, session.skin.GetWindowTop() + y);
    return 0;
}
