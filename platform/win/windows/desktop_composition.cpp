// The system's version and the desktop compositor, from Windows itself: composition
// is always on (DWM composes every window since Windows 8).

#include "platform/win/desktop_composition.h"
#include "platform/win/windows/window_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {

struct RegionObject {
    ::HRGN native = nullptr;
};

BOOL GetVersionEx(OSVERSIONINFO* info) {
    if (!info) return 0;
    ::OSVERSIONINFOW native{};
    native.dwOSVersionInfoSize = sizeof(native);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // What the program is told without a compatibility manifest, as it always was.
    if (!::GetVersionExW(&native)) return 0;
#pragma GCC diagnostic pop
    info->dwMajorVersion = native.dwMajorVersion;
    info->dwMinorVersion = native.dwMinorVersion;
    info->dwBuildNumber = native.dwBuildNumber;
    info->dwPlatformId = native.dwPlatformId;
    return 1;
}

HRESULT DwmIsCompositionEnabled(BOOL* enabled) {
    if (!enabled) return static_cast<HRESULT>(E_INVALIDARG);
    ::BOOL native = FALSE;
    const ::HRESULT result = ::DwmIsCompositionEnabled(&native);
    // Where dwmapi answers nothing (Wine), composition is on all the same.
    *enabled = SUCCEEDED(result) ? native : 1;
    return S_OK;
}

HRESULT DwmEnableBlurBehindWindow(HWND hwnd, const DWM_BLURBEHIND* blurBehind) {
    void* native = detail::NativeOf(hwnd);
    if (!native || !blurBehind) return static_cast<HRESULT>(E_INVALIDARG);
    ::DWM_BLURBEHIND request{};
    request.dwFlags = blurBehind->dwFlags;
    request.fEnable = blurBehind->fEnable;
    request.hRgnBlur = blurBehind->hRgnBlur ? blurBehind->hRgnBlur->native : nullptr;
    request.fTransitionOnMaximized = blurBehind->fTransitionOnMaximized;
    return static_cast<HRESULT>(::DwmEnableBlurBehindWindow(static_cast<::HWND>(native), &request));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    const ::HRGN native = ::CreateRectRgn(left, top, right, bottom);
    return native ? new RegionObject{native} : nullptr;
}

BOOL DeleteRgn(HRGN region) {
    if (!region) return 0;
    ::DeleteObject(region->native);
    delete region;
    return 1;
}

}  // namespace win
