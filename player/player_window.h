#pragma once

// The player window, the program's start-up window: loaded from its window record
// (caption "Velmorandis", 420 x 182, one timer control, the status timer).

#include "player/player_session.h"

// Loads and shows the window; its creation handler runs during the call.
void LoadPlayerWindow(PlayerSession& session);

// Destroys the window when it still exists; destroying it ends the program.
void DestroyPlayerWindow();

bool PlayerWindowExists();

// Brings the window forward: out of the taskbar when minimised, above the others and
// active. A second start of the program asks for this.
void RaisePlayerWindow();
