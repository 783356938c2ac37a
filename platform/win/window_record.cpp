#include "platform/win/window_record.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <unordered_map>

#include "platform/win/window_widget.h"

namespace win {
namespace {

// The windows made from records whose objects still exist, by handle: kept after
// DestroyWindow has ended the handle, until the object goes. User-interface thread.
std::unordered_map<HWND, QPointer<WindowWidget>> recordWindows;

}  // namespace

HWND CreateWindowFromRecord(const WindowRecord& record, WindowGoneProc onGone) {
    if (!QCoreApplication::instance()) return nullptr;
    auto* window = new WindowWidget;
    record.setUp(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    const HWND hwnd = window->Handle();
    recordWindows.emplace(hwnd, window);
    QObject::connect(window, &QObject::destroyed, [hwnd, onGone = std::move(onGone)] {
        recordWindows.erase(hwnd);
        if (onGone) onGone(hwnd);
    });
    return hwnd;
}

BOOL DestroyRecordWindow(HWND hwnd) {
    const auto it = recordWindows.find(hwnd);
    if (it == recordWindows.end() || it->second.isNull()) return 0;
    // The object's destructor sends the destroying messages when the handle is still
    // a window; its `destroyed` signal forgets it and calls `onGone`.
    delete it->second.data();
    return 1;
}

}  // namespace win
