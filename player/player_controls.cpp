/*
 * Holds the player's buttons as one constant table and looks them up by element. Each entry names
 * its element through a pointer to a PlayerSession member. The table itself stays constant, while
 * the ids live in the session and are read through `session.*control.id`. Actions are plain
 * functions of the session, so window-only actions get small wrappers here.
 */
#include "player/player_controls.h"

#include "platform/win/window.h"
#include "player/playback.h"
#include "player/player_actions.h"

namespace {

// A wrapper that gives the minimise command the table's action signature.
void Minimise(PlayerSession& session) {
    session.skin.ShowWindowCommand(win::SW_SHOWMINIMIZED);
}

// Does nothing while no search-window loader is set.
void OpenSearchWindow(PlayerSession& session) {
    if (session.loadSearchWindow) session.loadSearchWindow();
}

// The pause button starts hidden, a pixel or two from the play button's place. ShowPlayPauseButton
// later swaps which of the two shows and lies on top.
constexpr PlayerControl kControls[] = {
    {.id = &PlayerSession::minimiseButton,
     .face = {.x = 330, .y = 40, .name = "最小化", .picture = "minimise.png"},
     .toolTip = "最小化 (Esc)",
     .action = Minimise},
    {.id = &PlayerSession::closeButton,
     .face = {.x = 365, .y = 40, .name = "关闭", .picture = "close.png"},
     .toolTip = "关闭 (Ctrl+Q)",
     .action = ClosePressed},
    {.id = &PlayerSession::previousButton,
     .face = {.x = 247, .y = 110, .name = "上一集", .picture = "previous.png"},
     .toolTip = "上一集 (PgUp)",
     .pressable = true,
     .action = PreviousChapter},
    {.id = &PlayerSession::playButton,
     .face = {.x = 289, .y = 111, .name = "播放", .picture = "play.png"},
     .toolTip = "播放 (空格)",
     .pressable = true,
     .action = PlayPressed},
    {.id = &PlayerSession::pauseButton,
     .face = {.x = 287, .y = 110, .visible = false, .name = "暂停", .picture = "pause.png"},
     .toolTip = "暂停 (空格)",
     .pressable = true,
     .action = PausePressed},
    {.id = &PlayerSession::nextButton,
     .face = {.x = 323, .y = 110, .name = "下一集", .picture = "next.png"},
     .toolTip = "下一集 (PgDn)",
     .pressable = true,
     .action = NextChapter},
    {.id = &PlayerSession::searchButton,
     .face = {.x = 364, .y = 112, .name = "搜索", .picture = "search.png"},
     .toolTip = "搜索 (Ctrl+F)",
     .pressable = true,
     .action = OpenSearchWindow},
};

}  // namespace

std::span<const PlayerControl> PlayerControls() {
    return kControls;
}

// 0 is answered with none before the scan, so an id of 0 never matches a control whose session
// field still holds 0. The scan follows the table's order and returns the first match.
const PlayerControl* FindControl(const PlayerSession& session, ElementId id) {
    if (id == 0) return nullptr;
    for (const PlayerControl& control : kControls)
        if (session.*control.id == id) return &control;
    return nullptr;
}
