#include "platform/win/message_loop.h"

#include "platform/win/windows/user_interface_thread.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {
namespace {

const DWORD userInterfaceThread = ::GetCurrentThreadId();

}  // namespace

bool OnUserInterfaceThread() {
    return ::GetCurrentThreadId() == userInterfaceThread;
}

void PostQuitToUserInterfaceThread(int exitCode) {
    if (OnUserInterfaceThread()) {
        ::PostQuitMessage(exitCode);
    } else {
        ::PostThreadMessageW(userInterfaceThread, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
    }
}

// Nothing to set up yet: Win32 gives every thread its queue. The identity becomes the
// taskbar's application id with the program's windows.
struct UserInterface::State {};

UserInterface::UserInterface(int&, char**, const ApplicationIdentity&)
    : state(std::make_unique<State>()) {}

UserInterface::~UserInterface() = default;

int RunMessageLoop() {
    for (;;) {
        MSG message;
        // WM_QUIT comes once the queue is empty after ::PostQuitMessage, even one posted
        // before the loop started.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
            // A steady stream of messages must not hold back the precise timers.
            RunDuePreciseTimers();
        }
        WaitForMessagesOrEvent(INFINITE, nullptr);
    }
}

void PostQuitMessage(int exitCode) {
    PostQuitToUserInterfaceThread(exitCode);
}

}  // namespace win
