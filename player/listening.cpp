/*
 * Keeps the listener's choices while playing: volume, speed, skip lengths, a sleep timer and
 * intro/outro marks. Volume and speed go both to the media player and to the settings. Speed and
 * the marks are also kept in the open book's place through ChangeBookPlace. Listeners added with
 * AddListeningListener run after each volume or speed change. The minutes-based sleep timer counts
 * down only through OnListeningTick and fades the stream's volume in its last stretch.
 * LoadBookListening rebuilds the per-book choices from the settings when a book opens.
 */
#include "player/listening.h"

#include <algorithm>
#include <cstdio>

#include "media/mci_player.h"
#include "player/player_face.h"
#include "player/player_session.h"
#include "skin/skin_engine.h"
#include "state/book_places.h"
#include "state/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kDefaultSkipBackSeconds = 15;
constexpr std::int32_t kDefaultSkipForwardSeconds = 30;

std::int32_t ClampSpeed(std::int32_t tenths) {
    return std::clamp(tenths, kMinSpeedTenths, kMaxSpeedTenths);
}

// A speed setting in percent; none (0) when missing, not a number or out of range.
std::int32_t SpeedTenthsFromPercent(std::int64_t percent) {
    // Integer division, so 150 and 155 both give 15 tenths (1.5x); a result outside the allowed
    // speeds gives 0, which callers read as none.
    const std::int64_t tenths = percent / 10;
    return tenths >= kMinSpeedTenths && tenths <= kMaxSpeedTenths
               ? static_cast<std::int32_t>(tenths)
               : 0;
}

// Changes the current book's kept choices, keeping (or starting) its place.
template <typename Change>
void ChangeBookPlace(PlayerSession& session, Change change) {
    // With no book open nothing is written.
    const std::string albumId = ReadSetting("albumid");
    if (albumId.empty()) return;
    // A book without a kept place starts one from the current chapter's index, title and address,
    // so its first change also records where the listener is.
    BookPlace place =
        ReadBookPlace(albumId).value_or(BookPlace{.chapterIndex = session.chapterIndex,
                                                  .chapterTitle = session.chapterTitle,
                                                  .address = session.streamUrl});
    change(place);
    WriteBookPlace(albumId, place);
}

std::int32_t SecondsSetting(std::string_view key, std::int32_t fallback) {
    // Zero or negative falls back, to 15 seconds back and 30 forward.
    const std::int32_t seconds = ReadSettingNumber(key);
    return seconds > 0 ? seconds : fallback;
}

}  // namespace

// ---- Position

// The stream and the setting "voice" take `level`, whatever moved the knob.
void TakeVolume(PlayerSession& session, std::int32_t level) {
    // Neither clamps nor moves the knob; SetVolumeLevel does both before calling this.
    session.volumeLevel = level;
    const std::string text = std::to_string(session.volumeLevel);
    session.player.SetVolume(text);
    WriteSetting("voice", text);
    NotifyListeningChanged(session);
}

void SetVolumeLevel(PlayerSession& session, std::int32_t level) {
    // E.g. 1200 becomes 1000, and the knob is placed for the clamped level.
    level = std::clamp(level, 0, 1000);
    session.skin.SetElementPosition(session.volumeKnob, VolumeKnobX(level),
                                    session.skin.GetElementY(session.volumeKnob));
    TakeVolume(session, level);
}

void RestoreStreamVolume(PlayerSession& session) {
    // Undoes the sleep fade, which lowers only the stream's volume and leaves volumeLevel as
    // chosen.
    session.player.SetVolume(std::to_string(session.volumeLevel));
}

std::int32_t SkipBackSeconds() {
    return SecondsSetting("skipback", kDefaultSkipBackSeconds);
}

std::int32_t SkipForwardSeconds() {
    return SecondsSetting("skipforward", kDefaultSkipForwardSeconds);
}

// ---- Volume

void AddListeningListener(PlayerSession& session, std::function<void()> listener) {
    session.listeningListeners.push_back(std::move(listener));
}

void NotifyListeningChanged(PlayerSession& session) {
    for (const auto& listener : session.listeningListeners) listener();
}

void ChangeVolumeBy(PlayerSession& session, std::int32_t delta) {
    SetVolumeLevel(session, session.volumeLevel + delta);
}

// ---- Speed

