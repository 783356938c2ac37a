#pragma once

// Keeping the windows responsive while long work runs on the user-interface
// thread: the thread's waiting messages are dispatched from inside the work.

#include <optional>

namespace web {

// Dispatches every message waiting in the thread's queue. The window system
// offers no cheap query for pending input alone, so this dispatches whatever
// waits; with nothing waiting it returns at once.
void PumpPendingInput();

// Units of WaitWhilePumping; any other value is itself the multiplier in
// milliseconds.
enum WaitUnit : int { kMilliseconds = 0, kSeconds = 1, kMinutes = 2, kHours = 3 };

// Waits `amount` units while dispatching the thread's messages; always true.
// Without an amount (in milliseconds) it returns at once.
bool WaitWhilePumping(std::optional<double> amount = std::nullopt, int unit = kMilliseconds);

}  // namespace web
