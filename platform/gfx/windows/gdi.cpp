/*
 * Emulates the GDI device-context, DIB-section and blit calls on Windows. Each DeviceContext wraps
 * a native memory DC and tracks which GdiBitmap is selected into it, while BitBlt and AlphaBlend
 * do their pixel work in this code over the selected bitmap's PixelView. A new DC starts with a
 * one-pixel stock bitmap selected. Selecting a DIB section remembers the native DC's original
 * bitmap, so that reselecting the stock bitmap or DeleteDC can put it back. A bitmap sits in at
 * most one DC at a time, and DeleteObject refuses it while it is selected.
 */
#include "platform/gfx/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/pixel_rows.h"
#include "platform/gfx/windows/gfx_objects.h"

// The platform's values, taken before the Win32 macros of the same names exist.
namespace {
constexpr auto kBiRgb = gfx::BI_RGB;
constexpr auto kDibRgbColors = gfx::DIB_RGB_COLORS;
constexpr auto kTransparent = gfx::TRANSPARENT;
constexpr auto kOpaque = gfx::OPAQUE;
constexpr auto kSrcCopy = gfx::SRCCOPY;
constexpr auto kAcSrcOver = gfx::AC_SRC_OVER;
constexpr auto kAcSrcAlpha = gfx::AC_SRC_ALPHA;
}  // namespace

#include "platform/bridge/windows_api.h"

// The build stops if a gfx constant or structure size differs from the Win32 one it stands beside.
static_assert(kBiRgb == BI_RGB && kDibRgbColors == DIB_RGB_COLORS);
static_assert(kTransparent == TRANSPARENT && kOpaque == OPAQUE && kSrcCopy == SRCCOPY);
static_assert(kAcSrcOver == AC_SRC_OVER && kAcSrcAlpha == AC_SRC_ALPHA);
static_assert(sizeof(gfx::BITMAPINFOHEADER) == sizeof(::BITMAPINFOHEADER));
static_assert(sizeof(gfx::BLENDFUNCTION) == sizeof(::BLENDFUNCTION));

namespace gfx {
namespace {

// The widest and tallest DIB section accepted; a larger request gets null.
constexpr int maximumDibSide = 32767;

// Callers test the result with !view, so a null DC and a DC with nothing selected both count as
// "no pixels".
PixelView SelectedPixels(HDC dc) {
    if (!dc || !dc->selected) return {};
    return dc->selected->pixels;
}

}  // namespace

// The DC argument is ignored, and the native DC is always made compatible with the screen. The
// stock bitmap gives blits and the size getters a valid one-pixel zero target before any DIB is
// selected.
HDC CreateCompatibleDC(HDC) {
    ::HDC handle = ::CreateCompatibleDC(nullptr);
    if (!handle) return nullptr;
    auto* dc = new DeviceContext;
    dc->handle = handle;
    auto* stock = new GdiBitmap;
    stock->stockPixel.assign(1, 0);
    stock->pixels = {stock->stockPixel.data(), 1, 1};
    stock->stock = true;
    stock->selectedInto = dc;
    dc->selected = stock;
    return dc;
}

// Null gives 0. The stock bitmap belongs to the DC and dies with it, but a selected DIB section is
// only marked unselected.
BOOL DeleteDC(HDC dc) {
    if (!dc) return 0;
    if (dc->selected) {
        if (dc->selected->stock) {
            delete dc->selected;
        } else {
            // A bitmap still selected survives its DC, as on the platform.
            dc->selected->selectedInto = nullptr;
        }
    }
    // The DC gives its own bitmap back before it goes, so that the DIB section is
    // free to be deleted.
    if (dc->originalBitmap) ::SelectObject(static_cast<::HDC>(dc->handle), dc->originalBitmap);
    ::DeleteDC(static_cast<::HDC>(dc->handle));
    delete dc;
    return 1;
}

// Only 32-bit BI_RGB requests are accepted; the height's sign only picks a size, since its
// absolute value is taken.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, unsigned, void** bits, void*, DWORD) {
    if (!info || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB) {
        return nullptr;
    }
    const int width = info->bmiHeader.biWidth;
    const int height = std::abs(info->bmiHeader.biHeight);
    if (width < 1 || height < 1 || width > maximumDibSide || height > maximumDibSide) {
        return nullptr;
    }
    // Always top-down rows, whatever the sign asked: the rows our loops and every
    // caller index, on both platforms.
    ::BITMAPINFO native{};
    native.bmiHeader.biSize = sizeof(::BITMAPINFOHEADER);
    native.bmiHeader.biWidth = width;
    native.bmiHeader.biHeight = -height;
    native.bmiHeader.biPlanes = 1;
    native.bmiHeader.biBitCount = 32;
    native.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    ::HBITMAP handle = ::CreateDIBSection(nullptr, &native, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!handle || !pixels) {
        if (handle) ::DeleteObject(handle);
        return nullptr;
    }
    auto* bitmap = new GdiBitmap;
    bitmap->handle = handle;
    bitmap->pixels = {static_cast<std::uint32_t*>(pixels), width, height};
    // A DIB section starts zero-filled; said again for the contract's sake.
    std::memset(pixels, 0, static_cast<std::size_t>(width) * height * 4);
    // bits is optional; the pixels stay reachable through the returned bitmap either way.
    if (bits) *bits = pixels;
    return bitmap;
}

