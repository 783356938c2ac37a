#pragma once

// Dispatching the user-interface thread's waiting messages from inside long work,
// so that windows stay responsive while a request or a wait blocks the thread.

namespace win {

// Dispatches every message waiting in the thread's queue (input, timers, posted
// messages), then returns.
void DispatchPendingMessages();

// Dispatches messages as they arrive until `milliseconds` have passed; returns at
// once for 0 or less.
void DispatchMessagesFor(int milliseconds);

}  // namespace win
