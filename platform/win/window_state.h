#pragma once

// What the platform keeps for each window, shared by the sources of this folder only.

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/win/window.h"
#include "platform/win/window_widget.h"

namespace win::detail {

struct WindowState {
    HWND handle = nullptr;
    WindowWidget* widget = nullptr;
    WNDPROC procedure;
    // A window loaded from a window record has a fixed border: a caption, the system
    // menu and a minimise box, and no sizing frame.
    LONG style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    LONG exStyle = 0;
    Qt::WindowFlags baseFlags;  // the widget's own flags, before styles changed them
    bool baseTranslucent = false;
    bool destroyed = false;  // WM_DESTROY sent; the handle is no longer a window

    // Mouse tracking requests (TrackMouseEvent).
    bool trackLeave = false;
    bool trackHover = false;
    std::unique_ptr<QTimer> hoverTimer;

    // Layered presentation.
    QImage layered;
    int layeredUpdates = 0;
    // Where no compositor shows the alpha: the shape the window was last cut to (the
    // pixels at least half opaque); null while the window is not cut.
    std::optional<QRegion> shape;

    // Maximised state and the rectangle to restore.
    bool zoomed = false;
    QRect normalRect;

    // The default handling's move or size with the mouse: 0 none, -1 move, 1..8 the
    // sizing edge (the platform's WMSZ_ numbering).
    int dragMode = 0;
    QPoint dragCursorStart;
    QRect dragRectStart;
};

// The state of a live window; nullptr for anything else. User-interface thread.
WindowState* Find(HWND hwnd);
// Calls `visit` for each live window.
void ForEachWindow(const std::function<void(WindowState&)>& visit);
// Registers a new window and gives it its handle.
HWND Register(WindowState* state);
// Marks the handle dead for IsWindow and PostMessage (from any thread).
void Unregister(HWND hwnd);

// Applies the style bits to the widget's window flags.
void ApplyStyles(WindowState& state);

// The outer rectangle of a window in screen pixels. A window the user cannot resize
// (no sizing frame, or layered, which the program alone sizes) declares its size to
// the window manager as fixed: its minimum and maximum are the size it is given here.
QRect OuterRect(const WindowState& state);
void SetOuterRect(WindowState& state, const QRect& rect);
bool HasFixedSize(const WindowState& state);

// Cuts a layered window to the opaque part of its presented pixels when nothing
// composites them, and uncuts it when something does. With `changed`, only those
// pixels of the presented image are new, and the rest of the cut stands; `halfOpaque`,
// when given, holds which of them are at least half opaque (gfx::pixels::ScaleRow's
// bits, a row of (width + 63) / 64 * 4 words for each row of `changed`).
void UpdateShape(WindowState& state, const QRect* changed = nullptr,
                 const std::uint16_t* halfOpaque = nullptr);
// A compositor started or stopped: every layered window's shape is decided again.
void OnCompositorChanged();

// Called for each mouse event of a window before it becomes a message: ends a drag of
// the default handling. True when the event was used up by it.
bool HandleDefaultDrag(WindowState& state, QEvent::Type type, const QPoint& cursor);

// Focus bookkeeping when Qt activates or deactivates a window.
void OnWindowActivated(HWND hwnd);
void OnWindowDeactivated(HWND hwnd);
// Capture bookkeeping when a window goes away.
void ForgetWindow(HWND hwnd);
// Mouse-leave and hover tracking.
void OnMouseLeftWindow(WindowState& state);
void OnMouseMovedInWindow(WindowState& state);
// The modifier keys held during the input event being turned into a message.
void NoteModifiers(Qt::KeyboardModifiers modifiers);
// Window timers end with their window.
void KillWindowTimers(HWND hwnd);

}  // namespace win::detail
