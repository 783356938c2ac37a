#include "player/playback.h"

#include <string_view>
#include <vector>

#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "player/listening.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "player/progress_line.h"
#include "skin/skin_engine.h"
#include "state/book_places.h"
#include "state/process_objects.h"
#include "state/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window timer that is the status timer.
constexpr win::UINT_PTR statusTimerId = 1;
std::int32_t statusTimerPeriodMs = 0;
// Holds in force; nested openings each hold.
int sequenceHolds = 0;

RecoveryTimings timings;

// What became of the stream the listener wants to hear.
enum class Health {
    Idle,          // nothing started since the window was made, or stopped at an end
    Starting,      // opened (or reopened), not yet heard moving
    Playing,       // its position moves
    Reconnecting,  // lost; waiting for the next try
    Failed,        // given up, or it can never play; the place is kept
};

struct Watch {
    Health health = Health::Idle;
    // Where the next (re)open plays from: the last position heard moving.
    std::int64_t resumeMs = 0;
    // The position of the last tick that found the stream playing; -1 after a start.
    std::int64_t lastPlayingMs = -1;
    Clock::time_point lastMove;
    // Tries since the failure; the first failure's time bounds them.
    int attempt = 0;
    Clock::time_point firstFailure;
    Clock::time_point nextTry;
    Clock::time_point lastSaved;
    // A place restored at start-up that the first play starts from, a little before it
    // unless the listener moved it there.
    bool resumePending = false;
    // Whether that play starts a little before the place (kResumeLeadMs), and a place
    // near the end counts as finished: so for a listener coming back, not for a move
    // to an exact place.
    bool resumeLeadIn = true;
    std::int64_t savedLengthMs = 0;
    // The address of the stream the player has open (or last opened).
    std::string openUrl;
    // Paused by the listener; play or another chapter ends it.
    bool paused = false;
    // The last chapter was heard to its end: the place is its end (`resumeMs`), and a
    // play starts the chapter again.
    bool atBookEnd = false;
};
Watch watch;

std::vector<std::function<void()>>& PlaybackListeners() {
    static std::vector<std::function<void()>> listeners;
    return listeners;
}

void NotifyPlaybackChanged() {
    for (const auto& listener : PlaybackListeners()) listener();
}

void ShowReadOut(std::string_view text) {
    timeText = std::string(text);
    ShowTimeText();
}

void BeginWatch(std::int64_t fromMs) {
    watch.openUrl = streamUrl;
    watch.health = Health::Starting;
    watch.resumeMs = fromMs;
    watch.lastPlayingMs = -1;
    watch.lastMove = Clock::now();
    watch.attempt = 0;
    watch.resumePending = false;
    watch.resumeLeadIn = true;
    watch.paused = false;
    watch.atBookEnd = false;
}

// Closes what is open and opens the current chapter at `fromMs`, with the listener's
// volume and speed.
void OpenCurrentStreamAt(std::int64_t fromMs) {
    player.Close();
    player.SetDeviceType("mp3");
    player.PlayAt(streamUrl, fromMs);
    player.SetVolume(std::to_string(volumeLevel));
    ApplySpeedToStream();
}

// Opens the current chapter again at its last place.
void Reopen() {
    ++watch.attempt;
    OpenCurrentStreamAt(watch.resumeMs);
    watch.health = Health::Starting;
    watch.lastPlayingMs = -1;
    watch.lastMove = Clock::now();
}

std::chrono::milliseconds BackOff(int attempt) {
    if (attempt < static_cast<int>(timings.backOff.size())) return timings.backOff[attempt];
    return timings.every;
}

// A few words for the read-out; the whole reason goes to the caption.
std::string ShortReason(StreamFailureKind kind) {
    switch (kind) {
        case StreamFailureKind::TimedOut:
            return "无响应";
        case StreamFailureKind::ClosedEarly:
            return "连接中断";
        case StreamFailureKind::CannotConnect:
            return "无法连接";
        case StreamFailureKind::Unplayable:
        case StreamFailureKind::Lost:
            break;
    }
    return "播放失败";
}

