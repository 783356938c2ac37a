#include "player/listening.h"

#include <algorithm>
#include <cstdio>

#include "media/mci_player.h"
#include "player/playback.h"
#include "player/player_input.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "skin/skin_engine.h"
#include "state/book_places.h"
#include "state/process_objects.h"
#include "state/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kDefaultSkipBackSeconds = 15;
constexpr std::int32_t kDefaultSkipForwardSeconds = 30;

// The current book's choices, as last read for `albumId`.
struct BookListening {
    std::string albumId;
    std::int32_t speedTenths = kNormalSpeedTenths;
    std::int64_t introMs = 0;
    std::int64_t outroMs = 0;
};
BookListening book;

struct SleepTimer {
    SleepTimerChoice choice;
    std::chrono::milliseconds left{0};
    std::optional<Clock::time_point> lastTick;
    // Where the chapter was when the fade began; -1 before.
    std::int64_t fadeStartMs = -1;
};
SleepTimer sleepTimer;
SleepTimerTimings sleepTimings;

std::int32_t ClampSpeed(std::int32_t tenths) {
    return std::clamp(tenths, kMinSpeedTenths, kMaxSpeedTenths);
}

// A speed setting in percent; none (0) when missing, not a number or out of range.
std::int32_t SpeedTenthsFromPercent(std::int64_t percent) {
    const std::int64_t tenths = percent / 10;
    return tenths >= kMinSpeedTenths && tenths <= kMaxSpeedTenths
               ? static_cast<std::int32_t>(tenths)
               : 0;
}

// Changes the current book's kept choices, keeping (or starting) its place.
template <typename Change>
void ChangeBookPlace(Change change) {
    const std::string albumId = ReadSetting("albumid");
    if (albumId.empty()) return;
    BookPlace place = ReadBookPlace(albumId).value_or(BookPlace{
        .chapterIndex = chapterIndex, .chapterTitle = chapterTitle, .address = streamUrl});
    change(place);
    WriteBookPlace(albumId, place);
}

std::int32_t SecondsSetting(std::string_view key, std::int32_t fallback) {
    const std::int32_t seconds = ReadSettingNumber(key);
    return seconds > 0 ? seconds : fallback;
}

void RestoreStreamVolume() {
    player.SetVolume(std::to_string(volumeLevel));
}

// The timer ran out: the chapter pauses a little before where the fade began, so that
// what was faded out is heard again.
void FallAsleep() {
    const std::int64_t position = ChapterPositionMs();
    const std::int64_t faded =
        sleepTimer.fadeStartMs >= 0 ? std::min(sleepTimer.fadeStartMs, position) : position;
    SetSleepTimer({});
    PausePressed();
    RestoreStreamVolume();
    SeekChapterTo(std::max<std::int64_t>(0, faded - kSleepRewindMs));
    SaveBookPlace();
}

std::string MinutesSecondsText(std::chrono::milliseconds left) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

// ---- Position

void SkipBy(std::int64_t deltaMs) {
    SeekChapterTo(ChapterPositionMs() + deltaMs);
}

void SkipBack() {
    SkipBy(-std::int64_t{SkipBackSeconds()} * 1000);
}

void SkipForward() {
    SkipBy(std::int64_t{SkipForwardSeconds()} * 1000);
}

std::int32_t SkipBackSeconds() {
    return SecondsSetting("skipback", kDefaultSkipBackSeconds);
}

std::int32_t SkipForwardSeconds() {
    return SecondsSetting("skipforward", kDefaultSkipForwardSeconds);
}

// ---- Volume

namespace {
std::vector<std::function<void()>>& ListeningListeners() {
    static std::vector<std::function<void()>> listeners;
    return listeners;
}
}  // namespace

void AddListeningListener(std::function<void()> listener) {
    ListeningListeners().push_back(std::move(listener));
}

void NotifyListeningChanged() {
    for (const auto& listener : ListeningListeners()) listener();
}

void ChangeVolumeBy(std::int32_t delta) {
    SetVolumeLevel(volumeLevel + delta);
}

// ---- Speed

void SetSpeed(std::int32_t tenths) {
    book.speedTenths = ClampSpeed(tenths);
    const std::int32_t percent = book.speedTenths * 10;
    WriteSetting("speed", std::to_string(percent));
    ChangeBookPlace([&](BookPlace& place) { place.speedPercent = percent; });
    ApplySpeedToStream();
    FlashReadOut(SpeedText(book.speedTenths));
    NotifyListeningChanged();
}

void ChangeSpeedBy(std::int32_t tenths) {
    SetSpeed(book.speedTenths + tenths);
}

std::int32_t CurrentSpeed() {
    return book.speedTenths;
}

std::string SpeedText(std::int32_t tenths) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "x";
}

std::vector<std::int32_t> SpeedChoices() {
    std::vector<std::int32_t> choices;
    for (std::int32_t tenths = kMinSpeedTenths; tenths <= kMaxSpeedTenths; ++tenths)
        choices.push_back(tenths);
    return choices;
}

