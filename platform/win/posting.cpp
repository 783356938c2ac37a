// Posting messages from any thread to a window's procedure on the user-interface
// thread, through Qt's event queue.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <mutex>

#include "platform/win/window.h"
#include "platform/win/window_widget.h"

namespace win {
namespace {

const QEvent::Type postedMessageType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Held while a message is handed to Qt's queue and taken before one is read, so that
// the hand-over is visible to ThreadSanitizer, which cannot see Qt's own locking.
std::mutex handOverLock;

struct PostedMessage : QEvent {
    PostedMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(postedMessageType), hwnd(hwnd), message(message), wParam(wParam), lParam(lParam) {}
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Lives on the user-interface thread for the whole process; every posted message goes
// to it, so messages keep their order whatever window they are for.
class MessageDispatcher : public QObject {
public:
    bool event(QEvent* event) override {
        { std::lock_guard guard(handOverLock); }
        if (event->type() != postedMessageType) return QObject::event(event);
        auto* posted = static_cast<PostedMessage*>(event);
        // A window gone since the post gets nothing.
        if (IsWindow(posted->hwnd)) {
            SendMessage(posted->hwnd, posted->message, posted->wParam, posted->lParam);
        }
        return true;
    }
};

MessageDispatcher* Dispatcher() {
    static MessageDispatcher* dispatcher = [] {
        auto* made = new MessageDispatcher;
        made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return dispatcher;
}

}  // namespace

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Control handles are odd (controls.cpp); window handles, posted to from any
    // thread, never reach the control table.
    if ((reinterpret_cast<std::uintptr_t>(hwnd) & 1) != 0)
        return message == WM_KEYDOWN ? PostKeyToControl(hwnd, wParam) : 0;
    if (!QCoreApplication::instance() || !IsWindow(hwnd)) return 0;
    // Made outside the lock: making it sends the dispatcher an event at once.
    MessageDispatcher* dispatcher = Dispatcher();
    std::lock_guard guard(handOverLock);
    QCoreApplication::postEvent(dispatcher, new PostedMessage(hwnd, message, wParam, lParam));
    return 1;
}

}  // namespace win
