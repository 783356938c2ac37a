#pragma once

// The child controls of the Windows backend, shared by the sources of this folder only.
// A control is a real Win32 child window (comctl32 or user32 class) under one of our
// top-level windows; its handle is ours, odd so that it never equals a window's (even)
// one, and never handed out twice.

#include <string>

#include "platform/win/window.h"

namespace win::detail {

// The Win32 window of one of our windows (as window_state.h gives it).
void* NativeOf(HWND hwnd);

// A new child control of the class `windowClass` inside `parent`, with the id `id`,
// subclassed so that its keys reach the parent's chain first. Null when the parent is
// not a window.
HWND CreateControl(HWND parent, const wchar_t* windowClass, DWORD style, DWORD exStyle, int id,
                   const std::string& text, int x, int y, int width, int height);
// The Win32 window of a control; nullptr for anything else.
void* NativeOfControl(HWND control);
// The controls of a window with the id; null for none.
HWND FindControl(HWND parent, int id);
int ControlId(HWND control);

// WM_COMMAND and WM_NOTIFY from a control, as Win32 sends them to the parent: handed to
// the parent's chain with our handles. True when `message` was one of those.
bool ControlMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace win::detail
