#pragma once

// The playback sequence over the current book's chapters and the status timer that
// shows the time, keeps the caption current and moves on when a chapter ends.

#include <cstdint>
#include <string>

#include "state/chapter_list.h"

// The status timer's period while a stream plays, in milliseconds.
constexpr std::int32_t statusTimerPeriod = 500;

// The read-out from two centisecond texts: "01:05:37" and "23:40:02" give
// "01:05 / 23:40".
std::string TimeReadOut(const std::string& position, const std::string& length);

// Stop and close the current stream, then start the neighbouring chapter when there is
// one; at either end of the list nothing more happens.
void NextChapter();
void PreviousChapter();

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
void PlayChapter(std::int32_t index, const ChapterEntry& chapter, ChapterStart start);

// Plays chapter `chapterIndex` of chapterList as a move through the sequence; an index
// outside the list plays nothing.
void StartChapter();

// Every tick of the status timer while a stream plays.
void OnStatusTick();

// The status timer's period; 0 stops it. It is a timer of the player window, ticking
// through the message loop, and ends with the window.
void SetStatusTimer(std::int32_t periodMs);
// The period it runs with; 0 while stopped.
std::int32_t StatusTimerPeriod();