// Stops with the place kept and says why.
void StopWithReason(std::string_view readOut, const std::string& reason) {
    watch.health = Health::Failed;
    watch.paused = false;
    player.Close();
    SetStatusTimer(0);
    ShowPlayPauseButton(PlayPauseButton::Play);
    ShowReadOut(readOut);
    win::SetWindowText(skin.GetWindowHandle(), albumTitle + " / " + chapterTitle + " - " + reason);
    NotifyPlaybackChanged();
}

void OnStreamFailure(const StreamFailure& failure) {
    const Clock::time_point now = Clock::now();
    const bool neverPlayed = watch.health == Health::Starting && watch.attempt == 0;
    if (failure.kind == StreamFailureKind::Unplayable && neverPlayed) {
        StopWithReason(kUnplayableText, failure.reason);
        return;
    }
    if (watch.attempt == 0) watch.firstFailure = now;
    if (now - watch.firstFailure >= timings.giveUpAfter) {
        StopWithReason(ShortReason(failure.kind), failure.reason);
        return;
    }
    player.Close();
    watch.health = Health::Reconnecting;
    watch.nextTry = now + BackOff(watch.attempt);
    ShowReadOut(kReconnectingText);
}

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
    WriteSetting("position", "0");
    WriteSetting("length", "0");
    FlushSettings();
}

}  // namespace

namespace {

// The sleep timer ends with this chapter: playback stops, and the next chapter, when
// there is one, waits at its beginning for the next play.
void StopBeforeNextChapter() {
    SleepTimerEndedAtChapterEnd();
    SetStatusTimer(0);
    player.Close();
    watch = Watch();
    ShowPlayPauseButton(PlayPauseButton::Play);
    const std::int32_t next = chapterIndex + 1;
    if (const ChapterEntry* chapter = next >= 0 ? chapterList.At(next) : nullptr) {
        const ChapterEntry entry = *chapter;
        ShowCurrentChapter(next, OneLineTitle(entry.name), entry.address);
        RememberChapter(next, chapterTitle, entry.address, ChapterStart::NextInSequence);
        timeText = TimeReadOut(CentisecondText(0), CentisecondText(0));
        ShowTimeText();
        ShowProgress(0, 0);
        UpdatePlayerCaption();
    }
    SaveBookPlace();
    NotifyPlaybackChanged();
}

// The last chapter has been heard to its end: nothing plays, the place stays at the end
// and the read-out says that the book is over, or has no newer chapter yet.
void BookEnded() {
    const std::int64_t length = player.GetLengthMs();
    const std::int64_t end = length > 0 ? length : player.GetPositionMs();
    SetStatusTimer(0);
    player.Close();
    watch = Watch();
    watch.atBookEnd = true;
    watch.resumeMs = end;
    watch.savedLengthMs = end;
    ShowPlayPauseButton(PlayPauseButton::Play);
    WriteSetting("position", std::to_string(end));
    WriteSetting("length", std::to_string(end));
    ShowProgress(end, end);
    ShowReadOut(ReadSetting("serialize") == "0" ? kBookFinishedText : kNewestChapterText);
    SaveBookPlace();
    NotifyPlaybackChanged();
}

// The chapter has been heard to its end (or to the book's outro).
void ChapterEnded() {
    watch.health = Health::Idle;
    WriteSetting("position", "0");
    if (SleepAtEndOfChapter()) {
        StopBeforeNextChapter();
        return;
    }
    if (chapterIndex + 1 < chapterList.Count())
        NextChapter();
    else
        BookEnded();
}

}  // namespace

std::string TimeReadOut(const std::string& position, const std::string& length) {
    return WithoutHundredths(position) + " / " + WithoutHundredths(length);
}

