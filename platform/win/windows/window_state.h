#pragma once

// What the Windows backend keeps for each window of ours, shared by the sources of
// this folder only. Every window is a real top-level Win32 window of one registered
// class, whose one procedure (the trampoline) calls the chain kept here. Our handles
// are small numbers that are never handed out twice; Win32 may reuse its own.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/cursors.h"
#include "platform/win/window.h"

namespace win::detail {

struct WindowState {
    HWND handle = nullptr;
    void* native = nullptr;  // the Win32 HWND
    WNDPROC procedure;
    // Called once when the window is gone (windows made from records).
    std::function<void(HWND)> onGone;


    // What the window shows through UpdateLayeredWindow: premultiplied 0xAARRGGBB rows.
    std::vector<std::uint32_t> layered;
    int layeredWidth = 0;
    int layeredHeight = 0;
    int layeredUpdates = 0;

    // The default handling's move or size with the mouse: 0 none, -1 move, 1..8 the
    // sizing edge (the platform's WMSZ_ numbering). Done with the capture rather than
    // the system's modal loop, so that the loop's own timers keep running meanwhile.
    int dragMode = 0;
    POINT dragCursorStart;
    RECT dragRectStart;
};

// The state of a live window; nullptr for anything else. User-interface thread.
WindowState* Find(HWND hwnd);
// The state behind a Win32 window of ours; nullptr for any other window.
WindowState* FindNative(void* native);
// Our handle of a Win32 window; nullptr for one that is not ours.
HWND HandleOfNative(void* native);
// The Win32 window of a handle; nullptr when it is not a window. Any thread.
void* NativeOf(HWND hwnd);

// Window timers end with their window; their procedures are called from the
// trampoline's WM_TIMER. True when `id` was a timer of the window with a procedure,
// which has now run.
bool RunWindowTimer(HWND hwnd, UINT_PTR id);
void ForgetWindowTimers(HWND hwnd);

}  // namespace win::detail
