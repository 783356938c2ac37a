// On Windows the desktop window manager composes every window, always.

#include "platform/win/compositor.h"

namespace win {

bool CompositorRunning() { return true; }

}  // namespace win
