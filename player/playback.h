#pragma once

// The playback sequence over the current book's chapters and the status timer that
// shows the time, keeps the caption current and moves on when a chapter ends.

#include <cstdint>
#include <string>

// The status timer's period while a stream plays, in milliseconds.
constexpr std::int32_t statusTimerPeriod = 500;

// One entry of chapterList split into its title (line breaks removed) and its stream
// address; an entry without "|" gives two empty texts.
struct ChapterEntry {
    std::string title;
    std::string streamAddress;
};
ChapterEntry SplitChapterEntry(const std::string& entry);

// The read-out from two centisecond texts: "01:05:37" and "23:40:02" give
// "01:05 / 23:40".
std::string TimeReadOut(const std::string& position, const std::string& length);

// Stop and close the current stream, then start the neighbouring chapter when there is
// one; at either end of the list nothing more happens.
void NextChapter();
void PreviousChapter();

// Plays chapter `chapterIndex` of chapterList and makes it the current chapter
// everywhere: the title element, the settings, the player and the pause button.
void StartChapter();

// Every tick of the status timer while a stream plays.
void OnStatusTick();

// The status timer's period; 0 stops it. It is a timer of the player window, ticking
// through the message loop, and ends with the window.
void SetStatusTimer(std::int32_t periodMs);
// The period it runs with; 0 while stopped.
std::int32_t StatusTimerPeriod();
