// Per-pixel-alpha presentation over UpdateLayeredWindow. The source's pixels are
// scaled by the constant alpha in our own row loop (as on Linux, so the presented
// bytes match), kept for GetLayeredContent, and handed to Win32 from a DIB section of
// this file's own with a constant alpha of 255.

#include "platform/win/layered_window.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/pixel_rows.h"
#include "platform/win/windows/window_state.h"

namespace win {
namespace {

// These values come from the platform's headers, before the Win32 header is included. The
// assertion below checks that they equal Win32's, so flags pass through unchanged.
constexpr DWORD kColorKey = ULW_COLORKEY, kAlpha = ULW_ALPHA, kOpaque = ULW_OPAQUE;

}  // namespace
}  // namespace win

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

static_assert(win::kColorKey == ULW_COLORKEY && win::kAlpha == ULW_ALPHA &&
              win::kOpaque == ULW_OPAQUE);

namespace win {
namespace {

// The one screen DC of the program's own: a handle to pass to UpdateLayeredWindow,
// never drawn into.
struct ScreenContextToken {
} screenContextToken;
// A handle made from the address of a private object; ReleaseDC recognises only this one handle.
gfx::HDC ScreenContext() { return reinterpret_cast<gfx::HDC>(&screenContextToken); }

// A top-down 32-bit DIB section selected into a memory DC, reused while the size holds.
struct PresentationSurface {
    ::HDC dc = nullptr;
    ::HBITMAP bitmap = nullptr;
    ::HGDIOBJ previous = nullptr;
    // Points into the DIB's memory: width × height pixels, row y starting at bits + y × width,
    // since 32-bit rows need no padding.
    std::uint32_t* bits = nullptr;
    int width = 0, height = 0;

    ~PresentationSurface() { Release(); }
    // Deselects the bitmap before deleting it, then clears every field, so calling Release again
    // does nothing.
    void Release() {
        if (dc && previous) ::SelectObject(dc, previous);
        if (bitmap) ::DeleteObject(bitmap);
        if (dc) ::DeleteDC(dc);
        dc = nullptr;
        bitmap = nullptr;
        previous = nullptr;
        bits = nullptr;
        width = height = 0;
    }

    // The surface is kept while the size is unchanged; any other size throws it away and builds a
    // new one.
    bool Ensure(int w, int h) {
        if (bits && w == width && h == height) return true;
        Release();
        dc = ::CreateCompatibleDC(nullptr);
        if (!dc) return false;
        ::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        // A negative height makes the rows run top to bottom, matching the layout of the stored
        // pixels.
        info.bmiHeader.biHeight = -h;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!bitmap) {
            Release();
            return false;
        }
        previous = ::SelectObject(dc, bitmap);
        bits = static_cast<std::uint32_t*>(pixels);
        width = w;
        height = h;
        return true;
    }
};

// User-interface thread.
PresentationSurface surface;

}  // namespace

// A null window or an existing window gets the screen token; any other handle gets nullptr.
gfx::HDC GetDC(HWND hwnd) { return IsWindow(hwnd) || !hwnd ? ScreenContext() : nullptr; }

int ReleaseDC(HWND, gfx::HDC dc) { return dc == ScreenContext() ? 1 : 0; }

BOOL UpdateLayeredWindow(HWND hwnd, gfx::HDC screen, const POINT* destination, const SIZE* size,
                         gfx::HDC source, const POINT* sourcePoint, std::uint32_t colorKey,
                         const gfx::BLENDFUNCTION* blend, DWORD flags) {
    UPDATELAYEREDWINDOWINFO info;
    info.hdcDst = screen;
    info.pptDst = destination;
    info.psize = size;
    info.hdcSrc = source;
    info.pptSrc = sourcePoint;
    info.crKey = colorKey;
    info.pblend = blend;
    info.dwFlags = flags;
    return UpdateLayeredWindowIndirect(hwnd, &info);
}

