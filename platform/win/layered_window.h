#pragma once

// Per-pixel-alpha presentation of a top-level window.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/win/window.h"

namespace win {

constexpr DWORD ULW_COLORKEY = 0x01;
constexpr DWORD ULW_ALPHA = 0x02;
constexpr DWORD ULW_OPAQUE = 0x04;

// A device context for the window (the screen's; only a handle to pass on).
gfx::HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, gfx::HDC dc);

// In one step: moves the window to `destination` and sizes it to `size` (each when
// given) and makes it show exactly the premultiplied pixels of the bitmap selected
// into `source` from `sourcePoint`, each channel times the blend's constant alpha /
// 255 (ULW_ALPHA; the colour key is not offered). Only for a window with WS_EX_LAYERED.
BOOL UpdateLayeredWindow(HWND hwnd, gfx::HDC screen, const POINT* destination, const SIZE* size,
                         gfx::HDC source, const POINT* sourcePoint, std::uint32_t colorKey,
                         const gfx::BLENDFUNCTION* blend, DWORD flags);

// UpdateLayeredWindow with everything in one record, and `prcDirty`: when given, only
// that rectangle of the source (window pixels) has changed since the last update, and
// only it is copied, provided the window keeps its place and size; the rest of what the
// window shows stays. The one entry point of presentation; UpdateLayeredWindow is this
// without a dirty rectangle.
struct UPDATELAYEREDWINDOWINFO {
    DWORD cbSize = sizeof(UPDATELAYEREDWINDOWINFO);
    gfx::HDC hdcDst = nullptr;
    const POINT* pptDst = nullptr;
    const SIZE* psize = nullptr;
    gfx::HDC hdcSrc = nullptr;
    const POINT* pptSrc = nullptr;
    std::uint32_t crKey = 0;
    const gfx::BLENDFUNCTION* pblend = nullptr;
    DWORD dwFlags = 0;
    const RECT* prcDirty = nullptr;
};
BOOL UpdateLayeredWindowIndirect(HWND hwnd, const UPDATELAYEREDWINDOWINFO* info);

// What a layered window shows now: its premultiplied 0xAARRGGBB pixels, row by row,
// and how many times UpdateLayeredWindow has changed it.
struct LayeredContent {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    int updateCount = 0;
    std::uint32_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
std::optional<LayeredContent> GetLayeredContent(HWND hwnd);

}  // namespace win