// Returns the previously selected bitmap, which is now unselected and so deletable. A bitmap
// selected into another DC, or a failing native select, gives null and leaves both records
// unchanged.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    if (!dc || !bitmap) return nullptr;
    if (bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;
    auto* native = static_cast<::HDC>(dc->handle);
    if (bitmap->stock) {
        if (dc->originalBitmap) ::SelectObject(native, dc->originalBitmap);
    } else {
        ::HGDIOBJ before = ::SelectObject(native, bitmap->handle);
        if (!before || before == HGDI_ERROR) return nullptr;
        // The original is recorded only once, when the first DIB replaces the stock bitmap, so
        // that it stays the native DC's own bitmap and never a DIB returned by a later swap.
        if (!dc->originalBitmap && dc->selected && dc->selected->stock) {
            dc->originalBitmap = before;
        }
    }
    HBITMAP previous = dc->selected;
    if (previous) previous->selectedInto = nullptr;
    dc->selected = bitmap;
    bitmap->selectedInto = dc;
    return previous;
}

// A stock bitmap, or one still selected into a DC, is refused with 0 and is not deleted.
BOOL DeleteObject(HBITMAP bitmap) {
    if (!bitmap || bitmap->stock || bitmap->selectedInto) return 0;
    ::DeleteObject(static_cast<::HBITMAP>(bitmap->handle));
    delete bitmap;
    return 1;
}

// The mode is both recorded and passed to the native DC; the recorded previous value is returned.
int SetBkMode(HDC dc, int mode) {
    if (!dc) return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    ::SetBkMode(static_cast<::HDC>(dc->handle), mode);
    return previous;
}

// Copying and blending run in our own loops, not in GDI's, so that the composed
// pixels are the same bytes as on Linux.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    const PixelView to = SelectedPixels(destination);
    const PixelView from = SelectedPixels(source);
    // Only SRCCOPY is done; any other raster operation, or a DC without pixels, returns 0.
    if (!to || !from || rop != SRCCOPY) return 0;
    // Clip the rectangle against both bitmaps.
    const int left = std::max({0, x, x - sourceX});
    const int top = std::max({0, y, y - sourceY});
    const int right = std::min({to.width, x + width, x - sourceX + from.width});
    const int bottom = std::min({to.height, y + height, y - sourceY + from.height});
    for (int row = top; row < bottom; ++row) {
        std::uint32_t* out = to.Row(row);
        const std::uint32_t* in = from.Row(row - y + sourceY);
        // Separate bitmaps take one memcpy per row; within one bitmap, rows run top to bottom and
        // pixels left to right.
        if (to.bits != from.bits) {
            if (right > left) {
                std::memcpy(out + left, in + left - x + sourceX,
                            static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
            }
            continue;
        }
        // Within one bitmap the copy runs left to right, pixel after pixel.
        for (int column = left; column < right; ++column) out[column] = in[column - x + sourceX];
    }
    return 1;
}

BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
    const PixelView to = SelectedPixels(destination);
    const PixelView from = SelectedPixels(source);
    // The source rectangle must lie wholly inside the source bitmap or nothing is drawn and 0 is
    // returned. The destination, in contrast, is clipped.
    if (!to || !from || width < 1 || height < 1 || sourceWidth < 1 || sourceHeight < 1) return 0;
    if (sourceX < 0 || sourceY < 0 || sourceX + sourceWidth > from.width ||
        sourceY + sourceHeight > from.height) {
        return 0;
    }
    const std::uint32_t constant = blend.SourceConstantAlpha;
    // Without AC_SRC_ALPHA, even an unstretched blend takes the sampled path below, where the
    // width equals the source width and so columns map one to one.
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    const int top = std::max(0, y);
    const int bottom = std::min(to.height, y + height);
    const int left = std::max(0, x);
    const int right = std::min(to.width, x + width);
    const bool stretched = width != sourceWidth || height != sourceHeight;
    if (!stretched && perPixel) {
        // The common case, one to one with per-pixel alpha: the shared row loop.
        if (left >= right || top >= bottom) return 1;
        for (int row = top; row < bottom; ++row) {
            // The pointer is shifted so that in[c] is the source pixel for destination column c,
            // letting the row loop index both rows with the same column.
            const std::uint32_t* in = from.Row(sourceY + row - y) + sourceX - x;
            pixels::BlendRow(in + left, to.Row(row) + left, right - left, constant);
        }
        return 1;
    }
    for (int row = top; row < bottom; ++row) {
        // Nearest source row by truncation, through long long so the product cannot overflow int.
        // For example, y=0, height=4 and sourceHeight=2 map rows 0 and 1 to sourceY and rows 2 and
        // 3 to sourceY+1.
        const int sourceRow =
            sourceY +
            (stretched ? static_cast<int>(static_cast<long long>(row - y) * sourceHeight / height)
                       : row - y);
        std::uint32_t* out = to.Row(row);
        const std::uint32_t* in = from.Row(sourceRow);
        pixels::BlendRowSampled(in, out, left, right, x, width, sourceX, sourceWidth, constant,
                                perPixel);
    }
    return 1;
}

// Gives the raw premultiplied pixel, or 0 outside the bitmap or without one.
std::uint32_t GetDibPixel(HDC dc, int x, int y) {
    const PixelView pixels = SelectedPixels(dc);
    if (!pixels || x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return 0;
    return pixels.Row(y)[x];
}

// A fresh DC reports the stock bitmap's 1.
int GetDibWidth(HDC dc) { return SelectedPixels(dc).width; }

int GetDibHeight(HDC dc) { return SelectedPixels(dc).height; }

}  // namespace gfx
