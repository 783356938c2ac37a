/*
 * Backs each window handle with a WindowState held in a mutex-guarded registry and a Qt widget,
 * and turns the platform calls into operations on that widget. Every public call starts with Find
 * and returns 0, empty or false for a handle no longer registered, so calls on a destroyed handle
 * do nothing. ApplyStyles translates style bits into Qt window flags and attributes. All placement
 * goes through the outer rectangle, from which SetOuterRect subtracts the frame to get the client
 * size. DefWindowProc turns caption and border presses into system commands, and those into a
 * drag, maximise or restore.
 */
#include "platform/win/window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/win/cursors.h"
#include "platform/win/input.h"
#include "platform/win/window_state.h"
#include "platform/win/window_widget.h"

namespace win {
namespace detail {
namespace {

// The live windows. Written on the user-interface thread; read from any thread by
// IsWindow and PostMessage.
std::mutex registryLock;
// Unregister only drops the entry; the state is not freed through this map.
std::unordered_map<HWND, WindowState*> registry;
// Register steps this by 2, so the first handle is 2 and no handle is ever null.
std::uintptr_t lastHandle = 0;

}  // namespace

WindowState* Find(HWND hwnd) {
    std::lock_guard guard(registryLock);
    auto it = registry.find(hwnd);
    return it == registry.end() ? nullptr : it->second;
}

HWND Register(WindowState* state) {
    std::lock_guard guard(registryLock);
    // Handles are small even numbers that are never handed out twice.
    lastHandle += 2;
    state->handle = reinterpret_cast<HWND>(lastHandle);
    registry[state->handle] = state;
    return state->handle;
}

void ForEachWindow(const std::function<void(WindowState&)>& visit) {
    std::vector<HWND> handles;
    {
        std::lock_guard guard(registryLock);
        // The handles are copied and the lock released before any visit, because a visit that
        // calls Find or DestroyWindow would take this non-recursive mutex again.
        for (const auto& [handle, state] : registry) handles.push_back(handle);
    }
    // Looked up again one by one: a visit may destroy a window.
    for (HWND handle : handles) {
        if (WindowState* state = Find(handle)) visit(*state);
    }
}

void Unregister(HWND hwnd) {
    std::lock_guard guard(registryLock);
    registry.erase(hwnd);
}

bool HasFixedSize(const WindowState& state) {
    // Example: WS_OVERLAPPEDWINDOW includes WS_THICKFRAME and stays resizable; a plain WS_POPUP
    // lacks it and gets a fixed size, as does any layered window.
    return (state.exStyle & WS_EX_LAYERED) != 0 || (state.style & WS_THICKFRAME) == 0;
}

// The window manager learns the size through the minimum and maximum size hints:
// equal, they leave it nothing to resize or maximise.
void DeclareSize(WindowState& state, const QSize& client) {
    QWidget* widget = state.widget;
    if (HasFixedSize(state)) {
        widget->setFixedSize(client);
    } else {
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget->resize(client);
    }
}

void ApplyStyles(WindowState& state) {
    QWidget* widget = state.widget;
    // The flags are rebuilt from baseFlags each time, so a style bit that is cleared also clears
    // its flag.
    Qt::WindowFlags flags = state.baseFlags | Qt::Window;
    const bool layered = (state.exStyle & WS_EX_LAYERED) != 0;
    if (layered || (state.style & WS_CAPTION) == 0) flags |= Qt::FramelessWindowHint;
    else flags &= ~Qt::FramelessWindowHint;
    flags.setFlag(Qt::WindowTransparentForInput, (state.exStyle & WS_EX_TRANSPARENT) != 0);
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, (state.exStyle & WS_EX_NOACTIVATE) != 0);
    flags.setFlag(Qt::WindowStaysOnTopHint, (state.exStyle & WS_EX_TOPMOST) != 0);
    // A tool window is switched to the Qt::Tool window type, unless WS_EX_APPWINDOW is also set.
    if ((state.exStyle & WS_EX_TOOLWINDOW) != 0 && (state.exStyle & WS_EX_APPWINDOW) == 0) {
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
    }
    const bool translucent = layered || state.baseTranslucent;
    const bool noActivate = (state.exStyle & WS_EX_NOACTIVATE) != 0;
    // A style change can make the size fixed or free.
    DeclareSize(state, widget->size());
    // When nothing differs, returning here avoids re-creating the native window.
    if (flags == widget->windowFlags() &&
        widget->testAttribute(Qt::WA_TranslucentBackground) == translucent &&
        widget->testAttribute(Qt::WA_ShowWithoutActivating) == noActivate) {
        return;
    }
    // Changing the flags re-creates the native window, which hides it.
    const bool wasVisible = widget->isVisible();
    // The geometry is saved before setWindowFlags and set again after, so the window comes back at
    // the same place and size.
    const QRect rect = widget->geometry();
    widget->setAttribute(Qt::WA_TranslucentBackground, translucent);
    widget->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    widget->setWindowFlags(flags);
    widget->setGeometry(rect);
    if (wasVisible) widget->show();
}

QRect OuterRect(const WindowState& state) { return state.widget->frameGeometry(); }

void SetOuterRect(WindowState& state, const QRect& rect) {
    QWidget* widget = state.widget;
    // Example: a frame of 810x630 around a client of 800x600 gives extras of 10 and 30; an outer
    // rectangle of 1000x700 then gets a client of 990x670.
    const QRect frame = widget->frameGeometry();
    const QRect client = widget->geometry();
    const int extraWidth = frame.width() - client.width();
    const int extraHeight = frame.height() - client.height();
    widget->move(rect.topLeft());
    // The client stays at least 1x1 even when the rectangle is smaller than the frame.
    DeclareSize(state, QSize(std::max(1, rect.width() - extraWidth),
                             std::max(1, rect.height() - extraHeight)));
}

bool HandleDefaultDrag(WindowState& state, QEvent::Type type, const QPoint& cursor) {
    // A dragMode of 0 means no default drag is running, and the event is left to normal handling.
    if (state.dragMode == 0) return false;
    if (type == QEvent::MouseButtonRelease) {
        state.dragMode = 0;
        if (GetCapture() == state.handle) ReleaseCapture();
        return true;
    }
    // While a drag runs, every event other than a move or release is consumed, so the procedure
    // never sees it.
    if (type != QEvent::MouseMove) return true;
    // Each move is measured from where the drag began and applied to the starting rectangle, so
    // small errors do not add up over many moves.
    const QPoint delta = cursor - state.dragCursorStart;
    QRect rect = state.dragRectStart;
    switch (state.dragMode) {
        // Mode -1 moves; 1 to 8 are the edges in the order of SC_SIZE + edge: left, right, top,
        // top-left, top-right, bottom, bottom-left, bottom-right.
        case -1: rect.translate(delta); break;
        case 1: rect.setLeft(rect.left() + delta.x()); break;
        case 2: rect.setRight(rect.right() + delta.x()); break;
        case 3: rect.setTop(rect.top() + delta.y()); break;
        case 4: rect.setTopLeft(rect.topLeft() + delta); break;
        case 5: rect.setTopRight(rect.topRight() + delta); break;
        case 6: rect.setBottom(rect.bottom() + delta.y()); break;
        case 7: rect.setBottomLeft(rect.bottomLeft() + delta); break;
        case 8: rect.setBottomRight(rect.bottomRight() + delta); break;
        default: break;
    }
    // A drag that would turn the rectangle inside out, such as the left edge past the right, is
    // ignored until the cursor comes back.
    if (rect.width() >= 1 && rect.height() >= 1) SetOuterRect(state, rect);
    return true;
}

}  // namespace detail

