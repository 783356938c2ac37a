#pragma once

// Waiting in tests: every wait has a deadline, and an absence is shown by a condition
// that would have revealed the event, never by a bare sleep.

#include <chrono>
#include <functional>

namespace support {

// Generous: tests run on a loaded two-core machine, and under ThreadSanitizer.
inline constexpr std::chrono::milliseconds kDefaultDeadline = std::chrono::seconds(60);

// Waits until `condition` holds, dispatching the user-interface thread's messages
// meanwhile when the window system exists (sleeping in short slices otherwise); false
// when it still does not hold after `deadline`.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = kDefaultDeadline);

// Posts a message of its own and dispatches until it arrives. Posted messages keep
// their order whatever window they are for, so everything posted before this call
// (from any thread that has finished posting) has then been handled. False when the
// marker did not arrive before the deadline.
bool DispatchPostedMessages();

// Starts a timer of `milliseconds` (win::SetTimer) and dispatches until it has ticked
// `ticks` times: every such timer, of a window or of the thread, of that period or
// shorter that was running before has had its turns by then. False when the ticks did
// not come before the deadline.
bool LetTimersTick(int ticks = 3, unsigned milliseconds = 1);

// The same for the precise timers (win::SetPreciseTimer).
bool LetPreciseTimersTick(int ticks = 3, unsigned milliseconds = 1);

}  // namespace support
