#pragma once

// Which thread is the user-interface thread, for the Windows backend's sources.

namespace win {

// True on the thread that started the program (static objects are made on it before
// main), whose queue the message loop and the dispatching waits run.
bool OnUserInterfaceThread();

// Posts WM_QUIT with `exitCode` to the user-interface thread's queue.
void PostQuitToUserInterfaceThread(int exitCode);

}  // namespace win
