#pragma once

// How a top-level window is shown: normal, minimised or maximised.
// User-interface thread only.

#include "platform/win/window.h"

namespace win {

struct WINDOWPLACEMENT {
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = 0;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// Fills `placement` (its show command and the window's present rectangle); false for a
// handle that is not a window.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);

}  // namespace win
