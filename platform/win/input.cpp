/*
 * Keeps the keyboard focus, the mouse capture and the held modifier keys as state of the
 * user-interface thread, and turns them into WM_SETFOCUS, WM_KILLFOCUS, WM_MOUSELEAVE and
 * WM_MOUSEHOVER. The window layer feeds the detail functions (activation, modifier changes, a
 * window going away, mouse moves and leaves), and the public functions read and change the same
 * handles. Focus and capture are mirrored onto the Qt widgets, but GetFocus and GetCapture report
 * the handles kept here. Hover tracking is a pair of flags in each WindowState plus a single-shot
 * timer that mouse moves restart.
 */
#include "platform/win/input.h"

#include <QCursor>
#include <QWidget>

#include "platform/win/keyboard.h"
#include "platform/win/window_state.h"

namespace win {
namespace {

// Owned by the user-interface thread.
HWND focusWindow = nullptr;
HWND captureWindow = nullptr;

constexpr int defaultHoverMilliseconds = 400;

// Set only by NoteModifiers, so GetKeyState answers for the input being handled, not for the
// keyboard at the moment of the call.
Qt::KeyboardModifiers heldModifiers;

}  // namespace

namespace detail {

// An unknown handle is ignored, and a WS_EX_NOACTIVATE window is activated without taking the
// focus.
void OnWindowActivated(HWND hwnd) {
    WindowState* state = Find(hwnd);
    if (state && (state->exStyle & WS_EX_NOACTIVATE) == 0) SetFocus(hwnd);
}

// The focus is cleared only when this window holds it, so a late deactivation leaves a newer focus
// holder alone.
void OnWindowDeactivated(HWND hwnd) {
    if (focusWindow == hwnd) SetFocus(nullptr);
}

void NoteModifiers(Qt::KeyboardModifiers modifiers) { heldModifiers = modifiers; }

// Drops stale handles so that GetFocus and GetCapture stop returning this window; no WM_KILLFOCUS
// is sent.
void ForgetWindow(HWND hwnd) {
    if (focusWindow == hwnd) focusWindow = nullptr;
    if (captureWindow == hwnd) captureWindow = nullptr;
}

// The hover request is dropped even under capture; only the leave notice waits while this window
// holds the capture.
void OnMouseLeftWindow(WindowState& state) {
    if (state.hoverTimer) state.hoverTimer->stop();
    state.trackHover = false;
    // The window with the capture still owns the mouse; it has not left.
    if (!state.trackLeave || captureWindow == state.handle) return;
    state.trackLeave = false;
    SendMessage(state.handle, WM_MOUSELEAVE, 0, 0);
}

// Each move restarts the single-shot timer, so WM_MOUSEHOVER comes only after the cursor has
// rested for the whole interval.
void OnMouseMovedInWindow(WindowState& state) {
    if (state.trackHover && state.hoverTimer) state.hoverTimer->start();
}

}  // namespace detail

HWND GetFocus() { return focusWindow; }

std::int16_t GetKeyState(int virtualKey) {
    // 0x8000 as int16 is -32768, so a held key reads negative; keys other than the three modifiers
    // leave NoModifier and give 0.
    constexpr auto held = static_cast<std::int16_t>(0x8000);
    Qt::KeyboardModifier modifier = Qt::NoModifier;
    if (virtualKey == VK_SHIFT) modifier = Qt::ShiftModifier;
    if (virtualKey == VK_CONTROL) modifier = Qt::ControlModifier;
    if (virtualKey == VK_MENU) modifier = Qt::AltModifier;
    return modifier != Qt::NoModifier && (heldModifiers & modifier) ? held : 0;
}

HWND SetFocus(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    const HWND previous = focusWindow;
    if (previous == hwnd) return previous;
    // The focus moves before WM_KILLFOCUS is sent, so the old window's handler already sees the
    // new holder through GetFocus.
    focusWindow = hwnd;
    if (previous) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // If the WM_KILLFOCUS handler moved the focus again, hwnd no longer holds it and gets no
    // WM_SETFOCUS.
    if (hwnd && focusWindow == hwnd) {
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        if (detail::WindowState* state = detail::Find(hwnd); state && state->widget->isVisible()) {
            state->widget->activateWindow();
        }
    }
    return previous;
}

HWND SetCapture(HWND hwnd) {
    detail::WindowState* state = detail::Find(hwnd);
    if (!state) return nullptr;
    const HWND previous = captureWindow;
    if (previous && previous != hwnd) {
        if (detail::WindowState* old = detail::Find(previous)) old->widget->releaseMouse();
    }
    captureWindow = hwnd;
    // A hidden window takes the capture without a Qt grab.
    if (state->widget->isVisible()) state->widget->grabMouse();
    return previous;
}

BOOL ReleaseCapture() {
    if (!captureWindow) return 1;
    if (detail::WindowState* state = detail::Find(captureWindow)) state->widget->releaseMouse();
    captureWindow = nullptr;
    return 1;
}

HWND GetCapture() { return captureWindow; }

BOOL GetCursorPos(POINT* point) {
    if (!point) return 0;
    const QPoint position = QCursor::pos();
    *point = {position.x(), position.y()};
    return 1;
}

BOOL SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
    return 1;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
    if (!request) return 0;
    detail::WindowState* state = detail::Find(request->hwndTrack);
    if (!state) return 0;
    const bool cancel = (request->dwFlags & TME_CANCEL) != 0;
    if (request->dwFlags & TME_LEAVE) state->trackLeave = !cancel;
    if (request->dwFlags & TME_HOVER) {
        state->trackHover = !cancel;
        // The timer is made on the first hover request; its handler looks the window up by handle,
        // so a timeout after the window is gone does nothing.
        if (!state->hoverTimer) {
            state->hoverTimer = std::make_unique<QTimer>();
            state->hoverTimer->setSingleShot(true);
            const HWND hwnd = state->handle;
            QObject::connect(state->hoverTimer.get(), &QTimer::timeout, [hwnd] {
                detail::WindowState* target = detail::Find(hwnd);
                if (!target || !target->trackHover) return;
                // Cleared before sending, so a handler that calls TrackMouseEvent again arms a new
                // request.
                target->trackHover = false;
                POINT cursor;
                GetCursorPos(&cursor);
                // For example, the cursor at (500, 300) over a widget whose geometry starts at
                // (400, 250) gives lParam (100, 50).
                const QPoint local = QPoint(cursor.x, cursor.y) - target->widget->geometry().topLeft();
                SendMessage(hwnd, WM_MOUSEHOVER, 0, MAKELPARAM(local.x(), local.y()));
            });
        }
        const DWORD time = request->dwHoverTime == HOVER_DEFAULT ? defaultHoverMilliseconds
                                                                 : request->dwHoverTime;
        state->hoverTimer->setInterval(static_cast<int>(time));
        if (state->trackHover) state->hoverTimer->start();
        else state->hoverTimer->stop();
    }
    return 1;
}

}  // namespace win
