// The empty window of bare_session.exe (bare_session.cpp says what it is for).
#include "platform/bridge/windows_api.h"

namespace {

// Ends the message loop when the window is destroyed: PostQuitMessage makes GetMessageW return 0;
// every other message gets the default handling.
LRESULT CALLBACK EmptyWindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

int EmptyWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = EmptyWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"bare_session_window";
    // A system colour index plus one stands in for a brush here, so the background is painted in
    // the system's window colour.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"bare", WS_POPUP, 100, 100, 420,
                                  160, nullptr, nullptr, windowClass.hInstance, nullptr);
    // A window that cannot be made ends the program with 1, as Play's failures do.
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message;
    // Runs until WM_QUIT (0) or an error (-1); either one ends the loop, and the result is 0.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