void SetSpeed(PlayerSession& session, std::int32_t tenths) {
    session.bookListening.speedTenths = ClampSpeed(tenths);
    // Settings keep percent, so 12 tenths are written as "120", both globally and for the book.
    const std::int32_t percent = session.bookListening.speedTenths * 10;
    WriteSetting("speed", std::to_string(percent));
    ChangeBookPlace(session, [&](BookPlace& place) { place.speedPercent = percent; });
    ApplySpeedToStream(session);
    FlashReadOut(session, SpeedText(session.bookListening.speedTenths));
    NotifyListeningChanged(session);
}

void ChangeSpeedBy(PlayerSession& session, std::int32_t tenths) {
    SetSpeed(session, session.bookListening.speedTenths + tenths);
}

std::int32_t CurrentSpeed(PlayerSession& session) {
    return session.bookListening.speedTenths;
}

std::string SpeedText(std::int32_t tenths) {
    // E.g. 15 gives "1.5x" and 10 gives "1.0x".
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "x";
}

std::vector<std::int32_t> SpeedChoices() {
    std::vector<std::int32_t> choices;
    for (std::int32_t tenths = kMinSpeedTenths; tenths <= kMaxSpeedTenths; ++tenths)
        choices.push_back(tenths);
    return choices;
}

void ApplySpeedToStream(PlayerSession& session) {
    session.player.SetSpeed(session.bookListening.speedTenths * 100);
}

// ---- Sleep timer

std::vector<SleepTimerChoice> SleepTimerChoices() {
    // Off, five minute lengths and end of chapter, then 1 to kMaxSleepChapters chapters.
    std::vector<SleepTimerChoice> choices = {
        {}, {15}, {30}, {45}, {60}, {90}, {.endOfChapter = true}};
    for (std::int32_t chapters = 1; chapters <= kMaxSleepChapters; ++chapters)
        choices.push_back({.chapters = chapters});
    return choices;
}

void SetSleepTimer(PlayerSession& session, SleepTimerChoice choice) {
    // A fade in progress shows as fadeStartMs of 0 or more; this is read before the reset clears
    // it.
    const bool wasFading = session.sleepTimer.fadeStartMs >= 0;
    session.sleepTimer = SleepTimer();
    session.sleepTimer.choice = choice;
    // A chapters or end-of-chapter choice has no minutes, so left is zero.
    session.sleepTimer.left = choice.minutes * session.sleepTimings.minute;
    session.sleepTimer.chaptersLeft = choice.chapters;
    // Turned off or changed during the fade: heard at the chosen volume again.
    if (wasFading) RestoreStreamVolume(session);
    if (session.skin.GetWindowHandle()) UpdatePlayerCaption(session);
}

SleepTimerChoice CurrentSleepTimer(PlayerSession& session) {
    return session.sleepTimer.choice;
}

std::string SleepTimerChoiceText(SleepTimerChoice choice) {
    if (choice.endOfChapter) return "本集结束";
    if (choice.chapters > 0) return "播完 " + std::to_string(choice.chapters) + " 集后";
    if (choice.minutes <= 0) return "关闭";
    return std::to_string(choice.minutes) + " 分钟";
}

void SetSleepTimerTimings(PlayerSession& session, const SleepTimerTimings& timings) {
    session.sleepTimings = timings;
}

bool OnListeningTick(PlayerSession& session, bool playing) {
    if (session.sleepTimer.choice.minutes <= 0) return false;
    const Clock::time_point now = Clock::now();
    const std::optional<Clock::time_point> last = session.sleepTimer.lastTick;
    session.sleepTimer.lastTick = now;
    // lastTick is updated even while paused, so the first tick after a start or a pause only sets
    // the baseline.
    if (!playing || !last) return false;
    // A pause stops the ticks; the first tick after one counts one period, not the pause.
    const auto period = std::chrono::milliseconds(statusTimerPeriod);
    const auto elapsed =
        std::min(std::chrono::duration_cast<std::chrono::milliseconds>(now - *last), 2 * period);
    // Subtracts at most what is left, so left stops at zero.
    session.sleepTimer.left -= std::min(elapsed, session.sleepTimer.left);
    if (session.sleepTimer.left.count() <= 0) return true;
    if (session.sleepTimer.left <= session.sleepTimings.fade) {
        if (session.sleepTimer.fadeStartMs < 0)
            session.sleepTimer.fadeStartMs = ChapterPositionMs(session);
        // Volume scales with the share of the fade left: fade 30 s, 15 s left, level 800 gives
        // 400.
        const double share = static_cast<double>(session.sleepTimer.left.count()) /
                             session.sleepTimings.fade.count();
        session.player.SetVolume(
            std::to_string(static_cast<std::int32_t>(session.volumeLevel * share)));
    }
    return false;
}

