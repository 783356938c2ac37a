/*
 * Tells whether an X11 compositing manager is running, and follows it as it starts and stops. On
 * first use, CompositorRunning makes a CompositorWatch on Qt's X connection. The watch reads the
 * current owner of the _NET_WM_CM_S<screen> selection, then asks XFixes to report changes of that
 * owner on the root window. Those reports reach the watch through Qt's native event filter. Each
 * change is recorded, and detail::OnCompositorChanged is queued to run after the event. Platforms
 * other than xcb, and a missing X connection, always count as composited.
 */
#include "platform/win/compositor.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win/window_state.h"

namespace win {
namespace {

// Follows the compositing manager's selection on one X connection. A child of the
// application object, so it goes with the application. User-interface thread.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter {
  public:
    CompositorWatch(xcb_connection_t* connection, int screenNumber)
        : QObject(QCoreApplication::instance()), connection(connection) {
        // For screen 0 this is "_NET_WM_CM_S0".
        const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
        // xcb replies are malloc'd, so std::free releases them.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                connection,
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()),
                                name.data()),
                nullptr),
            &std::free);
        // If the atom cannot be interned, selection and firstEvent stay unset. The filter then
        // ignores every event, and Running() stays false.
        if (!atom) return;
        selection = atom->atom;
        // The owner is read before the subscription, so the watch starts from the current state
        // rather than waiting for a change.
        running = OwnerNow();

        // Selection changes arrive as XFixes events on Qt's own connection, where the
        // native event filter sees them.
        const xcb_query_extension_reply_t* xfixes =
            xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present) return;
        firstEvent = xfixes->first_event;
        // XFixes needs its version negotiated before its other requests. The reply itself is
        // discarded.
        std::free(xcb_xfixes_query_version_reply(
            connection,
            xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION,
                                     XCB_XFIXES_MINOR_VERSION),
            nullptr));
        const xcb_screen_t* screen = ScreenAt(screenNumber);
        // When the screen is out of range there is no subscription, and running keeps the value
        // read above.
        if (!screen) return;
        xcb_xfixes_select_selection_input(
            connection, screen->root, selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // Sends the subscription now instead of waiting for the next flush.
        xcb_flush(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~CompositorWatch() override {
        // The watch may outlive the application object, so the filter is only removed while an
        // application exists.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool Running() const { return running; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        // firstEvent stays 0 unless XFixes was set up, which makes this the guard for every early
        // return in the constructor.
        if (firstEvent == 0 || eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The mask drops the bit that marks events sent by another client, so those are matched
        // too.
        if ((event->response_type & 0x7F) != firstEvent + XCB_XFIXES_SELECTION_NOTIFY) return false;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection != selection) return false;
        // Only a new, non-empty owner counts as running. A window-destroy or client-close notice,
        // or a set to no owner, counts as stopped.
        const bool now = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                         notify->owner != XCB_NONE;
        // Only real changes queue a call, so repeated notices for the same state do nothing.
        if (now != running) {
            running = now;
            // The windows are re-presented after the event has been handled.
            QMetaObject::invokeMethod(
                this, [] { detail::OnCompositorChanged(); }, Qt::QueuedConnection);
        }
        return false;  // Qt follows the selection too
    }

  private:
    // A round trip to the server: it blocks until the reply arrives.
    bool OwnerNow() const {
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(connection,
                                          xcb_get_selection_owner(connection, selection), nullptr),
            &std::free);
        return owner && owner->owner != XCB_NONE;
    }

    // Walks the setup's roots in order. For example, number 1 gives the second root, and a number
    // past the end gives null.
    const xcb_screen_t* ScreenAt(int number) const {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
            if (i == number) return it.data;
        }
        return nullptr;
    }

    // Qt's connection. It is not owned here and is never disconnected.
    xcb_connection_t* connection;
    xcb_atom_t selection = XCB_NONE;
    // The base number of XFixes events on this connection, or 0 when XFixes is unavailable.
    std::uint8_t firstEvent = 0;
    bool running = false;
};

// The watch of the current application; made on first use.
QPointer<CompositorWatch> watch;

}  // namespace

bool CompositorRunning() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    // The QPointer also goes null once the application object has deleted its child watch. A later
    // call then makes a new one.
    if (!watch) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection()) return true;
        int screenNumber = 0;
        // The screen number is the part of the display name after the last dot.
        const QByteArray display = qgetenv("DISPLAY");
        const int dot = display.lastIndexOf('.');
        const int colon = display.lastIndexOf(':');
        // ":0" has no dot, so it gives screen 0. "host:10.1" gives screen 1. In "host.example:0"
        // the dot comes before the colon, so it is ignored and the screen is 0.
        if (dot > colon && colon >= 0) screenNumber = display.mid(dot + 1).toInt();
        watch = new CompositorWatch(x11->connection(), screenNumber);
    }
    return watch->Running();
}

}  // namespace win