void NextChapter() {
    if (PlaybackSequenceHeld()) return;
    SetStatusTimer(0);
    player.Close();
    watch.health = Health::Idle;
    watch.atBookEnd = false;
    // A stale index from the settings may lie anywhere; only a valid neighbour plays.
    if (chapterIndex + 1 < chapterList.Count() && chapterIndex + 1 >= 0) {
        chapterIndex = chapterIndex + 1;
        StartChapter();
    }
}

void PreviousChapter() {
    if (PlaybackSequenceHeld()) return;
    SetStatusTimer(0);
    player.Close();
    watch.health = Health::Idle;
    watch.atBookEnd = false;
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
        player.Close();
    } else {
        player.SetDeviceType("mp3");
        player.Prepare("毫秒");
    }
    // Only a stream address is opened: a cache file may name a local file.
    const bool playable = IsStreamAddress(chapter.address);
    LoadBookListening();
    if (playable) {
        // From the beginning, past the book's intro when it has one.
        const std::int64_t intro = IntroMs();
        if (intro > 0) {
            player.PlayAt(chapter.address, intro);
        } else {
            player.Play(chapter.address);
        }
        BeginWatch(intro);
        ApplySpeedToStream();
    }
    if (!chosen) player.SetVolume(std::to_string(volumeLevel));
    ShowPlayPauseButton(playable ? PlayPauseButton::Pause : PlayPauseButton::Play);
    SetStatusTimer(playable ? statusTimerPeriod : 0);
    if (chosen) {
        ShowCurrentChapter(index, title, chapter.address);
        win::SetWindowText(skin.GetWindowHandle(), ReadSetting("album") + " / " + title);
    }
    NotifyPlaybackChanged();
}

void StartChapter() {
    if (const ChapterEntry* chapter = chapterList.At(chapterIndex))
        PlayChapter(chapterIndex, *chapter, ChapterStart::NextInSequence);
}

void OnStatusTick() {
    const Clock::time_point now = Clock::now();
    if (watch.health == Health::Reconnecting) {
        ShowReadOut(kReconnectingText);
        UpdatePlayerCaption();
        if (now >= watch.nextTry && !PlaybackSequenceHeld()) Reopen();
        return;
    }
    const StreamMode mode = player.Mode();
    const std::optional<StreamFailure> failure = player.Failure();
    if (watch.attempt > 0 && watch.health == Health::Starting) {
        ShowReadOut(kReconnectingText);
    } else {
        timeText = TimeReadOut(player.GetPositionText(), player.GetLengthText());
        ShowTimeText();
        ShowProgress(player.GetPositionMs(), player.GetLengthMs());
    }
    UpdatePlayerCaption();
    // The sleep timer counts playing time only; when it runs out it pauses, and this
    // tick has nothing more to do.
    if (OnListeningTick(mode == StreamMode::Playing)) return;
    // A book opening is changing the list and the current chapter: nothing moves on,
    // is reopened or given up until it is done.
    if (PlaybackSequenceHeld()) return;
    if (watch.health == Health::Idle || watch.health == Health::Failed) {
        // As before: a stream that stops by itself moves on.
        if (mode == StreamMode::Stopped && !failure && chapterIndex + 1 < chapterList.Count())
            NextChapter();
        return;
    }
    if (failure) {
        OnStreamFailure(*failure);
        return;
    }
    if (mode == StreamMode::NotOpen) {
        // The open itself failed: the first time, the address can never be a stream;
        // on a later try it counts as that try's failure at once, not after a stall.
        OnStreamFailure({StreamFailureKind::Unplayable, "unplayable: cannot open the address"});
        return;
    }
    if (mode == StreamMode::Stopped) {
        // An end: only this moves on. The last chapter ends and the timer ticks on.
        ChapterEnded();
        return;
    }
    if (mode == StreamMode::Playing) {
        const std::int64_t position = player.GetPositionMs();
        // The book's outro counts as the end, when another chapter follows.
        const std::int64_t outro = OutroMs();
        if (outro > 0 && chapterIndex + 1 < chapterList.Count()) {
            const std::int64_t length = player.GetLengthMs();
            if (length > outro && position >= length - outro) {
                ChapterEnded();
                return;
            }
        }
        if (watch.lastPlayingMs >= 0 && position > watch.lastPlayingMs) {
            watch.health = Health::Playing;
            watch.attempt = 0;
            watch.resumeMs = position;
            watch.lastMove = now;
            if (now - watch.lastSaved >= timings.saveEvery) SavePosition();
        }
        watch.lastPlayingMs = position;
    }
    if (now - watch.lastMove >= timings.stall)
        OnStreamFailure({StreamFailureKind::TimedOut, "lost: stalled, no data"});
}

