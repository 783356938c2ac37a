#pragma once

// Keyboard focus, mouse capture, the cursor position and mouse-leave tracking.
// User-interface thread only.

#include "platform/win/window.h"

namespace win {

// The window that has the keyboard focus; nullptr when none of ours has it. A press on
// a window that does not have it gives it the focus (WM_SETFOCUS) before the press is
// delivered, unless the window has WS_EX_NOACTIVATE.
HWND GetFocus();
// Moves the focus (WM_KILLFOCUS to the old window, then WM_SETFOCUS to the new one);
// returns the window that had it.
HWND SetFocus(HWND hwnd);

// While a window has the capture it receives every mouse message, wherever the cursor is.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Screen pixels.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT {
    DWORD cbSize = 16;
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};
// TME_LEAVE: one WM_MOUSELEAVE when the cursor next leaves the window. TME_HOVER: one
// WM_MOUSEHOVER when the cursor rests in the window for the hover time (400 ms for
// HOVER_DEFAULT). Each request is used up by its message.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);

}  // namespace win
