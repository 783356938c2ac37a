#include "player/playback.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "player/chapter_cache.h"
#include "player/listening.h"
#include "player/player_face.h"
#include "player/player_session.h"
#include "player/shelf_keeping.h"
#include "skin/skin_engine.h"
#include "state/book_places.h"
#include "state/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window timer that is the status timer.
constexpr win::UINT_PTR statusTimerId = 1;

void NotifyPlaybackChanged(PlayerSession& session) {
    for (const auto& listener : session.playbackListeners) listener();
}

void ShowReadOut(PlayerSession& session, std::string_view text) {
    session.timeText = std::string(text);
    ShowTimeText(session);
}

// The read-out and the progress line at a place of a chapter of `lengthMs` (0 while
// unknown).
void ShowPlace(PlayerSession& session, std::int64_t positionMs, std::int64_t lengthMs) {
    session.timeText = TimeReadOut(CentisecondText(positionMs), CentisecondText(lengthMs));
    ShowTimeText(session);
    ShowProgress(session, positionMs, lengthMs);
}

// The listener's request, and the button that shows it.
void SetPlayRequested(PlayerSession& session, bool play) {
    session.playRequested = play;
    ShowPlayPauseButton(session, play ? PlayPauseButton::Pause : PlayPauseButton::Play);
}

// Nothing plays any more: the status timer stops, the stream is closed and its watch
// forgotten, and the play button shows.
void CloseStream(PlayerSession& session) {
    SetStatusTimer(session, 0);
    session.player.Close();
    session.watch = StreamWatch();
    SetPlayRequested(session, false);
}

void BeginWatch(PlayerSession& session, std::int64_t fromMs) {
    session.watch.openUrl = session.streamUrl;
    session.watch.health = StreamHealth::Starting;
    session.watch.resumeMs = fromMs;
    session.watch.lastPlayingMs = -1;
    session.watch.lastMove = Clock::now();
    session.watch.attempt = 0;
    session.watch.resumePending = false;
    session.watch.resumeLeadIn = true;
    session.watch.paused = false;
    session.watch.atBookEnd = false;
}

// Closes what is open and opens the current chapter at `fromMs`, with the listener's
// volume and speed.
void OpenCurrentStreamAt(PlayerSession& session, std::int64_t fromMs) {
    session.player.Close();
    session.player.SetDeviceType("mp3");
    session.player.PlayAt(ChapterSource(session, session.chapterIndex, session.streamUrl), fromMs);
    session.player.SetVolume(std::to_string(session.volumeLevel));
    ApplySpeedToStream(session);
}

// Opens the current chapter again at its last place.
void Reopen(PlayerSession& session) {
    ++session.watch.attempt;
    OpenCurrentStreamAt(session, session.watch.resumeMs);
    session.watch.health = StreamHealth::Starting;
    session.watch.lastPlayingMs = -1;
    session.watch.lastMove = Clock::now();
}

// From the network to the chapter's complete file at `positionMs`, playing on: no
// try again, no reconnect; should the file not play, it gives way to the network
// (ChapterFileCarriesOn).
void SwitchToChapterFile(PlayerSession& session, std::int64_t positionMs) {
    OpenCurrentStreamAt(session, positionMs);
    session.watch.resumeMs = positionMs;
    session.watch.lastPlayingMs = -1;
    session.watch.lastMove = Clock::now();
}

