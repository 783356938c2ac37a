#pragma once

// The Qt side of a platform window, for the window toolkit code (player and search
// windows) only: a window record is loaded into a WindowWidget, which turns the
// widget's events into messages of its handle's procedure chain.

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win/window.h"

class QTreeWidget;

namespace win {

namespace detail {
struct WindowState;
}

class WindowWidget : public QWidget {
public:
    // A top-level window with the default procedure; its handle exists at once.
    explicit WindowWidget(QWidget* parent = nullptr);
    ~WindowWidget() override;

    HWND Handle() const { return handle; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<detail::WindowState> state;
    HWND handle;
};

// A window record (window_record.h) as the build compiles it: sets the form up on the
// window's widget.
struct WindowRecord {
    void (*setUp)(QWidget* window);
};

// For a toolkit window made without a window record of ours (the search window):
// tells the window manager that its present size is fixed, and shows no maximise
// button, so it is neither resized nor maximised out of its layout.
void FixWindowSize(QWidget* window);

// The widget of a window handle, and the other way round; nullptr when there is none.
QWidget* WidgetFromHandle(HWND hwnd);
HWND HandleFromWidget(const QWidget* widget);

// The toolkit's widget of the popup menu being shown (menus.h); nullptr when none. For
// tools that picture it.
QWidget* TrackedMenuWidget();

// The list view control (controls.h) over a list of a toolkit record, made on first
// asking; the same handle each time, until the widget goes.
HWND ListViewFromWidget(QTreeWidget* widget);

// The control handle of any child widget, made on first asking, and the other way
// round; nullptr when there is none.
HWND ControlFromWidget(QWidget* widget);
QWidget* ControlWidget(HWND control);

// Text between the program (code page 936) and the toolkit (UTF-16).
QString ToolkitText(std::string_view ansi);
std::string AnsiText(const QString& text);

// The platform's virtual-key code of a Qt key; 0 for keys it has none for.
WPARAM VirtualKeyOfQtKey(int key);

// PostMessage's WM_KEYDOWN to a control: the key arrives as if pressed on it.
// User-interface thread only, unlike PostMessage to a window.
BOOL PostKeyToControl(HWND control, WPARAM key);

}  // namespace win