void ApplySpeedToStream() {
    player.SetSpeed(book.speedTenths * 100);
}

// ---- Sleep timer

std::vector<SleepTimerChoice> SleepTimerChoices() {
    return {{}, {15}, {30}, {45}, {60}, {90}, {.endOfChapter = true}};
}

void SetSleepTimer(SleepTimerChoice choice) {
    const bool wasFading = sleepTimer.fadeStartMs >= 0;
    sleepTimer = SleepTimer();
    sleepTimer.choice = choice;
    sleepTimer.left = choice.minutes * sleepTimings.minute;
    // Turned off or changed during the fade: heard at the chosen volume again.
    if (wasFading) RestoreStreamVolume();
    if (skin.GetWindowHandle()) UpdatePlayerCaption();
}

SleepTimerChoice CurrentSleepTimer() {
    return sleepTimer.choice;
}

std::optional<std::chrono::milliseconds> SleepTimeLeft() {
    if (sleepTimer.choice.minutes <= 0) return std::nullopt;
    return sleepTimer.left;
}

std::string SleepTimerText() {
    if (sleepTimer.choice.endOfChapter) return "定时 本集结束";
    if (const auto left = SleepTimeLeft()) return "定时 " + MinutesSecondsText(*left);
    return "";
}

std::string SleepTimerChoiceText(SleepTimerChoice choice) {
    if (choice.endOfChapter) return "本集结束";
    if (choice.minutes <= 0) return "关闭";
    return std::to_string(choice.minutes) + " 分钟";
}

void SetSleepTimerTimings(const SleepTimerTimings& timings) {
    sleepTimings = timings;
}

bool OnListeningTick(bool playing) {
    if (sleepTimer.choice.minutes <= 0) return false;
    const Clock::time_point now = Clock::now();
    const std::optional<Clock::time_point> last = sleepTimer.lastTick;
    sleepTimer.lastTick = now;
    if (!playing || !last) return false;
    // A pause stops the ticks; the first tick after one counts one period, not the pause.
    const auto period = std::chrono::milliseconds(statusTimerPeriod);
    const auto elapsed =
        std::min(std::chrono::duration_cast<std::chrono::milliseconds>(now - *last), 2 * period);
    sleepTimer.left -= std::min(elapsed, sleepTimer.left);
    if (sleepTimer.left.count() <= 0) {
        FallAsleep();
        return true;
    }
    if (sleepTimer.left <= sleepTimings.fade) {
        if (sleepTimer.fadeStartMs < 0) sleepTimer.fadeStartMs = ChapterPositionMs();
        const double share =
            static_cast<double>(sleepTimer.left.count()) / sleepTimings.fade.count();
        player.SetVolume(std::to_string(static_cast<std::int32_t>(volumeLevel * share)));
    }
    return false;
}

bool SleepAtEndOfChapter() {
    return sleepTimer.choice.endOfChapter;
}

void SleepTimerEndedAtChapterEnd() {
    SetSleepTimer({});
}

// ---- Intro and outro

void MarkIntroHere() {
    book.introMs = std::max<std::int64_t>(0, ChapterPositionMs());
    ChangeBookPlace([](BookPlace& place) { place.introMs = book.introMs; });
    // Said where the listener looks: the mark took.
    FlashReadOut(IntroMarkedText(book.introMs));
}

void MarkOutroHere() {
    const std::int64_t length = ChapterLengthMs();
    if (length <= 0) return;
    book.outroMs = std::max<std::int64_t>(0, length - ChapterPositionMs());
    ChangeBookPlace([](BookPlace& place) { place.outroMs = book.outroMs; });
    FlashReadOut(OutroMarkedText(book.outroMs));
}

std::string IntroMarkedText(std::int64_t introMs) {
    return "片头 " + MinutesSecondsText(std::chrono::milliseconds(introMs)) + " 已标记";
}

std::string OutroMarkedText(std::int64_t outroMs) {
    return "片尾 " + MinutesSecondsText(std::chrono::milliseconds(outroMs)) + " 已标记";
}

void ResetIntroOutro() {
    book.introMs = book.outroMs = 0;
    ChangeBookPlace([](BookPlace& place) { place.introMs = place.outroMs = 0; });
}

std::int64_t IntroMs() {
    return book.introMs;
}

std::int64_t OutroMs() {
    return book.outroMs;
}

// ---- For the playback sequence

void LoadBookListening() {
    book = BookListening{.albumId = ReadSetting("albumid")};
    // The last speed chosen for any book, for a book not given one.
    const std::int32_t global = SpeedTenthsFromPercent(ReadSettingNumber("speed"));
    book.speedTenths = global != 0 ? global : kNormalSpeedTenths;
    if (book.albumId.empty()) return;
    if (const std::optional<BookPlace> place = ReadBookPlace(book.albumId)) {
        if (const std::int32_t own = SpeedTenthsFromPercent(place->speedPercent))
            book.speedTenths = own;
        book.introMs = std::max<std::int64_t>(0, place->introMs);
        book.outroMs = std::max<std::int64_t>(0, place->outroMs);
    }
}
