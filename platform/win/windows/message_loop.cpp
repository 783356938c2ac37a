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
    MSG message;
    // GetMessageW gives WM_QUIT once the queue is empty after ::PostQuitMessage, even
    // one posted before the loop started; -1 is an error (no queue), ending it too.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 1;
}

void PostQuitMessage(int exitCode) {
    PostQuitToUserInterfaceThread(exitCode);
}

}  // namespace win
