/*
 * Gives fixed answers to the version and blur queries: no version, composition off, blur
 * unimplemented. Regions are heap rectangles the caller frees with DeleteRgn.
 */
#include "platform/win/desktop_composition.h"

namespace win {

struct RegionObject {
    RECT rect;
};

BOOL GetVersionEx(OSVERSIONINFO* info) {
    (void)info;
    return 0;
}

HRESULT DwmIsCompositionEnabled(BOOL* enabled) {
    if (enabled) *enabled = 0;
    return S_OK;
}

HRESULT DwmEnableBlurBehindWindow(HWND, const DWM_BLURBEHIND*) { return E_NOTIMPL; }

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return new RegionObject{{left, top, right, bottom}};
}

BOOL DeleteRgn(HRGN region) {
    if (!region) return 0;
    delete region;
    return 1;
}

}  // namespace win
