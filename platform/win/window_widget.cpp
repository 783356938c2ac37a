// Turning a widget's Qt events into the messages of its window's procedure chain.

#include "platform/win/window_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include "platform/text/code_page.h"
#include "platform/win/input.h"
#include "platform/win/keyboard.h"
#include "platform/win/window_state.h"

namespace win {
namespace {

using detail::WindowState;

// Builds the button-and-modifier word of a mouse message from Qt's state: only the three main
// buttons, Shift and Control have bits, so extra buttons and Alt are left out.
WPARAM KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM state = 0;
    if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
    if (buttons & Qt::RightButton) state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
    return state;
}

}  // namespace

// The program's code-page text goes through UTF-16 to reach Qt's string, and AnsiText below runs
// the other way.
QString ToolkitText(std::string_view ansi) {
    return QString::fromStdU16String(text::AnsiToWide(ansi));
}

std::string AnsiText(const QString& text) {
    return text::WideToAnsi(text.toStdU16String());
}

// Ranges map by offset, so Qt::Key_C gives 'A' + 2, which is 'C'; Key_F1..Key_F24 give a
// contiguous run of codes starting at 0x70.
WPARAM VirtualKeyOfQtKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WPARAM>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<WPARAM>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<WPARAM>(0x70 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Backspace: return 0x08;
        case Qt::Key_Tab: return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 0x0D;
        case Qt::Key_Shift: return 0x10;
        case Qt::Key_Control: return 0x11;
        case Qt::Key_Alt: return 0x12;
        case Qt::Key_Pause: return 0x13;
        case Qt::Key_CapsLock: return 0x14;
        case Qt::Key_Escape: return 0x1B;
        case Qt::Key_Space: return 0x20;
        case Qt::Key_PageUp: return 0x21;
        case Qt::Key_PageDown: return 0x22;
        case Qt::Key_End: return 0x23;
        case Qt::Key_Home: return 0x24;
        case Qt::Key_Left: return 0x25;
        case Qt::Key_Up: return 0x26;
        case Qt::Key_Right: return 0x27;
        case Qt::Key_Down: return 0x28;
        case Qt::Key_Insert: return 0x2D;
        case Qt::Key_Delete: return 0x2E;
        case Qt::Key_Comma: return 0xBC;
        case Qt::Key_Minus: return 0xBD;
        case Qt::Key_Period: return 0xBE;
        case Qt::Key_Slash: return 0xBF;
        case Qt::Key_Semicolon: return 0xBA;
        case Qt::Key_Equal: return 0xBB;
        case Qt::Key_BracketLeft: return VK_OEM_4;
        case Qt::Key_BracketRight: return VK_OEM_6;
        default: return 0;
    }
}

