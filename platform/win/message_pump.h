#pragma once

// Dispatching the user-interface thread's waiting messages from inside long work,
// so that windows stay responsive while a request or a wait blocks the thread.

#include <functional>

namespace win {

// Dispatches every message waiting in the thread's queue (input, timers, posted
// messages), then returns.
void DispatchPendingMessages();

// Dispatches messages as they arrive until `milliseconds` have passed; returns at
// once for 0 or less.
void DispatchMessagesFor(int milliseconds);

// Runs `work` on a thread of its own and dispatches this thread's messages as they
// arrive until it has finished, so that the windows repaint and take input while a
// blocking call is under way; handlers may therefore run (and wait) nested inside.
// When the program ends the event loops meanwhile, `interrupt` is called (it must
// make `work` end soon) and the wait goes on without dispatching. Off the
// user-interface thread, or before the window system is up, `work` simply runs.
void RunWhileDispatching(const std::function<void()>& work, const std::function<void()>& interrupt);

}  // namespace win