std::chrono::milliseconds BackOff(PlayerSession& session, int attempt) {
    if (attempt < static_cast<int>(session.recoveryTimings.backOff.size()))
        return session.recoveryTimings.backOff[attempt];
    return session.recoveryTimings.every;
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
void StopWithReason(PlayerSession& session, std::string_view readOut, const std::string& reason) {
    session.watch.health = StreamHealth::Failed;
    session.watch.paused = false;
    session.player.Close();
    SetStatusTimer(session, 0);
    SetPlayRequested(session, false);
    ShowReadOut(session, readOut);
    win::SetWindowText(session.skin.GetWindowHandle(),
                       session.albumTitle + " / " + session.chapterTitle + " - " + reason);
    NotifyPlaybackChanged(session);
}

void OnStreamFailure(PlayerSession& session, const StreamFailure& failure) {
    // The chapter's file on disk carries on at once where the network broke off; a
    // file that would not play gives way to the network.
    if (ChapterFileCarriesOn(session)) {
        Reopen(session);
        return;
    }
    const Clock::time_point now = Clock::now();
    const bool neverPlayed =
        session.watch.health == StreamHealth::Starting && session.watch.attempt == 0;
    if (failure.kind == StreamFailureKind::Unplayable && neverPlayed) {
        StopWithReason(session, kUnplayableText, failure.reason);
        return;
    }
    if (session.watch.attempt == 0) session.watch.firstFailure = now;
    if (now - session.watch.firstFailure >= session.recoveryTimings.giveUpAfter) {
        StopWithReason(session, ShortReason(failure.kind), failure.reason);
        return;
    }
    session.player.Close();
    session.watch.health = StreamHealth::Reconnecting;
    session.watch.nextTry = now + BackOff(session, session.watch.attempt);
    ShowReadOut(session, kReconnectingText);
}

// Removes the last three characters (the hundredths and their colon).
std::string WithoutHundredths(const std::string& text) {
    return text.substr(0, text.size() >= 3 ? text.size() - 3 : 0);
}

// The current chapter in memory and on a fresh title element at its home place,
// scrolling when too wide.
void ShowCurrentChapter(PlayerSession& session, std::int32_t index, const std::string& title,
                        const std::string& address) {
    session.chapterIndex = index;
    session.chapterTitle = title;
    session.streamUrl = address;
    CreateChapterTitleElement(session);
    StartChapterTitleMarquee(session);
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

// The timer ran out: the chapter pauses a little before where the fade began, so that
// what was faded out is heard again.
void FallAsleep(PlayerSession& session) {
    const std::int64_t position = ChapterPositionMs(session);
    const std::int64_t faded = session.sleepTimer.fadeStartMs >= 0
                                   ? std::min(session.sleepTimer.fadeStartMs, position)
                                   : position;
    SetSleepTimer(session, {});
    PausePressed(session);
    RestoreStreamVolume(session);
    SeekChapterTo(session, std::max<std::int64_t>(0, faded - kSleepRewindMs));
    SaveBookPlace(session);
}

// The sleep timer ends with this chapter: playback stops, and the next chapter, when
// there is one, waits at its beginning for the next play.
void StopBeforeNextChapter(PlayerSession& session) {
    SleepTimerEndedAtChapterEnd(session);
    CloseStream(session);
    const std::int32_t next = session.chapterIndex + 1;
    if (const ChapterEntry* chapter =
            HasNextChapter(session) ? session.chapterList.At(next) : nullptr) {
        const ChapterEntry entry = *chapter;
        ShowCurrentChapter(session, next, OneLineTitle(entry.name), entry.address);
        RememberChapter(next, session.chapterTitle, entry.address, ChapterStart::NextInSequence);
        ShowPlace(session, 0, 0);
        UpdatePlayerCaption(session);
    }
    SaveBookPlace(session);
    NotifyPlaybackChanged(session);
}

// The last chapter has been heard to its end: nothing plays, the place stays at the end
// and the read-out says that the book is over, or has no newer chapter yet.
void BookEnded(PlayerSession& session) {
    const std::int64_t length = session.player.GetLengthMs();
    const std::int64_t end = length > 0 ? length : session.player.GetPositionMs();
    CloseStream(session);
    session.watch.atBookEnd = true;
    session.watch.resumeMs = end;
    session.watch.savedLengthMs = end;
    WriteSetting("position", std::to_string(end));
    WriteSetting("length", std::to_string(end));
    ShowProgress(session, end, end);
    ShowReadOut(session, ReadSetting("serialize") == "0" ? kBookFinishedText : kNewestChapterText);
    SaveBookPlace(session);
    NotifyPlaybackChanged(session);
}

// The chapter has been heard to its end (or to the book's outro).
void ChapterEnded(PlayerSession& session) {
    session.watch.health = StreamHealth::Idle;
    WriteSetting("position", "0");
    if (SleepAtEndOfChapter(session)) {
        StopBeforeNextChapter(session);
        return;
    }
    if (HasNextChapter(session))
        NextChapter(session);
    else
        BookEnded(session);
}

}  // namespace

std::chrono::milliseconds ResumeLeadIn(std::chrono::seconds away) {
    using namespace std::chrono_literals;
    // Time away, and how much of what came before the place is heard again.
    static constexpr struct {
        std::chrono::seconds below;
        std::chrono::milliseconds leadIn;
    } kLeadIns[] = {{10min, 3s}, {1h, 5s}, {6h, 10s}, {24h, 20s}};
    for (const auto& step : kLeadIns)
        if (away < step.below) return step.leadIn;
    return 30s;
}

namespace {

// Seconds of the system clock, as the settings keep a time.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void TogglePlayPause(PlayerSession& session) {
    session.playRequested ? PausePressed(session) : PlayPressed(session);
}

std::string TimeReadOut(const std::string& position, const std::string& length) {
    return WithoutHundredths(position) + " / " + WithoutHundredths(length);
}

void NextChapter(PlayerSession& session) {
    if (PlaybackSequenceHeld(session)) return;
    SetStatusTimer(session, 0);
    session.player.Close();
    session.watch.health = StreamHealth::Idle;
    session.watch.atBookEnd = false;
    if (HasNextChapter(session)) {
        session.chapterIndex = session.chapterIndex + 1;
        StartChapter(session);
    }
}

void PreviousChapter(PlayerSession& session) {
    if (PlaybackSequenceHeld(session)) return;
    SetStatusTimer(session, 0);
    session.player.Close();
    session.watch.health = StreamHealth::Idle;
    session.watch.atBookEnd = false;
    if (HasPreviousChapter(session)) {
        session.chapterIndex = session.chapterIndex - 1;
        StartChapter(session);
    }
}

void PlayChapter(PlayerSession& session, std::int32_t index, const ChapterEntry& chosenEntry,
                 ChapterStart start) {
    // A copy: the entry may belong to a list that a handler dispatched meanwhile
    // replaces.
    const ChapterEntry chapter = chosenEntry;
    const bool chosen = start == ChapterStart::ChosenInList;
    const std::string title = chosen ? chapter.name : OneLineTitle(chapter.name);
    if (!chosen) ShowCurrentChapter(session, index, title, chapter.address);
    RememberChapter(index, title, chapter.address, start);
    if (chosen) {
        session.player.Close();
    } else {
        session.player.SetDeviceType("mp3");
        session.player.Prepare("毫秒");
    }
    // Only a stream address is opened: a cache file may name a local file.
    const bool playable = IsStreamAddress(chapter.address);
    LoadBookListening(session);
    if (playable) {
        // From the beginning, past the book's intro when it has one.
        const std::int64_t intro = IntroMs(session);
        const std::string source = ChapterSource(session, index, chapter.address);
        if (intro > 0 || source != chapter.address) {
            session.player.PlayAt(source, intro);
        } else {
            session.player.Play(chapter.address);
        }
        BeginWatch(session, intro);
        ApplySpeedToStream(session);
    }
    if (!chosen) session.player.SetVolume(std::to_string(session.volumeLevel));
    SetPlayRequested(session, playable);
    SetStatusTimer(session, playable ? statusTimerPeriod : 0);
    if (chosen) {
        ShowCurrentChapter(session, index, title, chapter.address);
        win::SetWindowText(session.skin.GetWindowHandle(), ReadSetting("album") + " / " + title);
    }
    NoteBookListened(session);
    NotifyPlaybackChanged(session);
}

void StartChapter(PlayerSession& session) {
    if (const ChapterEntry* chapter = session.chapterList.At(session.chapterIndex))
        PlayChapter(session, session.chapterIndex, *chapter, ChapterStart::NextInSequence);
}

void OnStatusTick(PlayerSession& session) {
    const Clock::time_point now = Clock::now();
    if (session.watch.health == StreamHealth::Reconnecting) {
        ShowReadOut(session, kReconnectingText);
        UpdatePlayerCaption(session);
        if (now >= session.watch.nextTry && !PlaybackSequenceHeld(session)) Reopen(session);
        return;
    }
    const StreamMode mode = session.player.Mode();
    const std::optional<StreamFailure> failure = session.player.Failure();
    // The place and the length are asked for once a tick: each is a query of the stream.
    const std::int64_t position = session.player.GetPositionMs();
    const std::int64_t length = session.player.GetLengthMs();
    if (session.watch.attempt > 0 && session.watch.health == StreamHealth::Starting) {
        ShowReadOut(session, kReconnectingText);
    } else {
        ShowPlace(session, position, length);
    }
    UpdatePlayerCaption(session);
    // The sleep timer counts playing time only; when it runs out it pauses, and this
    // tick has nothing more to do.
    if (OnListeningTick(session, mode == StreamMode::Playing)) {
        FallAsleep(session);
        return;
    }
    // A book opening is changing the list and the current chapter: nothing moves on,
    // is reopened or given up until it is done.
    if (PlaybackSequenceHeld(session)) return;
    if (session.watch.health == StreamHealth::Idle ||
        session.watch.health == StreamHealth::Failed) {
        // As before: a stream that stops by itself moves on.
        if (mode == StreamMode::Stopped && !failure && HasNextChapter(session))
            NextChapter(session);
        return;
    }
    if (failure) {
        OnStreamFailure(session, *failure);
        return;
    }
    if (mode == StreamMode::NotOpen) {
        // The open itself failed: the first time, the address can never be a stream;
        // on a later try it counts as that try's failure at once, not after a stall.
        OnStreamFailure(session,
                        {StreamFailureKind::Unplayable, "unplayable: cannot open the address"});
        return;
    }
    if (mode == StreamMode::Stopped) {
        // An end: only this moves on. The last chapter ends and the timer ticks on.
        ChapterEnded(session);
        return;
    }
    if (mode == StreamMode::Playing) {
        // The book's outro counts as the end, when another chapter follows.
        const std::int64_t outro = OutroMs(session);
        if (outro > 0 && HasNextChapter(session)) {
            if (length > outro && position >= length - outro) {
                ChapterEnded(session);
                return;
            }
        }
        if (session.watch.lastPlayingMs >= 0 && position > session.watch.lastPlayingMs) {
            session.watch.health = StreamHealth::Playing;
            session.watch.attempt = 0;
            session.watch.resumeMs = position;
            session.watch.lastMove = now;
            if (now - session.watch.lastSaved >= session.recoveryTimings.saveEvery)
                SavePosition(session);
        }
        session.watch.lastPlayingMs = position;
        // The chapter's file is complete now: it plays on from the same place, and a
        // connection that drops later costs nothing.
        if (session.watch.health == StreamHealth::Playing && position > 0 &&
            ChapterFileTakesOver(session))
            SwitchToChapterFile(session, position);
    }
    if (now - session.watch.lastMove >= session.recoveryTimings.stall)
        OnStreamFailure(session, {StreamFailureKind::TimedOut, "lost: stalled, no data"});
}

void PlayPressed(PlayerSession& session) {
    SetPlayRequested(session, true);
    session.watch.paused = false;
    // Only a stream address is opened: a cache file may name a local file.
    if (!IsStreamAddress(session.streamUrl)) {
        // A book opened before its chapters were listed has no address yet; its list
        // may have one for the current chapter by now.
        const ChapterEntry* chapter = session.chapterList.At(session.chapterIndex);
        if (chapter && IsStreamAddress(chapter->address)) {
            PlayChapter(session, session.chapterIndex, *chapter, ChapterStart::NextInSequence);
            return;
        }
        // Nothing to play, and nothing pretends to: no book yet (the search finds one),
        // its chapters still to come, or an address that is no stream.
        SetPlayRequested(session, false);
        if (ReadSetting("albumid").empty()) {
            FlashReadOut(session, std::string(kSearchFirstText));
            if (session.loadSearchWindow) session.loadSearchWindow();
        } else {
            FlashReadOut(session, std::string(session.chapterList.Empty() ? kChaptersComingText
                                                                          : kUnplayableText));
        }
        return;
    }
    NoteBookListened(session);
    if (session.watch.health == StreamHealth::Failed ||
        session.watch.health == StreamHealth::Reconnecting) {
        // After a failure: once more, at once, from the place kept.
        session.watch.attempt = 0;
        Reopen(session);
        session.watch.attempt = 0;
    } else if (session.watch.resumePending) {
        const std::int64_t saved = session.watch.resumeMs;
        if (session.watch.resumeLeadIn && session.watch.savedLengthMs > 0 &&
            saved + kFinishedWithinMs >= session.watch.savedLengthMs && HasNextChapter(session)) {
            // Heard to its end last time (not a place the listener moved to): the next
            // chapter.
            NextChapter(session);
            return;
        }
        const std::int64_t lead = session.watch.resumeLeadIn ? session.watch.leadInMs : 0;
        const std::int64_t from = saved > lead ? saved - lead : 0;
        OpenCurrentStreamAt(session, from);
        BeginWatch(session, from);
    } else if (session.watch.health == StreamHealth::Idle ||
               session.watch.openUrl != session.streamUrl) {
        // Opens streamUrl from its beginning; a stream of another chapter (a book was
        // opened meanwhile) is closed first, not resumed.
        if (session.watch.openUrl != session.streamUrl) session.player.Close();
        const std::int64_t intro = IntroMs(session);
        const std::string source = ChapterSource(session, session.chapterIndex, session.streamUrl);
        if (intro > 0 || source != session.streamUrl) {
            session.player.PlayAt(source, intro);
        } else {
            session.player.Play(session.streamUrl);
        }
        ApplySpeedToStream(session);
        BeginWatch(session, intro);
    } else {
        // Resumes the paused stream where it stood, or a little before it after a long
        // pause.
        const std::int64_t position = session.player.GetPositionMs();
        const auto away = session.watch.pausedAt
                              ? std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now() - *session.watch.pausedAt)
                              : std::chrono::seconds(0);
        session.player.Play(session.streamUrl);
        if (away >= kExactResumeWithin && position > 0)
            session.player.SeekTo(std::max<std::int64_t>(0, position - ResumeLeadIn(away).count()),
                                  true);
        session.watch.lastPlayingMs = -1;
        session.watch.lastMove = Clock::now();
    }
    session.watch.pausedAt.reset();
    SetStatusTimer(session, statusTimerPeriod);
    NotifyPlaybackChanged(session);
}

