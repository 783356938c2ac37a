#pragma once

// The screen's size and the work area beside the taskbar. The taskbar is what the
// primary screen's available geometry leaves out; when nothing is left out it counts
// as hiding itself.

#include "platform/win/window.h"

namespace win {

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

constexpr DWORD ABM_GETSTATE = 0x00000004;
constexpr DWORD ABM_GETTASKBARPOS = 0x00000005;
constexpr UINT ABS_AUTOHIDE = 0x1;
constexpr UINT ABS_ALWAYSONTOP = 0x2;
constexpr UINT ABE_LEFT = 0;
constexpr UINT ABE_TOP = 1;
constexpr UINT ABE_RIGHT = 2;
constexpr UINT ABE_BOTTOM = 3;
struct APPBARDATA {
    DWORD cbSize = 0;
    HWND hWnd = nullptr;
    UINT uCallbackMessage = 0;
    UINT uEdge = 0;
    RECT rc;
    LPARAM lParam = 0;
};
// The screens and their work areas. A monitor handle stays valid while its screen is
// connected.
struct MonitorRecord;
using HMONITOR = MonitorRecord*;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
struct MONITORINFO {
    DWORD cbSize = 0;
    RECT rcMonitor;
    RECT rcWork;  // the screen less the panels and docks
    DWORD dwFlags = 0;
};
// The screen the window is on; for a handle that is no window, the primary screen
// (MONITOR_DEFAULTTOPRIMARY) or none.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);

// ABM_GETSTATE: the ABS_ flags. ABM_GETTASKBARPOS: fills uEdge and rc, returns 1.
std::uintptr_t SHAppBarMessage(DWORD message, APPBARDATA* data);

}  // namespace win
