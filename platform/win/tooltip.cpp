/*
 * Shows, hides and reads back Qt's single tooltip, converting between the code-page strings
 * callers pass and Qt's strings; an unknown owner or empty text hides it instead.
 */
#include "platform/win/tooltip.h"

#include <QPoint>
#include <QToolTip>

#include "platform/text/code_page.h"
#include "platform/win/window_widget.h"

namespace win {

void ShowToolTip(HWND owner, int x, int y, const std::string& text) {
    QWidget* widget = WidgetFromHandle(owner);
    if (!widget || text.empty()) {
        HideToolTip();
        return;
    }
    QToolTip::showText(QPoint(x, y), ToolkitText(text), widget);
}

void HideToolTip() {
    QToolTip::hideText();
}

std::string ShownToolTip() {
    if (!QToolTip::isVisible()) return {};
    return AnsiText(QToolTip::text());
}

}  // namespace win
