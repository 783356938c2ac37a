// Posting messages from any thread to a window's procedure on the user-interface
// thread, through the Win32 queue of the thread that made the window. Posted messages
// keep their order whatever window they are for, and one whose window is gone by the
// time it would be dispatched is dropped by Win32.

#include "platform/win/window.h"
#include "platform/win/windows/control_state.h"
#include "platform/win/windows/window_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Control handles are odd: a control's own Win32 queue entry.
    void* native = (reinterpret_cast<std::uintptr_t>(hwnd) & 1) != 0 ? detail::NativeOfControl(hwnd)
                                                                     : detail::NativeOf(hwnd);
    if (!native) return 0;
    return ::PostMessageW(static_cast<::HWND>(native), message, wParam, lParam) ? 1 : 0;
}

}  // namespace win
