#include "platform/win/window_placement.h"

namespace win {

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    if (!placement || !IsWindow(hwnd)) return 0;
    // A hidden window keeps the show command it would be shown with.
    placement->showCmd = IsIconic(hwnd)  ? SW_SHOWMINIMIZED
                         : IsZoomed(hwnd) ? SW_SHOWMAXIMIZED
                                          : SW_SHOWNORMAL;
    placement->flags = 0;
    GetWindowRect(hwnd, &placement->rcNormalPosition);
    return 1;
}

}  // namespace win
