#pragma once

// The process-wide objects, made once at start-up in this order and freed by the
// exit routine. Other subsystems reach them by these names.

#include <string>
#include <vector>

#include "media/mci_player.h"

// One entry per chapter of the current book: the chapter title, "|" and the
// chapter's stream address. Owned by the user-interface thread.
extern std::vector<std::string> chapterList;

// The one media player: the chapter's stream. Owned by the user-interface thread.
extern MciPlayer player;

// Makes the objects in their order; called once, before any window exists.
void CreateProcessObjects();

// Frees them in the exit routine's order.
void DestroyProcessObjects();
