#include "player/playback.h"

#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "skin/skin_engine.h"
#include "state/process_objects.h"
#include "state/settings.h"

namespace {

// The window timer that is the status timer.
constexpr win::UINT_PTR statusTimerId = 1;
std::int32_t statusTimerPeriodMs = 0;

// Removes the last three characters (the hundredths and their colon).
std::string WithoutHundredths(const std::string& text) {
    return text.substr(0, text.size() >= 3 ? text.size() - 3 : 0);
}

// The current chapter in memory and on a fresh title element at its home place,
// scrolling when too wide.
void ShowCurrentChapter(std::int32_t index, const std::string& title, const std::string& address) {
    chapterIndex = index;
    chapterTitle = title;
    streamUrl = address;
    CreateChapterTitleElement();
    StartChapterTitleMarquee();
}

// Remembered at once: nothing is saved at exit. The order decides where keys new to the
// settings file land.
void RememberChapter(std::int32_t index, const std::string& title, const std::string& address,
                     ChapterStart start) {
    if (start == ChapterStart::ChosenInList) WriteSetting("episode", title);
    WriteSetting("episodeid", std::to_string(index));
    if (start == ChapterStart::NextInSequence) WriteSetting("episode", title);
    WriteSetting("url", address);
}

}  // namespace

std::string TimeReadOut(const std::string& position, const std::string& length) {
    return WithoutHundredths(position) + " / " + WithoutHundredths(length);
}

void NextChapter() {
    SetStatusTimer(0);
    player.Stop(1);
    // A stale index from the settings may lie anywhere; only a valid neighbour plays.
    if (chapterIndex + 1 < chapterList.Count() && chapterIndex + 1 >= 0) {
        chapterIndex = chapterIndex + 1;
        StartChapter();
    }
}

void PreviousChapter() {
    SetStatusTimer(0);
    player.Stop(1);
    if (chapterIndex > 0 && chapterIndex - 1 < chapterList.Count()) {
        chapterIndex = chapterIndex - 1;
        StartChapter();
    }
}

void PlayChapter(std::int32_t index, const ChapterEntry& chosenEntry, ChapterStart start) {
    // A copy: the entry may belong to a list that a handler dispatched meanwhile
    // replaces.
    const ChapterEntry chapter = chosenEntry;
    const bool chosen = start == ChapterStart::ChosenInList;
    const std::string title = chosen ? chapter.name : OneLineTitle(chapter.name);
    if (!chosen) ShowCurrentChapter(index, title, chapter.address);
    RememberChapter(index, title, chapter.address, start);
    if (chosen) {
        player.Stop(1);
    } else {
        player.SetDeviceType("mp3");
        player.Prepare("毫秒");
    }
    // Only a stream address is opened: a cache file may name a local file.
    const bool playable = IsStreamAddress(chapter.address);
    if (playable) player.Play(chapter.address);
    if (!chosen) player.SetVolume(std::to_string(volumeLevel));
    ShowPlayPauseButton(playable ? PlayPauseButton::Pause : PlayPauseButton::Play);
    SetStatusTimer(playable ? statusTimerPeriod : 0);
    if (chosen) {
        ShowCurrentChapter(index, title, chapter.address);
        win::SetWindowText(skin.GetWindowHandle(), ReadSetting("album") + " / " + title);
    }
}

void StartChapter() {
    if (const ChapterEntry* chapter = chapterList.At(chapterIndex))
        PlayChapter(chapterIndex, *chapter, ChapterStart::NextInSequence);
}

void OnStatusTick() {
    timeText = TimeReadOut(player.GetPositionText(), player.GetLengthText());
    ShowTimeText();
    UpdatePlayerCaption();
    if (player.GetMode() == "stopped" && chapterIndex + 1 < chapterList.Count()) NextChapter();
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
