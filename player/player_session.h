#pragma once

// One player window's session: the objects it plays with (the skin engine, the playback
// sequence, the media player), the elements it made, the texts it shows, the current
// chapter, and what the playback sequence, the listening controls and the input
// handlers remember between events. The player's functions take it as their first
// argument; the program makes one, tests make their own. User-interface thread only.
//
// It holds plain state and no behaviour, so every other header of player/ can include
// it and it includes none of them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/mci_player.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"
#include "skin/skin_types.h"
#include "state/chapter_list.h"

// The time limits of recovery. Tests shorten them.
struct RecoveryTimings {
    // A stream whose position does not move for this long while it should play has
    // stalled.
    std::chrono::milliseconds stall{10000};
    // Waits before the first tries again, then `every` until `giveUpAfter` has passed
    // since the failure.
    std::vector<std::chrono::milliseconds> backOff{
        std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
        std::chrono::milliseconds(4000), std::chrono::milliseconds(8000)};
    std::chrono::milliseconds every{15000};
    std::chrono::milliseconds giveUpAfter{120000};
    // The position is written at most this often while playing.
    std::chrono::milliseconds saveEvery{5000};
};

// What became of the stream the listener wants to hear.
enum class StreamHealth {
    Idle,          // nothing started since the window was made, or stopped at an end
    Starting,      // opened (or reopened), not yet heard moving
    Playing,       // its position moves
    Reconnecting,  // lost; waiting for the next try
    Failed,        // given up, or it can never play; the place is kept
};

// The playback sequence's watch over the stream it opened.
struct StreamWatch {
    using Clock = std::chrono::steady_clock;

    StreamHealth health = StreamHealth::Idle;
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
    // When the listener paused; a long pause resumes a little before the place.
    std::optional<std::chrono::system_clock::time_point> pausedAt;
    // How far before a restored place the first play starts (ResumeLeadIn).
    std::int64_t leadInMs = 3000;
};

// The playing rate in tenths (5 = 0.5x to 30 = 3.0x).
inline constexpr std::int32_t kMinSpeedTenths = 5;
inline constexpr std::int32_t kMaxSpeedTenths = 30;
inline constexpr std::int32_t kNormalSpeedTenths = 10;

// The current book's listening choices, as last read for `albumId`.
struct BookListening {
    std::string albumId;
    std::int32_t speedTenths = kNormalSpeedTenths;
    std::int64_t introMs = 0;
    std::int64_t outroMs = 0;
};

// Off, a number of minutes of playing (a pause does not count), or the end of the
// chapter that plays.
struct SleepTimerChoice {
    std::int32_t minutes = 0;  // 0 with endOfChapter false and no chapters: off
    bool endOfChapter = false;
    // "播完 N 集后": stops at the end of the Nth chapter heard, the one playing first.
    std::int32_t chapters = 0;
    bool operator==(const SleepTimerChoice&) const = default;
};

// How long a minute of the sleep timer and its fade last. Tests shorten them.
struct SleepTimerTimings {
    std::chrono::milliseconds minute{60000};
    std::chrono::milliseconds fade{60000};
};

struct SleepTimer {
    SleepTimerChoice choice;
    std::chrono::milliseconds left{0};
    std::optional<std::chrono::steady_clock::time_point> lastTick;
    // Where the chapter was when the fade began; -1 before.
    std::int64_t fadeStartMs = -1;
    // The chapter ends still to come, for a choice of chapters.
    std::int32_t chaptersLeft = 0;
};

// The chapters kept on disk (player/chapter_cache.h).
struct ChapterCache;

struct PlayerSession {
    PlayerSession() = default;
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // Made in this order and freed by the exit routine in the same order: the drawing
    // engine, the current book's chapters (the playback sequence), the one media player.
    SkinEngine skin;
    ChapterList chapterList;
    MciPlayer player;

    // The seven buttons.
    ElementId minimiseButton = 0;
    ElementId closeButton = 0;
    ElementId previousButton = 0;
    ElementId playButton = 0;
    ElementId pauseButton = 0;
    ElementId nextButton = 0;
    ElementId searchButton = 0;
    // The volume slider's track and its draggable knob.
    ElementId volumeTrack = 0;
    ElementId volumeKnob = 0;
    // The speaker at the track's quiet end.
    ElementId speakerElement = 0;
    // The sleep timer's time left, above the book title while the timer is set.
    ElementId sleepTimerElement = 0;
    // The chapter's progress line under the chapter title: the faint track, which takes
    // the mouse, and the accent fill over it, clipped to the part heard.
    ElementId progressTrack = 0;
    ElementId progressFill = 0;
    ElementId coverElement = 0;
    // Only one of the two badges is visible at a time.
    ElementId finishedBadge = 0;
    ElementId ongoingBadge = 0;

    // The book title, the chapter title and the time read-out, each with its element.
    // The chapter title element is replaced whenever the chapter changes.
    std::string albumTitle;
    // Counts ShowBook calls, so that what reads the shown book's settings and cover
    // can keep them until the book shown changes.
    std::uint32_t shownBookChanges = 0;
    ElementId albumTitleElement = 0;
    std::string chapterTitle;
    ElementId chapterTitleElement = 0;
    std::string timeText;
    ElementId timeElement = 0;

