// Apart from the window's other code: cursors.h and controls.h each name their own
// icon handle.

#include "catalogue/busy_cursor.h"

#include <cstdint>

#include "platform/win/cursors.h"

void ShowBusyCursor(win::HWND window, bool busy) {
    const win::HCURSOR cursor =
        win::LoadCursor(nullptr, busy ? win::IDC_APPSTARTING : win::IDC_ARROW);
    win::SetClassLongPtr(window, win::GCL_HCURSOR, reinterpret_cast<std::uintptr_t>(cursor));
    win::ShowClassCursor(window);
}