namespace {

// Bits 16..23 the scan code, 30 the previous key state, 31 the transition state; a
// repeat count of 1.
LPARAM KeyData(const QKeyEvent* event, bool released) {
    // Starts from a repeat count of 1 in the low word.
    std::uint32_t data = 1;
    // Only the low eight bits of the native scan code fit the field.
    data |= (event->nativeScanCode() & 0xFF) << 16;
    // An auto-repeated press reports the key as already down, and so does a release.
    if (released || event->isAutoRepeat()) data |= 1u << 30;
    if (released) data |= 1u << 31;
    // Going through a signed 32-bit value makes bit 31 sign-extend into a wider LPARAM, as the
    // platform's own key data does.
    return static_cast<LPARAM>(static_cast<std::int32_t>(data));
}

// Turns one Qt mouse event into the messages a window would get: hit test, focus, cursor, then the
// client or non-client mouse message. Each SendMessage can run a procedure that destroys the
// window, so the handle is looked up again before `state` is used further.
void DeliverMouse(WindowState& state, QMouseEvent* event) {
    const HWND hwnd = state.handle;
    const QPoint cursor = event->globalPosition().toPoint();
    const QEvent::Type type = event->type();
    detail::NoteModifiers(event->modifiers());
    // A drag of the default handling swallows the event, and no message is sent for it.
    if (detail::HandleDefaultDrag(state, type, cursor)) return;

    // Which part of the window is under the cursor decides between client and
    // non-client messages; a window with the capture gets client messages.
    const LPARAM screenPoint = MAKELPARAM(cursor.x(), cursor.y());
    LRESULT hit = HTCLIENT;
    // The procedure decides the hit area, unless this window holds the capture, which forces
    // client messages.
    if (GetCapture() != hwnd) hit = SendMessage(hwnd, WM_NCHITTEST, 0, screenPoint);
    // The hit-test procedure may have destroyed the window.
    if (!detail::Find(hwnd)) return;

    // Any button that is neither left nor right is treated as the middle one.
    const bool leftButton = event->button() == Qt::LeftButton;
    const bool rightButton = event->button() == Qt::RightButton;
    UINT message = 0;
    switch (type) {
        case QEvent::MouseButtonPress:
            message = leftButton ? WM_LBUTTONDOWN : rightButton ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
            break;
        case QEvent::MouseButtonRelease:
            message = leftButton ? WM_LBUTTONUP : rightButton ? WM_RBUTTONUP : WM_MBUTTONUP;
            break;
        case QEvent::MouseButtonDblClick:
            message = leftButton ? WM_LBUTTONDBLCLK : rightButton ? WM_RBUTTONDBLCLK : WM_MBUTTONDOWN;
            break;
        default:
            message = WM_MOUSEMOVE;
            break;
    }

    // Double clicks take focus just as presses do.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // A press on a window without the focus gives it the focus first.
        if (GetFocus() != hwnd && (state.exStyle & WS_EX_NOACTIVATE) == 0) {
            state.widget->activateWindow();
            SetFocus(hwnd);
            if (!detail::Find(hwnd)) return;
        }
    }
    // The cursor is set only on moves and presses, with the hit code in the low word and the mouse
    // message in the high word.
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
        SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                    MAKELPARAM(static_cast<int>(hit), static_cast<int>(message)));
        if (!detail::Find(hwnd)) return;
    }
    if (type == QEvent::MouseMove) detail::OnMouseMovedInWindow(state);

    // Client coordinates are relative to the widget's geometry: a cursor at (150,120) over a
    // window at (100,100) gives (50,20).
    if (hit == HTCLIENT) {
        const QPoint local = cursor - state.widget->geometry().topLeft();
        SendMessage(hwnd, message, KeyState(event->buttons(), event->modifiers()),
                    MAKELPARAM(local.x(), local.y()));
    } else {
        // WM_NCxxx = WM_xxx - (WM_MOUSEMOVE - WM_NCMOUSEMOVE).
        const UINT ncMessage = message - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        SendMessage(hwnd, ncMessage, static_cast<WPARAM>(hit), screenPoint);
    }
}

// Sends WM_KEYDOWN or WM_KEYUP for keys with a virtual-key code, then WM_CHAR for a press's text.
// A key with no code can still produce characters.
void DeliverKey(WindowState& state, QKeyEvent* event) {
    const HWND hwnd = state.handle;
    const bool released = event->type() == QEvent::KeyRelease;
    const WPARAM key = VirtualKeyOfQtKey(event->key());
    detail::NoteModifiers(event->modifiers());
    if (key != 0) SendMessage(hwnd, released ? WM_KEYUP : WM_KEYDOWN, key, KeyData(event, released));
    // Releases and presses without text send no characters, and neither does a window the key
    // message has destroyed.
    if (released || event->text().isEmpty() || !detail::Find(hwnd)) return;
    // The characters of the key, as an ANSI window gets them: a double-byte character
    // arrives as its lead byte, then its trail byte.
    const std::string bytes = AnsiText(event->text());
    // Each byte checks again, since a WM_CHAR handler may destroy the window midway.
    for (unsigned char byte : bytes) {
        if (!detail::Find(hwnd)) return;
        SendMessage(hwnd, WM_CHAR, byte, KeyData(event, false));
    }
}

}  // namespace

WindowWidget::WindowWidget(QWidget* parent)
    : QWidget(parent, Qt::Window), state(std::make_unique<WindowState>()) {
    // The state points back at this widget and starts with the default procedure, before Register
    // hands out the handle, so the handle is valid as soon as construction ends.
    state->widget = this;
    state->procedure = DefWindowProc;
    state->baseFlags = windowFlags();
    handle = detail::Register(state.get());
    // With mouse tracking on, moves without a button held arrive and become WM_MOUSEMOVE.
    setMouseTracking(true);
    // Strong focus lets the widget receive the key events that DeliverKey turns into messages.
    setFocusPolicy(Qt::StrongFocus);
}