void PlayPressed() {
    ShowPlayPauseButton(PlayPauseButton::Pause);
    watch.paused = false;
    // Only a stream address is opened: a cache file may name a local file.
    if (!IsStreamAddress(streamUrl)) {
        // A book opened before its chapters were listed has no address yet; its list
        // may have one for the current chapter by now.
        const ChapterEntry* chapter = chapterList.At(chapterIndex);
        if (chapter && IsStreamAddress(chapter->address)) {
            PlayChapter(chapterIndex, *chapter, ChapterStart::NextInSequence);
            return;
        }
        // Nothing to play, and nothing pretends to: no book yet (the search finds one),
        // its chapters still to come, or an address that is no stream.
        ShowPlayPauseButton(PlayPauseButton::Play);
        if (ReadSetting("albumid").empty()) {
            FlashReadOut(std::string(kSearchFirstText));
            if (loadSearchWindow) loadSearchWindow();
        } else {
            FlashReadOut(std::string(chapterList.Empty() ? kChaptersComingText : kUnplayableText));
        }
        return;
    }
    if (watch.health == Health::Failed || watch.health == Health::Reconnecting) {
        // After a failure: once more, at once, from the place kept.
        watch.attempt = 0;
        Reopen();
        watch.attempt = 0;
    } else if (watch.resumePending) {
        const std::int64_t saved = watch.resumeMs;
        if (watch.resumeLeadIn && watch.savedLengthMs > 0 &&
            saved + kFinishedWithinMs >= watch.savedLengthMs &&
            chapterIndex + 1 < chapterList.Count() && chapterIndex + 1 >= 0) {
            // Heard to its end last time (not a place the listener moved to): the next
            // chapter.
            NextChapter();
            return;
        }
        const std::int64_t lead = watch.resumeLeadIn ? kResumeLeadMs : 0;
        const std::int64_t from = saved > lead ? saved - lead : 0;
        OpenCurrentStreamAt(from);
        BeginWatch(from);
    } else if (watch.health == Health::Idle || watch.openUrl != streamUrl) {
        // Opens streamUrl from its beginning; a stream of another chapter (a book was
        // opened meanwhile) is closed first, not resumed.
        if (watch.openUrl != streamUrl) player.Close();
        const std::int64_t intro = IntroMs();
        if (intro > 0) {
            player.PlayAt(streamUrl, intro);
        } else {
            player.Play(streamUrl);
        }
        ApplySpeedToStream();
        BeginWatch(intro);
    } else {
        // Resumes the paused stream where it stood.
        player.Play(streamUrl);
        watch.lastPlayingMs = -1;
        watch.lastMove = Clock::now();
    }
    SetStatusTimer(statusTimerPeriod);
    NotifyPlaybackChanged();
}

void PausePressed() {
    ShowPlayPauseButton(PlayPauseButton::Play);
    player.Pause();
    SetStatusTimer(0);
    watch.paused = true;
    SaveBookPlace();
    NotifyPlaybackChanged();
}

void SavePosition() {
    watch.lastSaved = Clock::now();
    // A place the next play starts from (restored, or moved to while paused) is the
    // place, not wherever the paused stream stands.
    if (watch.resumePending) {
        WriteSetting("position", std::to_string(watch.resumeMs));
        return;
    }
    if (watch.health != Health::Playing && watch.health != Health::Starting) return;
    const std::int64_t position = player.GetPositionMs();
    if (position <= 0) return;
    WriteSetting("position", std::to_string(position));
    WriteSetting("length", std::to_string(player.GetLengthMs()));
}