using detail::Find;
using detail::WindowState;

namespace {

// The default drag starts where the cursor is now; the window follows it until the
// button is released. The window system's own move or resize is used when it has one.
void StartDefaultDrag(WindowState& state, int mode) {
    QWindow* native = state.widget->windowHandle();
    if (native) {
        const bool started =
            mode == -1 ? native->startSystemMove() : [&] {
                // Indexed by mode; entry 0 is never used because resize modes start at 1.
                static const Qt::Edges edges[] = {
                    {}, Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::TopEdge | Qt::LeftEdge,
                    Qt::TopEdge | Qt::RightEdge, Qt::BottomEdge, Qt::BottomEdge | Qt::LeftEdge,
                    Qt::BottomEdge | Qt::RightEdge};
                return native->startSystemResize(edges[mode]);
            }();
        if (started) return;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    state.dragMode = mode;
    state.dragCursorStart = QPoint(cursor.x, cursor.y);
    state.dragRectStart = detail::OuterRect(state);
    SetCapture(state.handle);
}

void ShowMaximized(WindowState& state) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, a 1024x768 area at the origin is assumed.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    MINMAXINFO info;
    info.ptMaxSize = {available.width(), available.height()};
    info.ptMaxPosition = {available.x(), available.y()};
    info.ptMaxTrackSize = info.ptMaxSize;
    // The procedure may move or shrink the maximised area by editing info during WM_GETMINMAXINFO;
    // ptMinTrackSize stays at 0,0.
    SendMessage(state.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // Saved only on the first maximise, so maximising twice still keeps the rectangle from before
    // the first.
    if (!state.zoomed) state.normalRect = detail::OuterRect(state);
    state.zoomed = true;
    if (state.widget->isMinimized()) state.widget->showNormal();
    const QRect target(info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxSize.x, info.ptMaxSize.y);
    const bool sameSize = detail::OuterRect(state).size() == target.size();
    detail::SetOuterRect(state, target);
    state.widget->show();
    // Maximising always reports its size, even when the size did not change.
    if (sameSize) {
        SendMessage(state.handle, WM_SIZE, SIZE_MAXIMIZED,
                    MAKELPARAM(state.widget->width(), state.widget->height()));
    }
}

void Restore(WindowState& state) {
    // Restoring a minimised window only un-minimises it: zoomed stays set, so a window minimised
    // while maximised comes back maximised.
    if (state.widget->isMinimized()) {
        state.widget->showNormal();
        return;
    }
    if (state.zoomed) {
        state.zoomed = false;
        detail::SetOuterRect(state, state.normalRect);
    }
    state.widget->show();
}

}  // namespace

HWND CreateWindowEx(DWORD exStyle, const std::string& caption, DWORD style, int x, int y,
                    int width, int height, WNDPROC procedure) {
    if (!QCoreApplication::instance()) return nullptr;
    auto* widget = new WindowWidget;
    // The state is used without a null check, so the new widget must already be registered under
    // its handle.
    WindowState* state = Find(widget->Handle());
    if (procedure) state->procedure = std::move(procedure);
    state->style = static_cast<LONG>(style);
    state->exStyle = static_cast<LONG>(exStyle);
    state->baseFlags = Qt::Window;
    // Styles are applied before the rectangle because they decide the frame and whether the size
    // is fixed, which SetOuterRect relies on.
    detail::ApplyStyles(*state);
    widget->setWindowTitle(ToolkitText(caption));
    detail::SetOuterRect(*state, QRect(x, y, std::max(1, width), std::max(1, height)));
    // WM_CREATE goes out after the geometry is set and before any show.
    SendMessage(state->handle, WM_CREATE, 0, 0);
    if (style & WS_VISIBLE) widget->show();
    return state->handle;
}

BOOL DestroyWindow(HWND hwnd) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    WindowWidget* widget = state->widget;
    // The messages go out while the handle is still a window; then it stops being one
    // at once, and the widget follows once control is back in the event loop.
    state->widget->hide();
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    state->destroyed = true;
    detail::Unregister(hwnd);
    detail::ForgetWindow(hwnd);
    // The window's timers are removed now, so none of them fires for a handle that is no longer a
    // window.
    detail::KillWindowTimers(hwnd);
    widget->deleteLater();
    return 1;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr ? 1 : 0; }

