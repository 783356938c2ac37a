#pragma once

// Which thread is the user-interface thread, and how its loops wait, for the Windows
// backend's sources.

namespace win {

// True on the thread that started the program (static objects are made on it before
// main), whose queue the message loop and the dispatching waits run.
bool OnUserInterfaceThread();

// Posts WM_QUIT with `exitCode` to the user-interface thread's queue.
void PostQuitToUserInterfaceThread(int exitCode);

// The one wait of the user-interface thread's loops: until a message arrives, `event`
// (a Win32 event handle, or nullptr) is set, or `milliseconds` pass (0xFFFFFFFF: no
// limit). The precise timers' ticks that come due meanwhile run inside it. True when
// `event` was set.
bool WaitForMessagesOrEvent(unsigned long milliseconds, void* event);

// Runs the precise timers' ticks that are due now; cheap when none is.
void RunDuePreciseTimers();

}  // namespace win
