#include "player/playback.h"

#include <algorithm>

#include "state/process_objects.h"
#include "state/settings.h"
#include "platform/text/ansi_text.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "platform/win/timers.h"
#include "skin/skin_engine.h"

namespace {

// The visible one of play and pause is drawn above the other.
constexpr std::int32_t frontZOrder = 100;
constexpr std::int32_t backZOrder = 99;

// The window timer that is the status timer.
constexpr win::UINT_PTR statusTimerId = 1;
std::int32_t statusTimerPeriodMs = 0;

std::int32_t ChapterCount() { return static_cast<std::int32_t>(chapterList.size()); }

// Removes the last three characters (the hundredths and their colon).
std::string WithoutHundredths(const std::string& text) {
    return text.substr(0, text.size() >= 3 ? text.size() - 3 : 0);
}

}  // namespace

ChapterEntry SplitChapterEntry(const std::string& entry) {
    ChapterEntry chapter;
    const std::size_t first = text::FindAnsi(entry, "|");
    if (first == std::string::npos) return chapter;
    chapter.title = entry.substr(0, first);
    std::erase_if(chapter.title, [](char c) { return c == '\r' || c == '\n'; });
    chapter.streamAddress = entry.substr(text::FindLastAnsi(entry, "|") + 1);
    return chapter;
}

std::string TimeReadOut(const std::string& position, const std::string& length) {
    return WithoutHundredths(position) + " / " + WithoutHundredths(length);
}

void NextChapter() {
    SetStatusTimer(0);
    player.Stop(1);
    // A stale index from the settings may lie anywhere; only a valid neighbour plays.
    if (chapterIndex + 1 < ChapterCount() && chapterIndex + 1 >= 0) {
        chapterIndex = chapterIndex + 1;
        StartChapter();
    }
}

void PreviousChapter() {
    SetStatusTimer(0);
    player.Stop(1);
    if (chapterIndex > 0 && chapterIndex - 1 < ChapterCount()) {
        chapterIndex = chapterIndex - 1;
        StartChapter();
    }
}

void StartChapter() {
    if (chapterIndex < 0 || chapterIndex >= ChapterCount()) return;
    // 1-3. The new title, on a fresh element at its home place.
    const ChapterEntry chapter = SplitChapterEntry(chapterList[static_cast<std::size_t>(chapterIndex)]);
    chapterTitle = chapter.title;
    CreateChapterTitleElement();
    StartChapterTitleMarquee();
    // 4-5. Remembered at once: nothing is saved at exit.
    streamUrl = chapter.streamAddress;
    WriteSetting("episodeid", std::to_string(chapterIndex));
    WriteSetting("episode", chapterTitle);
    WriteSetting("url", streamUrl);
    // 6.
    player.SetDeviceType("mp3");
    player.Prepare("毫秒");
    player.Play(streamUrl);
    player.SetVolume(std::to_string(volumeLevel));
    // 7-8.
    skin.SetElementVisible(pauseButton, 1);
    skin.SetElementZOrder(pauseButton, frontZOrder);
    skin.SetElementVisible(playButton, 0);
    skin.SetElementZOrder(playButton, backZOrder);
    SetStatusTimer(statusTimerPeriod);
}

void OnStatusTick() {
    timeText = TimeReadOut(player.GetPositionText(), player.GetLengthText());
    ShowTimeText();
    UpdatePlayerCaption();
    if (player.GetMode() == "stopped" && chapterIndex + 1 < ChapterCount()) NextChapter();
}

void SetStatusTimer(std::int32_t periodMs) {
    const win::HWND window = skin.GetWindowHandle();
    if (periodMs > 0 && window) {
        win::SetTimer(window, statusTimerId, static_cast<win::UINT>(periodMs),
                      [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { OnStatusTick(); });
        statusTimerPeriodMs = periodMs;
    } else {
        win::KillTimer(window, statusTimerId);
        statusTimerPeriodMs = 0;
    }
}

std::int32_t StatusTimerPeriod() { return statusTimerPeriodMs; }