void SetRecoveryTimings(const RecoveryTimings& changed) {
    timings = changed;
}

void RestoreSavedPlace() {
    const std::int64_t position = ReadSettingNumber("position");
    const std::int64_t length = ReadSettingNumber("length");
    watch = Watch();
    if (position <= 0) return;
    watch.resumePending = true;
    watch.resumeMs = position;
    watch.savedLengthMs = length;
    timeText = TimeReadOut(CentisecondText(position), CentisecondText(length));
    ShowTimeText();
    ShowProgress(position, length);
}

void ResetPlaybackWatch() {
    watch = Watch();
}

void SaveBookPlace() {
    SavePosition();
    // A pause, another book, the exit: the place is kept on the disk, not just written.
    FlushSettings();
    const std::string albumId = ReadSetting("albumid");
    if (albumId.empty()) return;
    // The book's speed, intro and outro stay as they are kept.
    BookPlace place = ReadBookPlace(albumId).value_or(BookPlace());
    place.chapterIndex = chapterIndex;
    place.positionMs = ReadSettingNumber("position");
    place.chapterTitle = chapterTitle;
    place.address = streamUrl;
    WriteBookPlace(albumId, place);
}

void RestoreBookPlace(std::int32_t index, std::int64_t positionMs) {
    watch.resumePending = false;
    watch.resumeLeadIn = true;
    watch.atBookEnd = false;
    LoadBookListening();
    const ChapterEntry* chapter = chapterList.At(index);
    if (!chapter) {
        // No chapters yet: nothing of another book's time or progress stays.
        timeText = TimeReadOut(CentisecondText(0), CentisecondText(0));
        ShowTimeText();
        ShowProgress(0, 0);
        return;
    }
    ShowBook({.firstChapter = *chapter});
    chapterIndex = index;
    WriteSetting("position", std::to_string(positionMs));
    WriteSetting("length", "0");
    watch.resumePending = positionMs > 0;
    watch.resumeLeadIn = true;
    watch.resumeMs = positionMs;
    watch.savedLengthMs = 0;
    timeText = TimeReadOut(CentisecondText(positionMs), CentisecondText(0));
    ShowTimeText();
    // The length comes with the stream; until then the line stays empty.
    ShowProgress(positionMs, 0);
    NotifyPlaybackChanged();
}

void LeaveBook() {
    SaveBookPlace();
    SetStatusTimer(0);
    player.Close();
    watch = Watch();
    ShowPlayPauseButton(PlayPauseButton::Play);
    timeText = TimeReadOut(CentisecondText(0), CentisecondText(0));
    ShowTimeText();
    ShowProgress(0, 0);
    NotifyPlaybackChanged();
}

std::int32_t EnterBookPlace(const std::string& albumId) {
    // The chapter the listener stopped at in this book, or the first.
    const std::optional<BookPlace> place = ReadBookPlace(albumId);
    const std::int32_t count = chapterList.Count();
    const std::int32_t index =
        place && place->chapterIndex > 0 && place->chapterIndex < count ? place->chapterIndex : 0;
    const ChapterEntry chapter = count > 0 ? *chapterList.At(index) : ChapterEntry();
    ShowBook({.firstChapter = chapter});
    RestoreBookPlace(index, place && place->chapterIndex == index ? place->positionMs : 0);
    WriteSetting("episode", chapter.name);
    WriteSetting("episodeid", std::to_string(index));
    WriteSetting("url", chapter.address);
    return index;
}

bool EnterListedBook(const std::string& albumId) {
    if (albumId.empty() || ReadSetting("albumid") != albumId) return false;
    if (IsStreamAddress(streamUrl) || chapterList.Empty()) return false;
    if (CurrentPlaybackState() != PlaybackState::Stopped) return false;
    EnterBookPlace(albumId);
    FlushSettings();
    return true;
}