void PausePressed(PlayerSession& session) {
    // The shelf's last-listened time is when listening stopped, not when it began.
    if (session.playRequested) NoteBookListened(session);
    SetPlayRequested(session, false);
    session.player.Pause();
    SetStatusTimer(session, 0);
    session.watch.paused = true;
    session.watch.pausedAt = std::chrono::system_clock::now();
    SaveBookPlace(session);
    NotifyPlaybackChanged(session);
}

void SavePosition(PlayerSession& session) {
    session.watch.lastSaved = Clock::now();
    // A place the next play starts from (restored, or moved to while paused) is the
    // place, not wherever the paused stream stands.
    if (session.watch.resumePending) {
        WriteSetting("position", std::to_string(session.watch.resumeMs));
        return;
    }
    if (session.watch.health != StreamHealth::Playing &&
        session.watch.health != StreamHealth::Starting)
        return;
    const std::int64_t position = session.player.GetPositionMs();
    if (position <= 0) return;
    WriteSetting("position", std::to_string(position));
    WriteSetting("length", std::to_string(session.player.GetLengthMs()));
    WriteSetting("savedat", std::to_string(NowSeconds()));
}

void SetRecoveryTimings(PlayerSession& session, const RecoveryTimings& changed) {
    session.recoveryTimings = changed;
}

