#pragma once

// The player window's creation handler: attaches the skin engine, builds every element,
// restores the book, chapter and volume from the settings, starts the opening
// transitions and prepares the media player.

#include <cstdint>
#include <string>

#include "platform/win/window.h"
#include "skin/skin_types.h"

// The player window's size once the engine has taken it over.
constexpr std::int32_t playerWindowWidth = 420;
constexpr std::int32_t playerWindowHeight = 160;

// Where the window is placed on a screen of the given size: centred, 20 pixels above
// the middle.
win::POINT PlayerWindowPlacement(std::int32_t screenWidth, std::int32_t screenHeight);

// The knob's x for a volume of 0 to 1000.
std::int32_t VolumeKnobX(std::int32_t volume);

// Runs once while the window is being loaded, with its handle.
void OnPlayerWindowCreated(win::HWND window);

// Runs when the fade-in has finished: the flip, then the title scrolls.
std::int32_t OnOpeningDone();

// Makes the chapter title element afresh at its home place and shows `chapterTitle`
// in it, replacing the one there was.
void CreateChapterTitleElement();

// Scrolls the book or the chapter title left, over and over, when it is drawn wider
// than its clip; the distance of one pass is reckoned from the title's byte length.
void StartAlbumTitleMarquee();
void StartChapterTitleMarquee();

// Shows `timeText` in the time element, in its font and colour.
void ShowTimeText();

// The caption on the taskbar button: book title " / " chapter title.
void UpdatePlayerCaption();
