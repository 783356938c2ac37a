#pragma once

// The Qt side of a platform window, for the window toolkit code (player and search
// windows) only: a window record is loaded into a WindowWidget, which turns the
// widget's events into messages of its handle's procedure chain.

#include <QWidget>
#include <memory>

#include "platform/win/window.h"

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

// The widget of a window handle, and the other way round; nullptr when there is none.
QWidget* WidgetFromHandle(HWND hwnd);
HWND HandleFromWidget(const QWidget* widget);

}  // namespace win
