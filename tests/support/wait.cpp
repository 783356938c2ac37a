/*
 * Every wait polls its condition and, between checks, either runs the user-interface thread's
 * messages for a short slice or sleeps for the same slice. DispatchPostedMessages and the two
 * timer helpers build on WaitFor: each sets up something of its own (a marker window or a fresh
 * timer), waits for it to report, then destroys it whether or not the wait succeeded.
 */
#include "wait.h"

#include <thread>
#ifndef _WIN32
#include <QCoreApplication>
#endif

#include "platform/win/message_pump.h"
#include "platform/win/precise_timer.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"

namespace support {
namespace {

// Bounds how late a condition that has become true is noticed: about one slice after it turns
// true.
constexpr int kSliceMilliseconds = 5;

// Whether this thread has messages to dispatch: on Win32 every thread has its queue.
bool HasMessageQueue() {
#ifdef _WIN32
    return true;
#else
    return QCoreApplication::instance() != nullptr;
#endif
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        // The condition is checked once more at the deadline, so one that came true during the
        // last slice still counts as success, not as a timeout.
        if (std::chrono::steady_clock::now() >= end) return condition();
        if (HasMessageQueue()) {
            win::DispatchMessagesFor(kSliceMilliseconds);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMilliseconds));
        }
    }
    return true;
}

bool DispatchPostedMessages() {
    // A message number of its own above WM_USER, kept apart from those tests post, such as WM_USER
    // + 5.
    constexpr win::UINT markerMessage = win::WM_USER + 0x3A7;
    bool arrived = false;
    const win::HWND marker = win::CreateWindowEx(
        0, "marker", win::WS_POPUP, 0, 0, 1, 1,
        [&](win::HWND hwnd, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == markerMessage) arrived = true;
            return win::DefWindowProc(hwnd, message, w, l);
        });
    // When posting fails, done is false without any wait, and the marker window is still
    // destroyed.
    const bool posted = win::PostMessage(marker, markerMessage, 0, 0) != 0;
    const bool done = posted && WaitFor([&] { return arrived; });
    win::DestroyWindow(marker);
    return done;
}

bool LetTimersTick(int ticks, unsigned milliseconds) {
    int ticked = 0;
    const win::UINT_PTR id =
        win::SetTimer(nullptr, 0, milliseconds,
                      [&](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { ++ticked; });
    // A zero id means no timer was made; returning at once avoids waiting the whole deadline for
    // ticks that cannot come.
    if (id == 0) return false;
    const bool done = WaitFor([&] { return ticked >= ticks; });
    // Killed before returning, because the callback holds `ticked` by reference and must not run
    // once this frame is gone.
    win::KillTimer(nullptr, id);
    return done;
}

bool LetPreciseTimersTick(int ticks, unsigned milliseconds) {
    int ticked = 0;
    const win::UINT id = win::SetPreciseTimer(milliseconds, [&](win::UINT) { ++ticked; });
    if (id == 0) return false;
    const bool done = WaitFor([&] { return ticked >= ticks; });
    win::KillPreciseTimer(id);
    return done;
}

}  // namespace support
