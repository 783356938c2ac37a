#pragma once

// The playback sequence over the current book's chapters and the status timer that
// shows the time, keeps the caption current and moves on when a chapter ends.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/listening.h"
#include "player/player_session.h"
#include "state/chapter_list.h"

// The read-out from two centisecond texts: "01:05:37" and "23:40:02" give
// "01:05 / 23:40".
std::string TimeReadOut(const std::string& position, const std::string& length);

// Stop and close the current stream, then start the neighbouring chapter when there is
// one; at either end of the list nothing more happens.
void NextChapter(PlayerSession& session);
void PreviousChapter(PlayerSession& session);

// The two ways a chapter starts. They make the same chapter current in the same places
// and differ in small ways, in their order and in what they leave as it is.
enum class ChapterStart {
    // Next, previous or the automatic advance, after the stream was stopped and closed:
    // the title (on one line) on a fresh element first, then the settings with
    // "episodeid" first, the device prepared, the stream opened, played and given
    // `volumeLevel`, the pause button, the status timer. The caption waits for the
    // next tick.
    NextInSequence,
    // A chapter chosen in the search window: the settings with "episode" first, the
    // open stream stopped and closed, the chapter's stream played with the device and
    // volume as they are, the pause button, the status timer, then the title (as it
    // stands) on a fresh element and the caption from the setting "album".
    ChosenInList,
};

// Makes `chapter`, at `index` of its list, the current chapter and plays it: the chapter
// index, title element and its marquee, settings "episode", "episodeid" and "url",
// stream, pause button and status timer.
void PlayChapter(PlayerSession& session, std::int32_t index, const ChapterEntry& chapter,
                 ChapterStart start);

// Plays chapter `chapterIndex` of chapterList as a move through the sequence; an index
// outside the list plays nothing.
void StartChapter(PlayerSession& session);

// Every tick of the status timer while a stream plays: the read-out, the caption, the
// place kept in the settings, and what the stream's state calls for. Only an end moves
// on to the next chapter; a stream that fails or stalls mid-chapter is reopened at its
// last position after a back-off, and one that can never play stays where it is.
void OnStatusTick(PlayerSession& session);

// What the read-out shows while a lost stream is tried again, and for a chapter that
// cannot be played at all.
inline constexpr std::string_view kReconnectingText = "重新连接…";
inline constexpr std::string_view kUnplayableText = "无法播放本集";
// What a play with nothing to play says: no book was opened yet (the search window
// opens too), or the opened book's chapters have not come yet.
inline constexpr std::string_view kSearchFirstText = "请先搜索";
inline constexpr std::string_view kChaptersComingText = "正在载入章节…";

// The play button: resumes a paused stream; after a failure tries again at once; on
// the first play after start-up opens the chapter a little before the saved position;
// otherwise opens the chapter from its beginning.
void PlayPressed(PlayerSession& session);
// The pause button: pauses and keeps the place.
void PausePressed(PlayerSession& session);
// Play and pause on one key or menu item: a pause while play is asked for, else a play.
void TogglePlayPause(PlayerSession& session);

// Writes the current position to the settings now (pause, exit, change of book).
void SavePosition(PlayerSession& session);

void SetRecoveryTimings(PlayerSession& session, const RecoveryTimings& timings);

// A stream is heard from this far before the saved place when the listener comes back
// after a pause of minutes or a restart soon after; the lead-in grows with the time away
// (ResumeLeadIn).
inline constexpr std::int64_t kResumeLeadMs = 3000;
// A pause shorter than this resumes exactly where it stood.
inline constexpr std::chrono::seconds kExactResumeWithin{60};
// The lead-in before a saved place after `away`: 3 s after minutes, up to 30 s after a
// day or more.
std::chrono::milliseconds ResumeLeadIn(std::chrono::seconds away);
// A saved place this close to the chapter's end counts as the chapter finished.
inline constexpr std::int64_t kFinishedWithinMs = 5000;

// The place saved at start-up ("position", "length"); the next play starts there.
void RestoreSavedPlace(PlayerSession& session);