WNDPROC GetWindowProc(HWND hwnd) {
    WindowState* state = Find(hwnd);
    return state ? state->procedure : WNDPROC{};
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC procedure) {
    WindowState* state = Find(hwnd);
    if (!state) return {};
    WNDPROC previous = std::move(state->procedure);
    // An empty procedure installs DefWindowProc, so a window always has a procedure to call.
    state->procedure = procedure ? std::move(procedure) : WNDPROC(DefWindowProc);
    return previous;
}

LRESULT CallWindowProc(const WNDPROC& procedure, HWND hwnd, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    // An empty procedure, such as GetWindowProc returns for a handle that is not a window, falls
    // back to the default handling.
    if (!procedure) return DefWindowProc(hwnd, message, wParam, lParam);
    return procedure(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_NCLBUTTONDOWN:
            // The press is routed through SendMessage instead of being acted on here, so the
            // window's procedure can handle or refuse the command. Example: HTBOTTOMRIGHT (17)
            // becomes SC_SIZE + 8, which WM_SYSCOMMAND turns into drag mode 8.
            if (static_cast<LRESULT>(wParam) == HTCAPTION) {
                SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE, lParam);
            } else if (static_cast<LRESULT>(wParam) >= HTLEFT &&
                       static_cast<LRESULT>(wParam) <= HTBOTTOMRIGHT) {
                // The sizing borders become the sizing command for their edge.
                SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
            }
            return 0;
        case WM_SYSCOMMAND: {
            // The low four bits carry the SC_SIZE edge, so they are masked off to get the command;
            // an SC_SIZE with edge 0 or above 8 does nothing.
            const WPARAM command = wParam & 0xFFF0;
            if (command == SC_MOVE) StartDefaultDrag(*state, -1);
            else if (command == SC_SIZE && (wParam & 0xF) >= 1 && (wParam & 0xF) <= 8)
                StartDefaultDrag(*state, static_cast<int>(wParam & 0xF));
            else if (command == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
            else if (command == SC_MAXIMIZE) ShowWindow(hwnd, SW_MAXIMIZE);
            else if (command == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
            else if (command == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        case WM_SETCURSOR:
            // The low word of lParam holds the hit-test code; the class cursor is set only over
            // the client area.
            if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) ShowClassCursor(hwnd);
            return 0;
        default:
            return 0;
    }
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    // A copy: the procedure may replace itself while it runs.
    WNDPROC procedure = state->procedure;
    return CallWindowProc(procedure, hwnd, message, wParam, lParam);
}

LONG GetWindowLong(HWND hwnd, int index) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    if (index == GWL_STYLE) {
        // WS_VISIBLE comes from the widget, not the stored style, so a show or hide done through
        // Qt shows up here too.
        return (state->style & ~WS_VISIBLE) | (state->widget->isVisible() ? WS_VISIBLE : 0);
    }
    if (index == GWL_EXSTYLE) return state->exStyle;
    return 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    LONG previous = 0;
    if (index == GWL_STYLE) {
        previous = state->style;
        state->style = value;
    } else if (index == GWL_EXSTYLE) {
        previous = state->exStyle;
        const bool wasLayered = (state->exStyle & WS_EX_LAYERED) != 0;
        state->exStyle = value;
        // A window that stops being layered paints itself again; one that becomes
        // layered shows nothing until its first UpdateLayeredWindow.
        if (wasLayered != ((value & WS_EX_LAYERED) != 0)) {
            state->layered = QImage();
            detail::UpdateShape(*state);
            state->widget->update();
        }
    } else {
        // Any other index changes nothing and skips ApplyStyles.
        return 0;
    }
    // Re-applied for either index, since both style words feed the window flags and the size rule.
    detail::ApplyStyles(*state);
    return previous;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    WindowState* state = Find(hwnd);
    if (!state || !rect) return 0;
    const QRect outer = detail::OuterRect(*state);
    *rect = {outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()};
    return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    WindowState* state = Find(hwnd);
    if (!state || !rect) return 0;
    *rect = {0, 0, state->widget->width(), state->widget->height()};
    return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    detail::SetOuterRect(*state, QRect(x, y, std::max(1, width), std::max(1, height)));
    if (repaint) state->widget->update();
    return 1;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    // Only HWND_TOPMOST and HWND_NOTOPMOST have an effect, by setting or clearing WS_EX_TOPMOST;
    // any other insertAfter leaves the stacking as it is.
    if ((flags & SWP_NOZORDER) == 0 && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        const LONG exStyle = insertAfter == HWND_TOPMOST ? (state->exStyle | WS_EX_TOPMOST)
                                                         : (state->exStyle & ~WS_EX_TOPMOST);
        state->exStyle = exStyle;
        detail::ApplyStyles(*state);
    }
    QRect rect = detail::OuterRect(*state);
    if ((flags & SWP_NOMOVE) == 0) rect.moveTo(x, y);
    if ((flags & SWP_NOSIZE) == 0) rect.setSize(QSize(std::max(1, width), std::max(1, height)));
    // With both SWP_NOMOVE and SWP_NOSIZE set, the geometry is not touched at all.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        detail::SetOuterRect(*state, rect);
    }
    if (flags & SWP_FRAMECHANGED) {
        detail::ApplyStyles(*state);
        state->widget->update();
    }
    // Show comes before hide, so with both flags the window ends hidden.
    if (flags & SWP_SHOWWINDOW) state->widget->show();
    if (flags & SWP_HIDEWINDOW) state->widget->hide();
    return 1;
}

