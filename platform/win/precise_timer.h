#pragma once

// Periodic timers whose ticks run on the user-interface thread at a period of whole
// milliseconds, with no minimum period. They stand where a multimedia timer would
// tick on a thread of its own, for work that must not race the user-interface
// thread's drawing.

#include <functional>

#include "platform/win/window.h"

namespace win {

// Called on the user-interface thread with the timer's id.
using PRECISETIMERPROC = std::function<void(UINT)>;

// Starts a periodic timer; its id (never 0), or 0 for a period of 0, an empty
// procedure or no user interface. User-interface thread only.
UINT SetPreciseTimer(UINT milliseconds, PRECISETIMERPROC procedure);
// Stops the timer at once; no tick comes after this returns, also when called from
// the timer's own tick. False for an unknown id. User-interface thread only.
BOOL KillPreciseTimer(UINT id);

}  // namespace win
