#pragma once

// The player window's creation handler: attaches the skin engine, builds every element,
// restores the book, chapter and volume from the settings, starts the opening
// transitions and prepares the media player.

#include <cstdint>

#include "platform/win/window.h"
#include "player/player_face.h"
#include "player/player_session.h"

// Where the window is placed on a screen of the given size: centred, 20 pixels above
// the middle.
win::POINT PlayerWindowPlacement(std::int32_t screenWidth, std::int32_t screenHeight);

// Runs once while the window is being loaded, with its handle.
void OnPlayerWindowCreated(PlayerSession& session, win::HWND window);

// Runs when the fade-in has finished: the flip, then the title scrolls.
std::int32_t OnOpeningDone(PlayerSession& session);
