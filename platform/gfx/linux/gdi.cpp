/*
 * Emulates GDI memory DCs and 32-bit DIB sections with premultiplied ARGB32 QImages. A DC holds
 * one selected bitmap, and it starts with a 1×1 stock bitmap that it owns. SelectObject,
 * DeleteObject and DeleteDC keep the DC's selected pointer and the bitmap's selectedInto
 * back-pointer in step, so a bitmap sits in at most one DC. BitBlt, AlphaBlend and the pixel
 * queries reach pixels only through the bitmap selected into each DC.
 */
#include "platform/gfx/gdi.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/gfx_objects.h"
#include "platform/gfx/pixel_rows.h"

namespace gfx {
namespace {

constexpr int maximumDibSide = 32767;

// Pixels of the bitmap selected into dc, or null for a null DC or one without a bitmap.
QImage* SelectedPixels(HDC dc) {
    if (!dc || !dc->selected) return nullptr;
    return &dc->selected->pixels;
}

}  // namespace

// The argument is ignored. The transparent stock bitmap keeps selected non-null, and DeleteDC
// frees it only if it is still selected at that time.
HDC CreateCompatibleDC(HDC) {
    auto* dc = new DeviceContext;
    auto* stock = new GdiBitmap;
    stock->pixels = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    stock->pixels.fill(0);
    stock->stock = true;
    stock->selectedInto = dc;
    dc->selected = stock;
    return dc;
}

BOOL DeleteDC(HDC dc) {
    if (!dc) return 0;
    if (dc->selected) {
        // Only a stock bitmap is owned by the DC; any other is released here and can then be
        // deleted with DeleteObject.
        if (dc->selected->stock) {
            delete dc->selected;
        } else {
            // A bitmap still selected survives its DC, as on the platform.
            dc->selected->selectedInto = nullptr;
        }
    }
    delete dc;
    return 1;
}

// Only 32 bits per pixel, uncompressed. The sign of biHeight is dropped, so bottom-up and top-down
// headers both store rows top to bottom; *bits, when asked for, points into the zero-filled
// pixels.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, unsigned, void** bits, void*, DWORD) {
    if (!info || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB) {
        return nullptr;
    }
    const int width = info->bmiHeader.biWidth;
    const int height = std::abs(info->bmiHeader.biHeight);
    if (width < 1 || height < 1 || width > maximumDibSide || height > maximumDibSide) {
        return nullptr;
    }
    auto* bitmap = new GdiBitmap;
    bitmap->pixels = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (bitmap->pixels.isNull()) {
        delete bitmap;
        return nullptr;
    }
    bitmap->pixels.fill(0);
    if (bits) *bits = bitmap->pixels.bits();
    return bitmap;
}

// Fails with null when the bitmap belongs to another DC. Returns the bitmap released from this DC,
// so the caller can select it back later.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    if (!dc || !bitmap) return nullptr;
    if (bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;
    HBITMAP previous = dc->selected;
    if (previous) previous->selectedInto = nullptr;
    dc->selected = bitmap;
    bitmap->selectedInto = dc;
    return previous;
}

BOOL DeleteObject(HBITMAP bitmap) {
    // Refused for a stock bitmap or one still selected, so this call does not free pixels a DC
    // still points at.
    if (!bitmap || bitmap->stock || bitmap->selectedInto) return 0;
    delete bitmap;
    return 1;
}

int SetBkMode(HDC dc, int mode) {
    if (!dc) return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

// Only SRCCOPY without stretching; any other raster operation, or a DC without a bitmap, returns
// 0.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    QImage* to = SelectedPixels(destination);
    QImage* from = SelectedPixels(source);
    if (!to || !from || rop != SRCCOPY) return 0;
    // Clip the rectangle against both bitmaps.
    int left = std::max({0, x, x - sourceX});
    int top = std::max({0, y, y - sourceY});
    int right = std::min({to->width(), x + width, x - sourceX + from->width()});
    int bottom = std::min({to->height(), y + height, y - sourceY + from->height()});
    for (int row = top; row < bottom; ++row) {
        auto* out = reinterpret_cast<std::uint32_t*>(to->scanLine(row));
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(from->constScanLine(row - y + sourceY));
        if (to != from) {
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
    QImage* to = SelectedPixels(destination);
    QImage* from = SelectedPixels(source);
    if (!to || !from || width < 1 || height < 1 || sourceWidth < 1 || sourceHeight < 1) return 0;
    if (sourceX < 0 || sourceY < 0 || sourceX + sourceWidth > from->width() ||
        sourceY + sourceHeight > from->height()) {
        return 0;
    }
    const std::uint32_t constant = blend.SourceConstantAlpha;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    const int top = std::max(0, y);
    const int bottom = std::min(to->height(), y + height);
    const int left = std::max(0, x);
    const int right = std::min(to->width(), x + width);
    const bool stretched = width != sourceWidth || height != sourceHeight;
    if (!stretched && perPixel) {
        // The common case, one to one with per-pixel alpha: a row loop that leaves
        // transparent source pixels alone. Same results as below.
        if (left >= right || top >= bottom) return 1;
        // Rows found once, not asked of the images row by row.
        std::uint8_t* outRows = to->bits();
        const std::uint8_t* inRows = from->constBits();
        const qsizetype outStride = to->bytesPerLine();
        const qsizetype inStride = from->bytesPerLine();
        for (int row = top; row < bottom; ++row) {
            auto* out = reinterpret_cast<std::uint32_t*>(outRows + row * outStride);
            const auto* in =
                reinterpret_cast<const std::uint32_t*>(inRows + (sourceY + row - y) * inStride) +
                sourceX - x;
            pixels::BlendRow(in + left, out + left, right - left, constant);
        }
        return 1;
    }
    for (int row = top; row < bottom; ++row) {
        // Nearest-row sampling: destination offset d reads source row sourceY + d * sourceHeight /
        // height, truncated in 64 bits, which stays in the source rectangle because d < height.
        // For height 4 and sourceHeight 2, offsets 0 to 3 read rows +0, +0, +1 and +1.
        const int sourceRow =
            sourceY +
            (stretched ? static_cast<int>(static_cast<long long>(row - y) * sourceHeight / height)
                       : row - y);
        auto* out = reinterpret_cast<std::uint32_t*>(to->scanLine(row));
        const auto* in = reinterpret_cast<const std::uint32_t*>(from->constScanLine(sourceRow));
        pixels::BlendRowSampled(in, out, left, right, x, width, sourceX, sourceWidth, constant,
                                perPixel);
    }
    return 1;
}

// Returns the stored premultiplied value, which is 0 both for out-of-range coordinates and for a
// transparent pixel.
std::uint32_t GetDibPixel(HDC dc, int x, int y) {
    QImage* pixels = SelectedPixels(dc);
    if (!pixels || x < 0 || y < 0 || x >= pixels->width() || y >= pixels->height()) return 0;
    return reinterpret_cast<const std::uint32_t*>(pixels->constScanLine(y))[x];
}

int GetDibWidth(HDC dc) {
    QImage* pixels = SelectedPixels(dc);
    return pixels ? pixels->width() : 0;
}

int GetDibHeight(HDC dc) {
    QImage* pixels = SelectedPixels(dc);
    return pixels ? pixels->height() : 0;
}

}  // namespace gfx
