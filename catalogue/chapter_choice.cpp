#include "catalogue/chapter_choice.h"

#include <QTreeWidget>

#include "state/process_objects.h"
#include "state/settings.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "platform/win/window.h"
#include "player/playback.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "skin/skin_engine.h"

namespace {

// Drawing orders of the play and pause buttons: the visible one is above.
constexpr int kShownButtonOrder = 100;
constexpr int kHiddenButtonOrder = 99;

}  // namespace

void PlaySelectedChapter() {
    SearchWindow* window = searchWindow;
    if (!window) return;
    // 1.
    const int row = SelectedRow(window->chapterList);
    if (row < 0) return;
    const std::string title = CellText(window->chapterList, row, kChapterTitleColumn);
    const std::string address = CellText(window->chapterList, row, kStreamColumn);
    // 2. The choice is remembered before anything plays.
    WriteSetting("episode", title);
    WriteSetting("episodeid", std::to_string(row));
    WriteSetting("url", address);
    // 3, 4. The chapter's stream replaces the current one.
    player.Stop(1);
    player.Play(address);
    // 5.
    window->SetStatePicture(row, kStatePlay);
    // 6. The pause button in place of the play button.
    skin.SetElementVisible(pauseButton, 1);
    skin.SetElementZOrder(pauseButton, kShownButtonOrder);
    skin.SetElementVisible(playButton, 0);
    skin.SetElementZOrder(playButton, kHiddenButtonOrder);
    // 7.
    SetStatusTimer(statusTimerPeriod);
    // 8. The playback sequence goes on from this chapter, whose title is shown as a
    // move to the next chapter shows it: a fresh element, scrolling when too wide.
    chapterIndex = row;
    chapterTitle = title;
    streamUrl = address;
    CreateChapterTitleElement();
    StartChapterTitleMarquee();
    // 9.
    win::SetWindowText(skin.GetWindowHandle(), ReadSetting("album") + " / " + title);
}
