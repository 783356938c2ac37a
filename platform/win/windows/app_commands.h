#pragma once

// The application commands (WM_APPCOMMAND: media keys, keyboards' and remote
// controls' buttons) that reach a window of the program while it has the focus: a
// control's own commands bubble up to its window, and every window's default handling
// offers them to one handler before the system's. For the Windows backends of the
// services above the window system (the media keys of platform/bus).
// User-interface thread only.

#include <functional>

namespace win {

// Given the command (GET_APPCOMMAND_LPARAM: APPCOMMAND_MEDIA_NEXTTRACK...); true when
// it was handled, which the window's procedure then answers with TRUE. False leaves the
// command to the system (the shell's hook, another program).
using AppCommandHandler = std::function<bool(unsigned command)>;

// Installs `handler` in place of the one before, which it returns; an empty handler
// takes none.
AppCommandHandler SetAppCommandHandler(AppCommandHandler handler);

}  // namespace win