// Presents a window's stored pixels: optionally copies a new rectangle from the source DIB into
// the window's store, then hands the whole store to Win32.
BOOL UpdateLayeredWindowIndirect(HWND hwnd, const UPDATELAYEREDWINDOWINFO* info) {
    detail::WindowState* state = detail::Find(hwnd);
    if (!info || !state) return 0;
    const auto native = static_cast<::HWND>(state->native);
    // The window must already be layered.
    if ((::GetWindowLongW(native, GWL_EXSTYLE) & WS_EX_LAYERED) == 0) return 0;
    ::RECT before;
    ::GetWindowRect(native, &before);
    // Place and size default to the window's current rectangle.
    POINT place{static_cast<LONG>(before.left), static_cast<LONG>(before.top)};
    SIZE extent{static_cast<LONG>(before.right - before.left),
                static_cast<LONG>(before.bottom - before.top)};
    if (info->pptDst) place = *info->pptDst;
    if (info->psize) extent = *info->psize;
    // An empty or negative extent is refused.
    if (extent.cx < 1 || extent.cy < 1) return 0;
    const bool samePlace = place.x == before.left && place.y == before.top &&
                           extent.cx == before.right - before.left &&
                           extent.cy == before.bottom - before.top;

    if (gfx::HDC source = info->hdcSrc) {
        const int fromX = info->pptSrc ? info->pptSrc->x : 0;
        const int fromY = info->pptSrc ? info->pptSrc->y : 0;
        // The source rectangle must lie inside the source DIB. Example: a 100-wide DIB, source x
        // 10 and extent 95 reach 105, so the call fails.
        if (fromX < 0 || fromY < 0 || fromX + extent.cx > gfx::GetDibWidth(source) ||
            fromY + extent.cy > gfx::GetDibHeight(source)) {
            return 0;
        }
        const std::uint32_t constant =
            (info->dwFlags & ULW_ALPHA) && info->pblend ? info->pblend->SourceConstantAlpha : 255;
        const bool opaque = (info->dwFlags & ULW_OPAQUE) != 0;
        // The shown pixels are reused while the size holds; a dirty rectangle then
        // limits the copy, as long as the window stays where it was.
        RECT changed{0, 0, extent.cx, extent.cy};
        // A new size clears the store to zeros and copies the whole extent. A dirty rectangle is
        // honoured only when both the size and the place are unchanged.
        if (state->layeredWidth != extent.cx || state->layeredHeight != extent.cy) {
            state->layeredWidth = extent.cx;
            state->layeredHeight = extent.cy;
            state->layered.assign(static_cast<std::size_t>(extent.cx) * extent.cy, 0);
        } else if (info->prcDirty && samePlace) {
            const RECT& dirty = *info->prcDirty;
            // The dirty rectangle is clipped to the extent. Example: (-5,10,500,20) on 200×100
            // becomes (0,10,200,20).
            changed = {std::max(dirty.left, LONG{0}), std::max(dirty.top, LONG{0}),
                       std::min(dirty.right, extent.cx), std::min(dirty.bottom, extent.cy)};
        }
        std::vector<std::uint32_t> row(static_cast<std::size_t>(std::max(LONG{0}, changed.right - changed.left)));
        for (LONG y = changed.top; y < changed.bottom; ++y) {
            for (LONG x = changed.left; x < changed.right; ++x) {
                row[static_cast<std::size_t>(x - changed.left)] =
                    gfx::GetDibPixel(source, fromX + x, fromY + y);
            }
            // Each changed row is written in place into the store, at the row's offset and the
            // rectangle's left edge.
            std::uint32_t* out = state->layered.data() + static_cast<std::ptrdiff_t>(y) * extent.cx;
            gfx::pixels::ScaleRow(row.data(), out + changed.left,
                                  static_cast<int>(row.size()), constant, opaque);
        }
        // Counted once for each call that comes with a source, even when the clipped rectangle is
        // empty.
        ++state->layeredUpdates;
    }
    // The store stays empty until some call brings a source pixel.
    if (state->layered.empty()) {
        // Nothing to show yet: only the place changes.
        ::SetWindowPos(native, nullptr, place.x, place.y, extent.cx, extent.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 1;
    }
    // One surface serves every window, so it is rebuilt whenever windows of different sizes take
    // turns.
    if (!surface.Ensure(state->layeredWidth, state->layeredHeight)) return 0;
    // The whole store is copied, not just the changed rectangle, because the shared surface may
    // hold another window's pixels.
    std::memcpy(surface.bits, state->layered.data(), state->layered.size() * sizeof(std::uint32_t));
    ::POINT nativePlace{place.x, place.y};
    ::SIZE nativeSize{state->layeredWidth, state->layeredHeight};
    ::POINT origin{0, 0};
    ::BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::HDC screenDc = ::GetDC(nullptr);
    // The size presented is the stored one; when no source is given, the extent from the call only
    // decides whether the place is the same.
    const BOOL shown = ::UpdateLayeredWindow(native, screenDc, &nativePlace, &nativeSize, surface.dc,
                                             &origin, 0, &blend, ULW_ALPHA);
    ::ReleaseDC(nullptr, screenDc);
    return shown ? 1 : 0;
}

std::optional<LayeredContent> GetLayeredContent(HWND hwnd) {
    detail::WindowState* state = detail::Find(hwnd);
    if (!state) return std::nullopt;
    // Returns a copy of the stored pixels. Width and height are 0 until something has been stored.
    LayeredContent content;
    content.updateCount = state->layeredUpdates;
    content.width = state->layered.empty() ? 0 : state->layeredWidth;
    content.height = state->layered.empty() ? 0 : state->layeredHeight;
    content.pixels = state->layered;
    return content;
}

}  // namespace win
