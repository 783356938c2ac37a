#pragma once

// The player window's process-wide state: its element handles, the texts it shows,
// the current chapter and the volume. Owned by the user-interface thread; the
// catalogue client changes the book and chapter through the same names.

#include <cstdint>
#include <functional>
#include <string>

#include "skin/skin_types.h"

// The seven buttons.
extern ElementId minimiseButton;
extern ElementId closeButton;
extern ElementId previousButton;
extern ElementId playButton;
extern ElementId pauseButton;
extern ElementId nextButton;
extern ElementId searchButton;

// The volume slider's track and its draggable knob.
extern ElementId volumeTrack;
extern ElementId volumeKnob;
// The speaker at the track's quiet end.
extern ElementId speakerElement;
// The sleep timer's time left, above the book title while the timer is set.
extern ElementId sleepTimerElement;

// The chapter's progress line under the chapter title: the faint track, which takes the
// mouse, and the accent fill over it, clipped to the part heard.
extern ElementId progressTrack;
extern ElementId progressFill;

extern ElementId coverElement;
// Only one of the two badges is visible at a time.
extern ElementId finishedBadge;
extern ElementId ongoingBadge;

// The book title, the chapter title and the time read-out, each with its element. The
// chapter title element is replaced whenever the chapter changes.
extern std::string albumTitle;
extern ElementId albumTitleElement;
extern std::string chapterTitle;
extern ElementId chapterTitleElement;
extern std::string timeText;
extern ElementId timeElement;

// Stream address of the current chapter.
extern std::string streamUrl;
// Position of the current chapter in chapterList, counted from 0. May lie outside the
// list when the settings name a chapter the cached list does not have.
extern std::int32_t chapterIndex;
// Playback volume, 0 to 1000.
extern std::int32_t volumeLevel;

// The cursor's place inside the element last pressed; only the knob drag uses it.
extern std::int32_t dragOffsetX;
extern std::int32_t dragOffsetY;

// Loads the search window with the player window as its owner. Set by the program when
// the search window exists; empty until then, and the search button does nothing.
extern std::function<void()> loadSearchWindow;

// Frees the four texts: the exit routine's share of this state.
void FreePlayerTexts();

// Everything above except the search hook back to 0 and empty, for a fresh window.
void ResetPlayerState();