bool SleepAtEndOfChapter(PlayerSession& session) {
    // At each chapter's end: end-of-chapter always stops; for 2 chapters the first end leaves 1
    // (false) and the second leaves 0 (true).
    if (session.sleepTimer.choice.endOfChapter) return true;
    if (session.sleepTimer.choice.chapters <= 0) return false;
    --session.sleepTimer.chaptersLeft;
    if (session.skin.GetWindowHandle()) UpdatePlayerCaption(session);
    return session.sleepTimer.chaptersLeft <= 0;
}

void SleepTimerNoticeListener(PlayerSession& session) {
    const SleepTimer& timer = session.sleepTimer;
    // Only a minutes timer already in its fade is renewed; earlier notices change nothing.
    if (timer.choice.minutes <= 0 || timer.left > session.sleepTimings.fade) return;
    // Set afresh: the whole time again, the fade called off and the volume back.
    SetSleepTimer(session, timer.choice);
}

void SleepTimerEndedAtChapterEnd(PlayerSession& session) {
    SetSleepTimer(session, {});
}

// ---- Intro and outro

void MarkIntroHere(PlayerSession& session) {
    session.bookListening.introMs = std::max<std::int64_t>(0, ChapterPositionMs(session));
    ChangeBookPlace(
        session, [&session](BookPlace& place) { place.introMs = session.bookListening.introMs; });
    // Said where the listener looks: the mark took.
    FlashReadOut(session, IntroMarkedText(session.bookListening.introMs));
}

void MarkOutroHere(PlayerSession& session) {
    const std::int64_t length = ChapterLengthMs(session);
    if (length <= 0) return;
    // Kept as the distance from the end: length 600000, position 570000 gives 30000. An unknown
    // length stores nothing.
    session.bookListening.outroMs = std::max<std::int64_t>(0, length - ChapterPositionMs(session));
    ChangeBookPlace(
        session, [&session](BookPlace& place) { place.outroMs = session.bookListening.outroMs; });
    FlashReadOut(session, OutroMarkedText(session.bookListening.outroMs));
}

std::string IntroMarkedText(std::int64_t introMs) {
    return "片头 " + MinutesSecondsText(std::chrono::milliseconds(introMs)) + " 已标记";
}

std::string OutroMarkedText(std::int64_t outroMs) {
    return "片尾 " + MinutesSecondsText(std::chrono::milliseconds(outroMs)) + " 已标记";
}

void ResetIntroOutro(PlayerSession& session) {
    session.bookListening.introMs = session.bookListening.outroMs = 0;
    ChangeBookPlace(session, [](BookPlace& place) { place.introMs = place.outroMs = 0; });
}

std::int64_t IntroMs(PlayerSession& session) {
    return session.bookListening.introMs;
}

std::int64_t OutroMs(PlayerSession& session) {
    return session.bookListening.outroMs;
}

// ---- For the playback sequence

void LoadBookListening(PlayerSession& session) {
    // Speed comes from the book's own valid value, else the global "speed", else normal, e.g.
    // global 120 with none for the book gives 1.2x. Negative marks read as 0.
    session.bookListening = BookListening{.albumId = ReadSetting("albumid")};
    // The last speed chosen for any book, for a book not given one.
    const std::int32_t global = SpeedTenthsFromPercent(ReadSettingNumber("speed"));
    session.bookListening.speedTenths = global != 0 ? global : kNormalSpeedTenths;
    if (session.bookListening.albumId.empty()) return;
    if (const std::optional<BookPlace> place = ReadBookPlace(session.bookListening.albumId)) {
        if (const std::int32_t own = SpeedTenthsFromPercent(place->speedPercent))
            session.bookListening.speedTenths = own;
        session.bookListening.introMs = std::max<std::int64_t>(0, place->introMs);
        session.bookListening.outroMs = std::max<std::int64_t>(0, place->outroMs);
    }
}
