#pragma once

// The window system for test programs and benchmarks: one per process, made on first
// use on the user-interface thread (the thread that runs the tests).

#include "platform/win/message_loop.h"

namespace support {

enum class Display {
    // Qt's offscreen platform: no display needed, and pixels are still composed.
    kOffscreen,
    // The X server named by DISPLAY, for what offscreen cannot show (real window
    // managers, focus across windows); offscreen when DISPLAY is not set.
    kXServerWhenAvailable,
};

// Makes the window system unless it exists; the display and the identity are those of
// the first call. An explicit QT_QPA_PLATFORM is kept for kOffscreen, so that a
// developer can watch the tests on a screen.
win::UserInterface& EnsureUserInterface(Display display = Display::kOffscreen,
                                        const win::ApplicationIdentity& identity = {});

// Ends the window system, if made. Test programs do this after their last test,
// while Qt's own process-wide objects still exist (see user_interface_test.h).
void CloseUserInterface();

bool HasUserInterface();

}  // namespace support