BOOL ShowWindow(HWND hwnd, int command) {
    WindowState* state = Find(hwnd);
    // A control of a dialog shows or hides within it, as a child window does.
    if (!state) {
        QWidget* control = ControlWidget(hwnd);
        if (!control) return 0;
        const BOOL wasVisible = control->isVisible() ? 1 : 0;
        // Every command other than SW_HIDE shows the control; the result, here and below, is the
        // visibility before the call.
        control->setVisible(command != SW_HIDE);
        return wasVisible;
    }
    QWidget* widget = state->widget;
    const BOOL wasVisible = widget->isVisible() ? 1 : 0;
    switch (command) {
        case SW_HIDE: widget->hide(); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: widget->showMinimized(); break;
        case SW_SHOWMAXIMIZED: ShowMaximized(*state); break;
        case SW_SHOWNORMAL:
        case SW_RESTORE: Restore(*state); break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA: {
            // The attribute is set only for this show and then put back, so a later plain show
            // activates as before.
            const bool before = widget->testAttribute(Qt::WA_ShowWithoutActivating);
            widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
            widget->show();
            widget->setAttribute(Qt::WA_ShowWithoutActivating, before);
            break;
        }
        // SW_SHOW and any unknown command just show the window in its current state.
        default: widget->show(); break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    WindowState* state = Find(hwnd);
    if (!state) {
        const QWidget* control = ControlWidget(hwnd);
        return control && control->isVisible() ? 1 : 0;
    }
    return state->widget->isVisible() ? 1 : 0;
}

BOOL IsIconic(HWND hwnd) {
    WindowState* state = Find(hwnd);
    return state && state->widget->isMinimized() ? 1 : 0;
}

BOOL IsZoomed(HWND hwnd) {
    WindowState* state = Find(hwnd);
    // A window that is minimised while maximised does not count as zoomed.
    return state && state->zoomed && !state->widget->isMinimized() ? 1 : 0;
}

BOOL SetForegroundWindow(HWND hwnd) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    state->widget->raise();
    state->widget->activateWindow();
    return 1;
}

BOOL SetWindowText(HWND hwnd, const std::string& text) {
    WindowState* state = Find(hwnd);
    if (!state) return 0;
    state->widget->setWindowTitle(ToolkitText(text));
    return 1;
}

std::string GetWindowText(HWND hwnd) {
    WindowState* state = Find(hwnd);
    if (!state) return {};
    return AnsiText(state->widget->windowTitle());
}

}  // namespace win
