#pragma once

// The objects behind the handles of gdi.h and gdiplus.h on Windows. Only sources of
// this folder and the Windows layered presentation include it. Every pixel buffer is
// premultiplied 0xAARRGGBB, rows top-down and `width` pixels long with no padding: a
// 32-bit DIB section for bitmaps, a vector for images. Win32 handles are kept as
// void* so that this header needs no Win32 header.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"

namespace gfx {

// Rows of pixels owned elsewhere.
struct PixelView {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;

    explicit operator bool() const { return bits != nullptr; }
    std::uint32_t* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * width; }
};

struct GdiBitmap {
    void* handle = nullptr;  // HBITMAP of the DIB section; none for the stock bitmap
    std::vector<std::uint32_t> stockPixel;  // the stock bitmap's one pixel
    PixelView pixels;
    DeviceContext* selectedInto = nullptr;
    bool stock = false;  // the 1 x 1 bitmap a fresh DC starts with; never deleted
};

struct DeviceContext {
    void* handle = nullptr;            // HDC, a memory DC
    void* originalBitmap = nullptr;    // the HBITMAP the memory DC came with
    GdiBitmap* selected = nullptr;
    int backgroundMode = OPAQUE;
};

struct ImagePropertyData {
    std::uint32_t id = 0;
    std::uint16_t type = 0;
    std::string value;
};

struct ImageFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    PixelView View() { return {pixels.data(), width, height}; }
};

struct GpImage {
    // Frames along the time dimension (one for a still picture); all the same size.
    std::vector<ImageFrame> frames;
    std::size_t activeFrame = 0;
    // True when the frames came from a picture with a time dimension (GIF), even a
    // single-frame one.
    bool animated = false;
    std::vector<ImagePropertyData> properties;

    ImageFrame& Active() { return frames[activeFrame]; }
};

// An affine transform as GDI+ keeps it: points are row vectors, p' = p * M, with
// M = [m11 m12; m21 m22; dx dy].
struct Affine {
    REAL m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    // this then next.
    Affine Then(const Affine& next) const {
        return {m11 * next.m11 + m12 * next.m21, m11 * next.m12 + m12 * next.m22,
                m21 * next.m11 + m22 * next.m21, m21 * next.m12 + m22 * next.m22,
                dx * next.m11 + dy * next.m21 + next.dx, dx * next.m12 + dy * next.m22 + next.dy};
    }
};

struct Clip {
    int x = 0, y = 0, width = 0, height = 0;
};

struct GpGraphics {
    // Exactly one target: the bitmap selected into `dc` at drawing time, or the active
    // frame of `image`.
    DeviceContext* dc = nullptr;
    GpImage* image = nullptr;
    Affine world;
    InterpolationMode interpolation = InterpolationModeDefault;
    PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
    SmoothingMode smoothing = SmoothingModeDefault;
    int textRenderingHint = 0;
    // Set by GdipSetClipRectI: drawing stays inside `clip`.
    bool clipped = false;
    Clip clip;

    // Where drawing goes now; empty when there is nothing to draw into.
    PixelView Target();
};

struct GpBrush {
    ARGB color = 0;
};

struct GpImageAttributes {
    bool colorKeyEnabled = false;
    ARGB colorKeyLow = 0;
    ARGB colorKeyHigh = 0;
    bool colorMatrixEnabled = false;
    ColorMatrix colorMatrix;
};

struct GpMatrix {
    Affine transform;
};

struct GpRegion {
    GpRectF bounds;  // empty when Width or Height is 0
};

// GDI+ itself, started once for the process before the first call into it.
void StartGdiplus();

}  // namespace gfx
