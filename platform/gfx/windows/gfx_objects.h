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
#include "platform/gfx/gdiplus_records.h"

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

struct ImageFrame : FramePixels {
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

// GDI+ itself, started once for the process before the first call into it.
void StartGdiplus();

}  // namespace gfx
