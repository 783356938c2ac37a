#pragma once

// Whether a compositing manager puts the windows on the screen. Only then does a
// window's per-pixel alpha show as such; without one, pixels the program left
// transparent reach the screen black. User-interface thread only.

namespace win {

// True while a compositing manager runs, and always on window systems that compose
// by themselves (and on the offscreen platform, which keeps every pixel as drawn).
// On X11 it follows the _NET_WM_CM_S<screen> selection as compositors start and stop.
bool CompositorRunning();

}  // namespace win
