#include "platform/win/window_placement.h"

#include "platform/win/windows/window_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    void* native = detail::NativeOf(hwnd);
    if (!placement || !native) return 0;
    ::WINDOWPLACEMENT answer{};
    answer.length = sizeof(answer);
    if (!::GetWindowPlacement(static_cast<::HWND>(native), &answer)) return 0;
    // A hidden window keeps the show command it would be shown with.
    placement->showCmd = IsIconic(hwnd)  ? SW_SHOWMINIMIZED
                         : IsZoomed(hwnd) ? SW_SHOWMAXIMIZED
                                          : SW_SHOWNORMAL;
    placement->flags = 0;
    placement->ptMinPosition = {answer.ptMinPosition.x, answer.ptMinPosition.y};
    placement->ptMaxPosition = {answer.ptMaxPosition.x, answer.ptMaxPosition.y};
    if (placement->showCmd == SW_SHOWNORMAL) {
        GetWindowRect(hwnd, &placement->rcNormalPosition);
    } else {
        // Minimised or maximised: where it goes back to (workspace pixels, which are
        // screen pixels unless the taskbar sits at the top or the left).
        const ::RECT& normal = answer.rcNormalPosition;
        placement->rcNormalPosition = {normal.left, normal.top, normal.right, normal.bottom};
    }
    return 1;
}

}  // namespace win
