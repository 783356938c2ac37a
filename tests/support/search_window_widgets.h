#pragma once

// The toolkit's widgets behind the search window and its controls, for tests that
// drive or look at them as a listener would. Narrow text is code page 936.

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>
#include <string>
#include <string_view>

#include "catalogue/search_window.h"
#include "platform/text/code_page.h"
#include "platform/win/window_widget.h"

inline QWidget* WidgetOf(const SearchWindow& window) {
    return win::WidgetFromHandle(window.Handle());
}
inline QTreeWidget* List(win::HWND control) {
    return qobject_cast<QTreeWidget*>(win::ControlWidget(control));
}
inline QLineEdit* Edit(win::HWND control) {
    return qobject_cast<QLineEdit*>(win::ControlWidget(control));
}
inline QPushButton* Button(win::HWND control) {
    return qobject_cast<QPushButton*>(win::ControlWidget(control));
}

inline QString ToQString(std::string_view ansi) {
    return QString::fromStdU16String(text::AnsiToWide(ansi));
}
inline std::string FromQString(const QString& text) {
    return text::WideToAnsi(text.toStdU16String());
}
