#pragma once

// A key pressed and released on a window as the window system delivers it. On Linux
// that is a Qt key event to the window's widget, so the toolkit's key translation is in
// the path; on Windows the modifiers go into the thread's keyboard state (where
// GetKeyState reads them) and the key messages to the window's procedure, with the
// repeat bit a held key sets.

#include "platform/win/keyboard.h"
#include "platform/win/window.h"

#ifndef _WIN32
#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/win/window_widget.h"
#endif

namespace keys {

#ifndef _WIN32
// The Qt key of a virtual-key code the tests use.
inline int QtKey(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return Qt::Key_A + (virtualKey - 'A');
    switch (virtualKey) {
        case win::VK_SPACE: return Qt::Key_Space;
        case win::VK_LEFT: return Qt::Key_Left;
        case win::VK_RIGHT: return Qt::Key_Right;
        case win::VK_UP: return Qt::Key_Up;
        case win::VK_DOWN: return Qt::Key_Down;
        case win::VK_PRIOR: return Qt::Key_PageUp;
        case win::VK_NEXT: return Qt::Key_PageDown;
        case win::VK_OEM_4: return Qt::Key_BracketLeft;
        case win::VK_OEM_6: return Qt::Key_BracketRight;
        case win::VK_ESCAPE: return Qt::Key_Escape;
        case win::VK_F3: return Qt::Key_F3;
        case win::VK_RETURN: return Qt::Key_Return;
        default: return Qt::Key_unknown;
    }
}
#endif

#ifdef _WIN32
// In keys_windows.cpp: the Win32 headers' constant macros stay out of the tests.
void Press(win::HWND window, int virtualKey, bool shift = false, bool control = false,
           bool repeat = false);
#else
inline void Press(win::HWND window, int virtualKey, bool shift = false, bool control = false,
                  bool repeat = false) {
    Qt::KeyboardModifiers modifiers;
    if (shift) modifiers |= Qt::ShiftModifier;
    if (control) modifiers |= Qt::ControlModifier;
    QWidget* widget = win::WidgetFromHandle(window);
    QKeyEvent press(QEvent::KeyPress, QtKey(virtualKey), modifiers, QString(), repeat);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, QtKey(virtualKey), modifiers, QString(), repeat);
    QCoreApplication::sendEvent(widget, &release);
}
#endif

}  // namespace keys
