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

#include "player/player_face.h"
#include "player/player_session.h"

// ---- Skips

// Skip back and forward by the settings "skipback" and "skipforward" (seconds; 15 and
// 30 when missing or 0); SkipBack and SkipForward are in player/playback.h.
std::int32_t SkipBackSeconds();
std::int32_t SkipForwardSeconds();

// ---- Volume

// The stream and the setting "voice" take `level`, whatever moved the knob; the
// listeners hear of it.
void TakeVolume(PlayerSession& session, std::int32_t level);
// Moves the knob to `level` (0 to 1000, clamped) and gives it to the stream and the
// setting "voice", as dragging the knob there would; the level is kept exactly rather
// than read back from the knob's pixel.
void SetVolumeLevel(PlayerSession& session, std::int32_t level);

// Gives the stream the listener's volume again, after the sleep timer's fade.
void RestoreStreamVolume(PlayerSession& session);

// The volume in steps of the wheel and the keys (5 %), stored in "voice" like a drag
// of the knob; clamped to 0 to 1000, the knob following.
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
// Off, 15, 30, 45, 60, 90 minutes, end of chapter, after 1 to 5 chapters.
std::vector<SleepTimerChoice> SleepTimerChoices();
void SetSleepTimer(PlayerSession& session, SleepTimerChoice choice);
SleepTimerChoice CurrentSleepTimer(PlayerSession& session);
// A menu item's words for a choice: "关闭", "15 分钟", "本集结束", "播完 3 集后".
std::string SleepTimerChoiceText(SleepTimerChoice choice);

// How long a minute of the timer and its fade last (SleepTimerTimings). Tests shorten
// them.
void SetSleepTimerTimings(PlayerSession& session, const SleepTimerTimings& timings);
// A key or a click on the player: in the timer's last minute the fade is called off
// and the timer starts again with its whole time, for a listener who is still awake.
void SleepTimerNoticeListener(PlayerSession& session);
inline constexpr std::int32_t kMaxSleepChapters = 5;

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
// when the timer ran out, for the playback sequence to fall asleep.
bool OnListeningTick(PlayerSession& session, bool playing);
// Whether the sleep timer stops playback at this chapter's end; called once at each
// chapter's end, which it counts for a choice of chapters.
bool SleepAtEndOfChapter(PlayerSession& session);
// The sleep timer has run out at a chapter's end: it turns off.
void SleepTimerEndedAtChapterEnd(PlayerSession& session);
