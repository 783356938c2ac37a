// The screen's metrics, the monitors and the taskbar, from Win32's own.

#include "platform/win/screen.h"

#include <algorithm>

#include "platform/win/windows/window_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {

// The build stops if the program's MONITORINFO and Win32's differ in size.
static_assert(sizeof(MONITORINFO) == sizeof(::MONITORINFO));

// Only the screen's width and height reach Win32; any other index gives 0.
int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    return ::GetSystemMetrics(index);
}

namespace {

// The primary screen and its work area.
bool PrimaryScreen(::RECT& screen, ::RECT& work) {
    ::MONITORINFO info{};
    // GetMonitorInfoW reads cbSize to know which structure it fills, so it must be set first.
    info.cbSize = sizeof(info);
    // The point (0, 0) is the primary monitor's top-left corner in screen coordinates, so this
    // finds the primary.
    const HMONITOR primary = reinterpret_cast<HMONITOR>(
        ::MonitorFromPoint(::POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    if (!primary || !::GetMonitorInfoW(reinterpret_cast<::HMONITOR>(primary), &info)) return false;
    screen = info.rcMonitor;
    work = info.rcWork;
    return true;
}

}  // namespace

std::uintptr_t SHAppBarMessage(DWORD message, APPBARDATA* data) {
    if (message != ABM_GETSTATE && message != ABM_GETTASKBARPOS) return 0;
    ::APPBARDATA native{};
    native.cbSize = sizeof(native);
    if (message == ABM_GETSTATE) return ::SHAppBarMessage(ABM_GETSTATE, &native);
    // ABM_GETSTATE needs no data and is answered above, so only the position needs it.
    if (!data) return 0;
    if (::SHAppBarMessage(ABM_GETTASKBARPOS, &native)) {
        data->uEdge = native.uEdge;
        data->rc = {native.rc.left, native.rc.top, native.rc.right, native.rc.bottom};
        return 1;
    }
    // No taskbar answers (a desktop of another shell): the strip the work area leaves
    // out of the primary screen, at the bottom when it leaves out nothing.
    ::RECT screen, work;
    if (!PrimaryScreen(screen, work)) return 0;
    // Each side's strip is how far the work area falls short of the screen. Ties go to left, then
    // top, then right. For example, screen 0,0,1920,1080 and work 0,0,1920,1040 give bottom 40 and
    // the rest 0, so ABE_BOTTOM with {0,1040,1920,1080}. Equal areas give a bottom strip of zero
    // height.
    const LONG left = work.left - screen.left, top = work.top - screen.top;
    const LONG right = screen.right - work.right, bottom = screen.bottom - work.bottom;
    const LONG largest = std::max({left, top, right, bottom});
    if (largest == left && left > 0) {
        data->uEdge = ABE_LEFT;
        data->rc = {screen.left, screen.top, work.left, screen.bottom};
    } else if (largest == top && top > 0) {
        data->uEdge = ABE_TOP;
        data->rc = {screen.left, screen.top, screen.right, work.top};
    } else if (largest == right && right > 0) {
        data->uEdge = ABE_RIGHT;
        data->rc = {work.right, screen.top, screen.right, screen.bottom};
    } else {
        data->uEdge = ABE_BOTTOM;
        data->rc = {screen.left, work.bottom, screen.right, screen.bottom};
    }
    return 1;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    void* native = detail::NativeOf(hwnd);
    // With no native window behind the handle, only MONITOR_DEFAULTTOPRIMARY gives a monitor, the
    // primary one.
    if (!native) {
        if (flags != MONITOR_DEFAULTTOPRIMARY) return nullptr;
        return reinterpret_cast<HMONITOR>(::MonitorFromPoint(::POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    }
    return reinterpret_cast<HMONITOR>(::MonitorFromWindow(static_cast<::HWND>(native), flags));
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    if (!monitor || !info) return 0;
    ::MONITORINFO native{};
    native.cbSize = sizeof(native);
    // On failure `info` is left untouched. On success it is copied field by field into the
    // program's own structure.
    if (!::GetMonitorInfoW(reinterpret_cast<::HMONITOR>(monitor), &native)) return 0;
    info->rcMonitor = {native.rcMonitor.left, native.rcMonitor.top, native.rcMonitor.right,
                       native.rcMonitor.bottom};
    info->rcWork = {native.rcWork.left, native.rcWork.top, native.rcWork.right, native.rcWork.bottom};
    info->dwFlags = native.dwFlags;
    return 1;
}

}  // namespace win
