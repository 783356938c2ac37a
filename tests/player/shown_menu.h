#pragma once

// Where the window system put the popup menu being shown, in screen pixels; none when
// no menu shows. Linux: the toolkit's menu widget; Windows: the system's menu window.

#include <optional>

#include "platform/win/window.h"

#ifndef _WIN32
#include <QWidget>

#include "platform/win/window_widget.h"
#endif

namespace shown_menu {

#ifdef _WIN32
// In shown_menu_windows.cpp: the Win32 headers' constant macros stay out of the tests.
std::optional<win::POINT> Place();
#else
inline std::optional<win::POINT> Place() {
    const QWidget* widget = win::TrackedMenuWidget();
    if (!widget) return std::nullopt;
    return win::POINT{widget->pos().x(), widget->pos().y()};
}
#endif

}  // namespace shown_menu