    // Stream address of the current chapter.
    std::string streamUrl;
    // Position of the current chapter in chapterList, counted from 0. May lie outside
    // the list when the settings name a chapter the cached list does not have.
    std::int32_t chapterIndex = 0;
    // Playback volume, 0 to 1000.
    std::int32_t volumeLevel = 0;
    // The listener asked for the chapter to play and nothing has stopped it since: a
    // play, or a chapter started, until a pause, a stop before another book or the
    // book's end, or a failure given up. The face shows the pause button while it
    // holds. It is the request, not the stream: a chapter being opened or tried again
    // counts, and next at the end of the list leaves it as it was.
    bool playRequested = false;

    // The cursor's place inside the element last pressed; only the knob drag uses it.
    std::int32_t dragOffsetX = 0;
    std::int32_t dragOffsetY = 0;

    // Loads the search window with the player window as its owner. Set by the program
    // when the search window exists; empty until then, and the search button does
    // nothing.
    std::function<void()> loadSearchWindow;
    // Opens a book of the shelf at its place and plays it ("最近收听"); set by the
    // program beside loadSearchWindow, empty until then.
    std::function<void(const std::string& bookId)> openShelfBook;

    // ---- The playback sequence
    StreamWatch watch;
    RecoveryTimings recoveryTimings;
    // Sequence holds in force; nested book openings each hold.
    int sequenceHolds = 0;
    // The status timer's period; 0 while stopped.
    std::int32_t statusTimerPeriodMs = 0;
    std::vector<std::function<void()>> playbackListeners;

    // ---- Listening controls
    BookListening bookListening;
    SleepTimer sleepTimer;
    SleepTimerTimings sleepTimings;
    std::vector<std::function<void()>> listeningListeners;

    // ---- The read-out
    // What holds it in place of `timeText`: the cursor's time over the progress line,
    // or a flash; the cursor's wins.
    std::optional<std::string> heldReadOut;
    std::optional<std::string> flashedReadOut;

    // ---- New chapters: "新增 N 集" above the book title and a mark on the badge, made
    // when first shown (player/chapter_news.h)
    std::string newChaptersNotice;
    ElementId newChaptersElement = 0;
    ElementId newChaptersMark = 0;

    // ---- Input
    // The element whose tooltip is shown or waited for.
    ElementId toolTipElement = 0;
    // A press on the background, until the pointer moves far enough to move the window.
    std::optional<win::POINT> backgroundPress;
    // Wheel steps smaller than a notch, adding up to one.
    std::int32_t wheelPending = 0;
    // The cursor is over the progress line.
    bool progressHovering = false;
    // Where the next menu opens once the one on screen has closed.
    std::optional<win::POINT> pendingMenu;
    bool menuShown = false;

    // ---- Chapters on disk (player/chapter_cache.h); none until attached.
    std::shared_ptr<ChapterCache> chapterCache;

    // ---- The window's place
    // The position last written or restored; a move to the same place writes nothing.
    std::optional<win::POINT> keptPosition;
};

// The status timer's period while a stream plays, in milliseconds.
inline constexpr std::int32_t statusTimerPeriod = 500;

// ---- What the session says of the chapter, for every file above it

// Whether chapterList has a chapter after, or before, the current one. A stale index
// from the settings may lie anywhere: only a chapter of the list counts.
bool HasNextChapter(const PlayerSession& session);
bool HasPreviousChapter(const PlayerSession& session);

// What the listener's chapter is doing, as the windows above the player show it.
enum class PlaybackState { Stopped, Playing, Paused };
PlaybackState CurrentPlaybackState(const PlayerSession& session);

// The place in the current chapter in milliseconds: where the stream is, or where the
// next play starts while a place waits for it (after start-up, a book reopened, a
// move while paused).
std::int64_t ChapterPositionMs(PlayerSession& session);
// Whether a place waits for the next play (restored at start-up or with a book, moved
// to while stopped): ready to resume rather than stopped.
bool PlaceWaitingForPlay(const PlayerSession& session);
// Whether the stream is lost and waits to be tried again.
bool StreamReconnecting(const PlayerSession& session);
// The chapter's length in milliseconds: from the stream, else as kept from the last
// time; 0 while unknown.
std::int64_t ChapterLengthMs(PlayerSession& session);

// The sleep timer's playing time left; none while off or set to the end of the
// chapter.
std::optional<std::chrono::milliseconds> SleepTimeLeft(const PlayerSession& session);

// An engine handler calling `handler` with `session` before the event's arguments.
template <typename... Args>
EventHandler SessionHandler(PlayerSession& session,
                            std::int32_t (*handler)(PlayerSession&, Args...)) {
    return EventHandler([&session, handler](Args... args) { return handler(session, args...); });
}

// The exit routine's steps, in its order: the engine detaches from its window and
// releases its entry points and elements; the four texts are freed; then the chapter
// list and the media player go.
void DestroySkin(PlayerSession& session);
void FreePlayerTexts(PlayerSession& session);
void DestroyPlayerObjects(PlayerSession& session);