PlaybackState CurrentPlaybackState() {
    if (watch.paused) return PlaybackState::Paused;
    // Asked to play: opening, reconnecting or playing. An end or a failure leaves it
    // stopped.
    const bool asked = watch.health == Health::Starting || watch.health == Health::Playing ||
                       watch.health == Health::Reconnecting;
    return asked ? PlaybackState::Playing : PlaybackState::Stopped;
}

void AddPlaybackListener(std::function<void()> listener) {
    PlaybackListeners().push_back(std::move(listener));
}

std::int64_t ChapterPositionMs() {
    if (watch.resumePending || watch.atBookEnd) return watch.resumeMs;
    return player.GetPositionMs();
}

bool PlaceWaitingForPlay() {
    return watch.resumePending && !watch.paused;
}

bool StreamReconnecting() {
    return watch.health == Health::Reconnecting ||
           (watch.health == Health::Starting && watch.attempt > 0);
}

std::int64_t ChapterLengthMs() {
    const std::int64_t length = player.GetLengthMs();
    return length > 0 ? length : watch.savedLengthMs;
}

void MoveInChapter(std::int64_t positionMs) {
    if (!IsStreamAddress(streamUrl)) return;
    const std::int64_t to = positionMs > 0 ? positionMs : 0;
    const std::int64_t length = ChapterLengthMs();
    if (pauseButton != 0 && skin.GetElementVisible(pauseButton) == 1) {
        // Playing (or about to): on from there, the stream opened at that place.
        OpenCurrentStreamAt(to);
        BeginWatch(to);
        SetStatusTimer(statusTimerPeriod);
    } else {
        // Paused or stopped: the next play starts exactly there.
        watch.resumePending = true;
        watch.resumeLeadIn = false;
        watch.resumeMs = to;
        watch.savedLengthMs = length;
    }
    WriteSetting("position", std::to_string(to));
    timeText = TimeReadOut(CentisecondText(to), CentisecondText(length));
    ShowTimeText();
    ShowProgress(to, length);
}

namespace {

// Whether the player has the current chapter's stream open.
bool ChapterOpen(StreamMode mode) {
    return mode != StreamMode::NotOpen && !watch.resumePending && watch.openUrl == streamUrl;
}

}  // namespace

void SeekChapterTo(std::int64_t positionMs) {
    const StreamMode mode = player.Mode();
    const std::int64_t length = ChapterLengthMs();
    if (length > 0 && positionMs >= length) {
        if (chapterIndex + 1 < chapterList.Count() && chapterIndex + 1 >= 0) {
            NextChapter();
            return;
        }
        positionMs = length;
    }
    if (positionMs < 0) positionMs = 0;
    watch.resumeMs = positionMs;
    if (!ChapterOpen(mode) || watch.health == Health::Reconnecting ||
        watch.health == Health::Failed) {
        // Nothing heard yet, or a stream being tried again: the next (re)open starts here.
        if (watch.health == Health::Idle) {
            watch.resumePending = true;
            watch.resumeLeadIn = false;
        }
    } else if (mode == StreamMode::Paused) {
        player.SeekTo(positionMs, false);
        WriteSetting("position", std::to_string(positionMs));
    } else {
        player.SeekTo(positionMs, true);
        // Watched afresh from the new place; a finished chapter plays again.
        watch.health = Health::Starting;
        watch.lastPlayingMs = -1;
        watch.lastMove = Clock::now();
        if (StatusTimerPeriod() == 0) SetStatusTimer(statusTimerPeriod);
    }
    timeText = TimeReadOut(CentisecondText(positionMs), CentisecondText(length));
    ShowTimeText();
    ShowProgress(positionMs, length);
}

PlaybackSequenceHold::PlaybackSequenceHold() {
    ++sequenceHolds;
}
PlaybackSequenceHold::~PlaybackSequenceHold() {
    --sequenceHolds;
}
bool PlaybackSequenceHeld() {
    return sequenceHolds > 0;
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

std::int32_t StatusTimerPeriod() {
    return statusTimerPeriodMs;
}