void RestoreSavedPlace(PlayerSession& session) {
    const std::int64_t position = ReadSettingNumber("position");
    const std::int64_t length = ReadSettingNumber("length");
    session.watch = StreamWatch();
    if (position <= 0) return;
    session.watch.resumePending = true;
    session.watch.resumeMs = position;
    session.watch.savedLengthMs = length;
    // Away since the place was saved: an unknown or future time counts as minutes.
    const std::int64_t savedAt = std::strtoll(ReadSetting("savedat").c_str(), nullptr, 10);
    const std::int64_t away = savedAt > 0 ? NowSeconds() - savedAt : 0;
    session.watch.leadInMs =
        ResumeLeadIn(std::chrono::seconds(std::max<std::int64_t>(0, away))).count();
    ShowPlace(session, position, length);
}

void ResetPlaybackWatch(PlayerSession& session) {
    session.watch = StreamWatch();
}

void SaveBookPlace(PlayerSession& session) {
    // Left while playing (another book, the exit): listened to until now.
    if (session.playRequested) NoteBookListened(session);
    SavePosition(session);
    // A pause, another book, the exit: the place is kept on the disk, not just written.
    FlushSettings();
    const std::string albumId = ReadSetting("albumid");
    if (albumId.empty()) return;
    // The book's speed, intro and outro stay as they are kept.
    BookPlace place = ReadBookPlace(albumId).value_or(BookPlace());
    place.chapterIndex = session.chapterIndex;
    place.positionMs = ReadSettingNumber("position");
    place.chapterTitle = session.chapterTitle;
    place.address = session.streamUrl;
    WriteBookPlace(albumId, place);
}

