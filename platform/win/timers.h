#pragma once

// Thread and window timers of the user-interface thread, and multimedia timers that
// tick on a thread of their own.

#include <functional>

#include "platform/win/window.h"

namespace win {

using DWORD_PTR = std::uintptr_t;

// The shortest period a thread or window timer keeps; shorter requests are raised to it.
constexpr UINT USER_TIMER_MINIMUM = 10;

// Runs on the user-interface thread: window (or nullptr), WM_TIMER, timer id, tick count.
using TIMERPROC = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;

// With a window: the window gets WM_TIMER with wParam `id` through its procedure (or
// `procedure` is called when given); the same window and id replace the earlier timer
// and return `id`. Without a window: a thread timer that calls `procedure`; the result
// is a new id. 0 on failure (no window and no procedure, or a window that is not one).
// A window's timers end with the window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Multimedia timers. The callback runs on the timer's own thread with: timer id, 0,
// user value, 0, 0. A periodic timer ticks every `delay` ms until timeKillEvent, which
// returns only after a running tick has finished (unless called from the tick itself).
constexpr UINT TIME_ONESHOT = 0;
constexpr UINT TIME_PERIODIC = 1;
using LPTIMECALLBACK = std::function<void(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>;
// The new timer's id (never 0), or 0 for a delay of 0.
UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                  UINT flags);
// 0 (TIMERR_NOERROR) or 97 (MMSYSERR_INVALPARAM) for an unknown id.
UINT timeKillEvent(UINT id);

}  // namespace win
