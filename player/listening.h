#pragma once

// What a listener does to the chapter that plays, besides play and pause: seek, skip
// back and forward, the speed, the sleep timer, skipping a book's intro and outro, and
// the volume in steps. Each is a plain function, so that the progress line, a menu and
// keys all call the same ones. User-interface thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/playback.h"
#include "player/player_session.h"

// ---- Position (these live with the playback sequence; ChapterPositionMs and
// ChapterLengthMs are in player/playback.h)

// Moves within the current chapter: below 0 stops at 0; past the end moves on to the
// next chapter (or to the end of the last one). A paused chapter stays paused at the
// new place; before anything was opened, the place the next play starts from moves.
void SeekChapterTo(PlayerSession& session, std::int64_t positionMs);
void SkipBy(PlayerSession& session, std::int64_t deltaMs);

// Skip back and forward by the settings "skipback" and "skipforward" (seconds; 15 and
// 30 when missing or 0).
void SkipBack(PlayerSession& session);
void SkipForward(PlayerSession& session);
std::int32_t SkipBackSeconds();
std::int32_t SkipForwardSeconds();

// ---- Volume

// The volume in steps of the wheel and the keys (5 %), stored in "voice" like a drag
// of the knob; clamped to 0 to 1000, the knob following. SetVolumeLevel, which sets it
// outright, is in player/player_input.h.
inline constexpr std::int32_t kVolumeStep = 50;
void ChangeVolumeBy(PlayerSession& session, std::int32_t delta);

// `listener` is called after the volume or the speed changed, whatever changed it (the
// knob, the wheel, the keys, the menu). User-interface thread; listeners stay for the
// process.
void AddListeningListener(PlayerSession& session, std::function<void()> listener);
void NotifyListeningChanged(PlayerSession& session);

// ---- Speed

// The playing rate in tenths (5 = 0.5x to 30 = 3.0x), pitch kept. Chosen for the
// current book (kept with its place) and as the rate of books not given one yet (the
// setting "speed", in percent). Shown briefly in the read-out ("1.3x").
void SetSpeed(PlayerSession& session, std::int32_t tenths);
void ChangeSpeedBy(PlayerSession& session, std::int32_t tenths);
std::int32_t CurrentSpeed(PlayerSession& session);
// "1.3x".
std::string SpeedText(std::int32_t tenths);
// Every choice, 0.5x to 3.0x.
std::vector<std::int32_t> SpeedChoices();

// ---- Sleep timer

// Off, a number of minutes of playing (a pause does not count), or the end of the
// chapter that plays. The last minute fades the stream's volume down; at the end the
// chapter pauses a few seconds before where the fade began.
// Off, 15, 30, 45, 60, 90 minutes, end of chapter.
std::vector<SleepTimerChoice> SleepTimerChoices();
void SetSleepTimer(PlayerSession& session, SleepTimerChoice choice);
SleepTimerChoice CurrentSleepTimer(PlayerSession& session);
// Playing time left; none while off or set to the end of the chapter.
std::optional<std::chrono::milliseconds> SleepTimeLeft(PlayerSession& session);
// What the caption adds while the timer runs: "定时 14:32", "定时 本集结束"; empty when off.
std::string SleepTimerText(PlayerSession& session);
// A menu item's words for a choice: "关闭", "15 分钟", "本集结束".
std::string SleepTimerChoiceText(SleepTimerChoice choice);

// How long a minute of the timer and its fade last (SleepTimerTimings). Tests shorten
// them.
void SetSleepTimerTimings(PlayerSession& session, const SleepTimerTimings& timings);
// How far before the start of the fade the chapter waits when the timer ends.
inline constexpr std::int64_t kSleepRewindMs = 5000;

// ---- Intro and outro of the current book

// Every chapter of the book that starts from its beginning starts IntroMs() in; one
// that comes within OutroMs() of its end moves on to the next. Marked at the current
// position (the outro as the time left to the end), kept with the book's place.
void MarkIntroHere(PlayerSession& session);
void MarkOutroHere(PlayerSession& session);
// What the read-out flashes when one is marked: "片头 01:05 已标记".
std::string IntroMarkedText(std::int64_t introMs);
std::string OutroMarkedText(std::int64_t outroMs);
void ResetIntroOutro(PlayerSession& session);
std::int64_t IntroMs(PlayerSession& session);
std::int64_t OutroMs(PlayerSession& session);

// ---- For the playback sequence

// Reads the current book's speed, intro and outro (the setting "albumid") afresh.
void LoadBookListening(PlayerSession& session);
// Gives a stream just opened the current speed.
void ApplySpeedToStream(PlayerSession& session);
// Every status tick while a stream plays: counts the sleep timer down and fades; true
// when the timer ran out and paused playback.
bool OnListeningTick(PlayerSession& session, bool playing);
// Whether the sleep timer stops playback at this chapter's end.
bool SleepAtEndOfChapter(PlayerSession& session);
// The sleep timer has run out at a chapter's end: it turns off.
void SleepTimerEndedAtChapterEnd(PlayerSession& session);
