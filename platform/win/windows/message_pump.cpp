#include "platform/win/message_pump.h"

#include <chrono>
#include <thread>

#include "platform/win/windows/user_interface_thread.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {
namespace {

// Dispatches what waits in this thread's queue. False when WM_QUIT came: the program
// is ending; the message is posted again so that the loops outside see it too.
bool DispatchQueue() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));  // this thread's own queue
            return false;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
        RunDuePreciseTimers();
    }
    return true;
}

// A Win32 event, closed on scope exit.
struct Event {
    HANDLE handle = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Event() {
        if (handle) ::CloseHandle(handle);
    }
};

}  // namespace

void DispatchPendingMessages() {
    DispatchQueue();
}

void DispatchMessagesFor(int milliseconds) {
    if (milliseconds <= 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (!DispatchQueue()) return;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        // Sleeps until a message arrives or the time is up, never spinning.
        WaitForMessagesOrEvent(static_cast<unsigned long>(left.count()), nullptr);
    }
}

void RunWhileDispatching(const std::function<void()>& work,
                         const std::function<void()>& interrupt) {
    if (!OnUserInterfaceThread()) {
        work();
        return;
    }
    Event done;
    if (!done.handle) {
        work();
        return;
    }
    std::thread worker([&] {
        work();
        ::SetEvent(done.handle);
    });
    bool quitting = false;
    while (!quitting) {
        if (WaitForMessagesOrEvent(INFINITE, done.handle)) break;
        quitting = !DispatchQueue();
    }
    // The program is ending: `work` is told to end, and waited for without dispatching.
    if (quitting) interrupt();
    worker.join();
}

}  // namespace win
