#pragma once

// The busy cursor over a window: the arrow with an hourglass, while the window still
// takes input.

#include "platform/win/window.h"

// The window's class cursor becomes the busy one, or the arrow again.
void ShowBusyCursor(win::HWND window, bool busy);