void RestoreBookPlace(PlayerSession& session, std::int32_t index, std::int64_t positionMs) {
    session.watch.resumePending = false;
    session.watch.resumeLeadIn = true;
    session.watch.atBookEnd = false;
    LoadBookListening(session);
    const ChapterEntry* chapter = session.chapterList.At(index);
    if (!chapter) {
        // No chapters yet: nothing of another book's time or progress stays.
        ShowPlace(session, 0, 0);
        return;
    }
    ShowBook(session, {.firstChapter = *chapter});
    session.chapterIndex = index;
    WriteSetting("position", std::to_string(positionMs));
    WriteSetting("length", "0");
    session.watch.resumePending = positionMs > 0;
    session.watch.resumeLeadIn = true;
    session.watch.resumeMs = positionMs;
    session.watch.savedLengthMs = 0;
    // The length comes with the stream; until then the line stays empty.
    ShowPlace(session, positionMs, 0);
    NotifyPlaybackChanged(session);
}

void LeaveBook(PlayerSession& session) {
    SaveBookPlace(session);
    CloseStream(session);
    ShowPlace(session, 0, 0);
    NotifyPlaybackChanged(session);
}

std::int32_t EnterBookPlace(PlayerSession& session, const std::string& albumId) {
    // The chapter the listener stopped at in this book, or the first.
    const std::optional<BookPlace> place = ReadBookPlace(albumId);
    const std::int32_t count = session.chapterList.Count();
    const std::int32_t index =
        place && place->chapterIndex > 0 && place->chapterIndex < count ? place->chapterIndex : 0;
    const ChapterEntry chapter = count > 0 ? *session.chapterList.At(index) : ChapterEntry();
    ShowBook(session, {.firstChapter = chapter});
    RestoreBookPlace(session, index, place && place->chapterIndex == index ? place->positionMs : 0);
    // Back to this book after the time the shelf says: the lead-in grows with it, as
    // for the book restored at start-up.
    session.watch.leadInMs = ResumeLeadIn(TimeAwayFromBook(albumId, NowSeconds())).count();
    WriteSetting("episode", chapter.name);
    WriteSetting("episodeid", std::to_string(index));
    WriteSetting("url", chapter.address);
    return index;
}

