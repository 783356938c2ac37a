/*
 * Answers screen-size, taskbar and monitor queries from Qt's screens. The primary screen's
 * geometry gives the screen size, and the gap between that geometry and its available geometry is
 * read as the taskbar. A monitor handle is a QScreen pointer cast to HMONITOR, and GetMonitorInfo
 * reads it only while it still matches a connected screen.
 */
#include "platform/win/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/win/window_widget.h"

namespace win {
namespace {

// With no primary screen this is an empty QRect of width and height 0, so GetSystemMetrics then
// reports 0.
QRect ScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect AvailableRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

int GetSystemMetrics(int index) {
    const QRect screen = ScreenRect();
    if (index == SM_CXSCREEN) return screen.width();
    if (index == SM_CYSCREEN) return screen.height();
    // Every other index gives 0.
    return 0;
}

std::uintptr_t SHAppBarMessage(DWORD message, APPBARDATA* data) {
    const QRect screen = ScreenRect();
    const QRect available = AvailableRect();
    // Nothing left out of the screen: a taskbar that hides itself (or none at all).
    const bool hidden = screen.isEmpty() || available == screen;
    // ABM_GETSTATE never reads `data`.
    if (message == ABM_GETSTATE) return hidden ? ABS_AUTOHIDE : ABS_ALWAYSONTOP;
    if (message != ABM_GETTASKBARPOS || !data) return 0;
    // The taskbar is the strip on the side where the available area is inset most.
    const int left = available.left() - screen.left();
    const int top = available.top() - screen.top();
    const int right = screen.right() - available.right();
    const int bottom = screen.bottom() - available.bottom();
    const int largest = std::max({left, top, right, bottom});
    const int screenRight = screen.left() + screen.width();
    const int screenBottom = screen.top() + screen.height();
    // Ties go to left, then top, then right. With no inset at all the bottom branch is taken, and
    // its strip has zero height, for example {0, 1080, 1920, 1080}.
    if (largest == left && left > 0) {
        data->uEdge = ABE_LEFT;
        data->rc = {screen.left(), screen.top(), available.left(), screenBottom};
    } else if (largest == top && top > 0) {
        data->uEdge = ABE_TOP;
        data->rc = {screen.left(), screen.top(), screenRight, available.top()};
    } else if (largest == right && right > 0) {
        data->uEdge = ABE_RIGHT;
        data->rc = {available.left() + available.width(), screen.top(), screenRight, screenBottom};
    } else {
        data->uEdge = ABE_BOTTOM;
        data->rc = {screen.left(), available.top() + available.height(), screenRight, screenBottom};
    }
    return 1;
}

namespace {

// RECT's right and bottom are exclusive, so they are x + width and y + height, not QRect's
// inclusive right() and bottom().
RECT Rect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

}  // namespace

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    const QWidget* widget = WidgetFromHandle(hwnd);
    QScreen* screen = widget ? widget->screen() : nullptr;
    // A handle that is no widget, or a widget on no screen, falls back to the primary screen only
    // for MONITOR_DEFAULTTOPRIMARY; otherwise the result is null.
    if (!screen && flags == MONITOR_DEFAULTTOPRIMARY) screen = QGuiApplication::primaryScreen();
    return reinterpret_cast<HMONITOR>(screen);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    if (!monitor || !info) return 0;
    // Only a screen still connected is looked at.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (reinterpret_cast<HMONITOR>(screen) != monitor) continue;
        info->rcMonitor = Rect(screen->geometry());
        info->rcWork = Rect(screen->availableGeometry());
        // dwFlags is 1 for the primary screen and 0 for the others.
        info->dwFlags = screen == QGuiApplication::primaryScreen() ? 1 : 0;
        return 1;
    }
    return 0;
}

}  // namespace win