// Keeps the current book's place (chapter and position) under "albumid" in the file of
// book places; called before another book is opened, at pause and at exit.
void SaveBookPlace(PlayerSession& session);

// Makes `index` of chapterList the current chapter of a book just opened, shown
// stopped, with the next play starting at `positionMs` (a little before it).
void RestoreBookPlace(PlayerSession& session, std::int32_t index, std::int64_t positionMs);

// Before another book is opened: the current book's place is kept (SaveBookPlace),
// then its stream is closed and the window shows nothing playing (the play button, an
// empty read-out and progress line). Nothing of the old book plays on, ends into the
// next chapter or has its position written under the new book.
void LeaveBook(PlayerSession& session);

// Makes the remembered chapter of the book `albumId` (the settings name it), or its
// first, the current chapter of chapterList, shown stopped at its place, with the
// settings "episode", "episodeid" and "url"; returns its index. With no chapters yet
// nothing plays and the chapter is empty.
std::int32_t EnterBookPlace(PlayerSession& session, const std::string& albumId);

// Once the chapters of a book opened without any have come: the book's remembered
// chapter becomes current as EnterBookPlace makes it. Nothing changes unless `albumId`
// is still the open book and it has no current chapter yet (none was chosen or
// played meanwhile). Returns whether it made one current.
bool EnterListedBook(PlayerSession& session, const std::string& albumId);

// The last chapter of the book was heard to its end: the read-out says so.
inline constexpr std::string_view kBookFinishedText = "全书完";
// A book still being published, heard to its newest chapter ("caught up"): new
// chapters are looked for more often while the player stays open.
inline constexpr std::string_view kNewestChapterText = "已追平，等待更新";

// `listener` is called after the current chapter (chapterIndex) or its state changed:
// a chapter started, play, pause, a stop at an end or after a failure, a book's place
// restored. User-interface thread; listeners stay for the process.
void AddPlaybackListener(PlayerSession& session, std::function<void()> listener);

// Moves within the current chapter to `positionMs` (at least 0): a chapter that plays
// goes on from there; a paused or stopped one starts exactly there at the next play.
// The read-out and the setting "position" follow at once.
void MoveInChapter(PlayerSession& session, std::int64_t positionMs);

// Forgets the stream's watch, for a fresh window.
void ResetPlaybackWatch(PlayerSession& session);

// Holds the playback sequence where it stands while a book opening names the new book
// and replaces chapterList: messages dispatched meanwhile (the status tick, next,
// previous) would otherwise move on the old list with the old index, playing the old
// book's next chapter under the new book's first one. While any hold lives, next and
// previous do nothing and the tick only shows the time.
class PlaybackSequenceHold {
  public:
    explicit PlaybackSequenceHold(PlayerSession& session);
    ~PlaybackSequenceHold();
    PlaybackSequenceHold(const PlaybackSequenceHold&) = delete;
    PlaybackSequenceHold& operator=(const PlaybackSequenceHold&) = delete;

  private:
    PlayerSession& session;
};
bool PlaybackSequenceHeld(PlayerSession& session);

// The status timer's period; 0 stops it. It is a timer of the player window, ticking
// through the message loop, and ends with the window.
void SetStatusTimer(PlayerSession& session, std::int32_t periodMs);
// The period it runs with; 0 while stopped.
std::int32_t StatusTimerPeriod(PlayerSession& session);

// ---- Moving within the chapter (ChapterPositionMs and ChapterLengthMs are in
// player/player_session.h)

// Moves within the current chapter: below 0 stops at 0; past the end moves on to the
// next chapter (or to the end of the last one). A paused chapter stays paused at the
// new place; before anything was opened, the place the next play starts from moves.
void SeekChapterTo(PlayerSession& session, std::int64_t positionMs);
void SkipBy(PlayerSession& session, std::int64_t deltaMs);

// Skip back and forward by the settings "skipback" and "skipforward" (SkipBackSeconds,
// SkipForwardSeconds in player/listening.h).
void SkipBack(PlayerSession& session);
void SkipForward(PlayerSession& session);
