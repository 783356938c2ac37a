// Focus, capture, the cursor position and mouse-leave tracking over Win32's own,
// with the windows turned between Win32's handles and ours.

#include "platform/win/input.h"

#include "platform/win/keyboard.h"
#include "platform/win/windows/window_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {


namespace {

::HWND Native(HWND hwnd) { return static_cast<::HWND>(detail::NativeOf(hwnd)); }

}  // namespace

HWND GetFocus() { return detail::HandleOfNative(::GetFocus()); }

HWND SetFocus(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    return detail::HandleOfNative(::SetFocus(hwnd ? Native(hwnd) : nullptr));
}

HWND SetCapture(HWND hwnd) {
    const ::HWND native = Native(hwnd);
    if (!native) return nullptr;
    return detail::HandleOfNative(::SetCapture(native));
}

BOOL ReleaseCapture() { return ::ReleaseCapture() ? 1 : 0; }

HWND GetCapture() { return detail::HandleOfNative(::GetCapture()); }

BOOL GetCursorPos(POINT* point) {
    if (!point) return 0;
    return ::GetCursorPos(reinterpret_cast<::POINT*>(point)) ? 1 : 0;
}

BOOL SetCursorPos(int x, int y) { return ::SetCursorPos(x, y) ? 1 : 0; }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
    if (!request) return 0;
    const ::HWND native = Native(request->hwndTrack);
    if (!native) return 0;
    ::TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = request->dwFlags;
    track.hwndTrack = native;
    track.dwHoverTime = request->dwHoverTime;
    return ::TrackMouseEvent(&track) ? 1 : 0;
}

std::int16_t GetKeyState(int virtualKey) {
    // Only the modifiers are reported, and only whether they are held.
    if (virtualKey != VK_SHIFT && virtualKey != VK_CONTROL && virtualKey != VK_MENU) return 0;
    return (::GetKeyState(virtualKey) & 0x8000) != 0 ? static_cast<std::int16_t>(0x8000) : 0;
}

}  // namespace win