bool EnterListedBook(PlayerSession& session, const std::string& albumId) {
    if (albumId.empty() || ReadSetting("albumid") != albumId) return false;
    if (IsStreamAddress(session.streamUrl) || session.chapterList.Empty()) return false;
    if (CurrentPlaybackState(session) != PlaybackState::Stopped) return false;
    EnterBookPlace(session, albumId);
    FlushSettings();
    return true;
}

void AddPlaybackListener(PlayerSession& session, std::function<void()> listener) {
    session.playbackListeners.push_back(std::move(listener));
}

void MoveInChapter(PlayerSession& session, std::int64_t positionMs) {
    if (!IsStreamAddress(session.streamUrl)) return;
    const std::int64_t to = positionMs > 0 ? positionMs : 0;
    const std::int64_t length = ChapterLengthMs(session);
    if (session.playRequested) {
        // Playing (or about to): on from there, the stream opened at that place.
        OpenCurrentStreamAt(session, to);
        BeginWatch(session, to);
        SetStatusTimer(session, statusTimerPeriod);
    } else {
        // Paused or stopped: the next play starts exactly there.
        session.watch.resumePending = true;
        session.watch.resumeLeadIn = false;
        session.watch.resumeMs = to;
        session.watch.savedLengthMs = length;
    }
    WriteSetting("position", std::to_string(to));
    ShowPlace(session, to, length);
}