WindowWidget::~WindowWidget() {
    // If DestroyWindow already sent the destroying messages and ended the handle, nothing is left
    // to do.
    if (state->destroyed) return;
    // Deleted directly rather than through DestroyWindow: the procedures still hear of
    // it while the handle is a window.
    SendMessage(handle, WM_DESTROY, 0, 0);
    SendMessage(handle, WM_NCDESTROY, 0, 0);
    state->destroyed = true;
    detail::Unregister(handle);
    detail::ForgetWindow(handle);
    detail::KillWindowTimers(handle);
}

bool WindowWidget::event(QEvent* event) {
    // Once destroyed, events take Qt's ordinary path with no messages, and a close is refused.
    if (state->destroyed) {
        // Destroyed: nothing reaches the procedures any more.
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QWidget::event(event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Mouse events are used up here, so QWidget never handles them itself.
            DeliverMouse(*state, static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint cursor = wheel->globalPosition().toPoint();
            // The high word carries the wheel delta and the low word the key state. The position
            // stays in screen coordinates, unlike the client mouse messages.
            SendMessage(handle, WM_MOUSEWHEEL,
                        MAKEWPARAM(static_cast<int>(KeyState(wheel->buttons(), wheel->modifiers())),
                                   wheel->angleDelta().y()),
                        MAKELPARAM(cursor.x(), cursor.y()));
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            DeliverKey(*state, static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::WindowActivate:
            detail::OnWindowActivated(handle);
            break;
        case QEvent::WindowDeactivate:
            detail::OnWindowDeactivated(handle);
            break;
        case QEvent::Leave:
            detail::OnMouseLeftWindow(*state);
            break;
        case QEvent::Move: {
            const QPoint client = geometry().topLeft();
            // WM_MOVE reports the client area's top-left in screen coordinates.
            SendMessage(handle, WM_MOVE, 0, MAKELPARAM(client.x(), client.y()));
            break;
        }
        case QEvent::Resize:
            // A resize while minimised sends nothing, because the minimise is reported by the
            // state change below.
            if (!isMinimized()) {
                SendMessage(handle, WM_SIZE, state->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED,
                            MAKELPARAM(width(), height()));
            }
            break;
        case QEvent::WindowStateChange: {
            auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
            // Only a change into or out of minimised sends WM_SIZE, and leaving it reports
            // maximised or restored from `zoomed`.
            if (isMinimized() && !wasMinimized) {
                SendMessage(handle, WM_SIZE, SIZE_MINIMIZED, 0);
            } else if (!isMinimized() && wasMinimized) {
                SendMessage(handle, WM_SIZE, state->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED,
                            MAKELPARAM(width(), height()));
            }
            break;
        }
        case QEvent::Show:
            SendMessage(handle, WM_SHOWWINDOW, 1, 0);
            break;
        case QEvent::Hide:
            SendMessage(handle, WM_SHOWWINDOW, 0, 0);
            break;
        case QEvent::Close:
            // Closing is the procedure's decision; the default one destroys the window.
            event->ignore();
            SendMessage(handle, WM_CLOSE, 0, 0);
            return true;
        default:
            break;
    }
    return QWidget::event(event);
}

void WindowWidget::paintEvent(QPaintEvent* event) {
    // Windows that are not layered, and destroyed ones, paint the ordinary way.
    if (state->destroyed || (state->exStyle & WS_EX_LAYERED) == 0) {
        QWidget::paintEvent(event);
        return;
    }
    // A layered window shows exactly its presented pixels, nothing where there are none.
    QPainter painter(this);
    // Source composition replaces the pixels rather than blending, so the transparent fill clears
    // the earlier content and the image's alpha is kept as it is.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (!state->layered.isNull()) painter.drawImage(0, 0, state->layered);
}

void FixWindowSize(QWidget* window) {
    // Fixing the size to the present one makes the minimum and maximum equal.
    window->setFixedSize(window->size());
    // The flag set leaves out the maximise button. Qt hides a visible widget whose flags change,
    // so a shown window needs showing again.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint);
}

QWidget* WidgetFromHandle(HWND hwnd) {
    // Dead or unknown handles give nullptr.
    WindowState* state = detail::Find(hwnd);
    return state ? state->widget : nullptr;
}

HWND HandleFromWidget(const QWidget* widget) {
    // Only a WindowWidget has a handle, and any other widget gives nullptr.
    auto* window = dynamic_cast<const WindowWidget*>(widget);
    return window ? window->Handle() : nullptr;
}

}  // namespace win
