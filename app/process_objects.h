#pragma once

// The process-wide objects, made once at start-up in this order and freed by the
// exit routine. Other subsystems reach them by these names.

#include <string>
#include <vector>

// One entry per chapter of the current book: the chapter title, "|" and the
// chapter's stream address. Owned by the user-interface thread.
extern std::vector<std::string> chapterList;

// Makes the objects in their order; called once, before any window exists.
void CreateProcessObjects();

// Frees them in the exit routine's order.
void DestroyProcessObjects();