namespace {

// Whether the player has the current chapter's stream open.
bool ChapterOpen(PlayerSession& session, StreamMode mode) {
    return mode != StreamMode::NotOpen && !session.watch.resumePending &&
           session.watch.openUrl == session.streamUrl;
}

}  // namespace

void SeekChapterTo(PlayerSession& session, std::int64_t positionMs) {
    const StreamMode mode = session.player.Mode();
    const std::int64_t length = ChapterLengthMs(session);
    if (length > 0 && positionMs >= length) {
        if (HasNextChapter(session)) {
            NextChapter(session);
            return;
        }
        positionMs = length;
    }
    if (positionMs < 0) positionMs = 0;
    session.watch.resumeMs = positionMs;
    if (!ChapterOpen(session, mode) || session.watch.health == StreamHealth::Reconnecting ||
        session.watch.health == StreamHealth::Failed) {
        // Nothing heard yet, or a stream being tried again: the next (re)open starts here.
        if (session.watch.health == StreamHealth::Idle) {
            session.watch.resumePending = true;
            session.watch.resumeLeadIn = false;
        }
    } else if (mode == StreamMode::Paused) {
        session.player.SeekTo(positionMs, false);
        WriteSetting("position", std::to_string(positionMs));
    } else {
        session.player.SeekTo(positionMs, true);
        // Watched afresh from the new place; a finished chapter plays again.
        session.watch.health = StreamHealth::Starting;
        session.watch.lastPlayingMs = -1;
        session.watch.lastMove = Clock::now();
        if (StatusTimerPeriod(session) == 0) SetStatusTimer(session, statusTimerPeriod);
    }
    ShowPlace(session, positionMs, length);
}

PlaybackSequenceHold::PlaybackSequenceHold(PlayerSession& held) : session(held) {
    ++session.sequenceHolds;
}
PlaybackSequenceHold::~PlaybackSequenceHold() {
    --session.sequenceHolds;
}
bool PlaybackSequenceHeld(PlayerSession& session) {
    return session.sequenceHolds > 0;
}

void SetStatusTimer(PlayerSession& session, std::int32_t periodMs) {
    const win::HWND window = session.skin.GetWindowHandle();
    if (periodMs > 0 && window) {
        win::SetTimer(
            window, statusTimerId, static_cast<win::UINT>(periodMs),
            [&session](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { OnStatusTick(session); });
        session.statusTimerPeriodMs = periodMs;
    } else {
        win::KillTimer(window, statusTimerId);
        session.statusTimerPeriodMs = 0;
    }
}

std::int32_t StatusTimerPeriod(PlayerSession& session) {
    return session.statusTimerPeriodMs;
}

void SkipBy(PlayerSession& session, std::int64_t deltaMs) {
    SeekChapterTo(session, ChapterPositionMs(session) + deltaMs);
}

void SkipBack(PlayerSession& session) {
    SkipBy(session, -std::int64_t{SkipBackSeconds()} * 1000);
}

void SkipForward(PlayerSession& session) {
    SkipBy(session, std::int64_t{SkipForwardSeconds()} * 1000);
}
