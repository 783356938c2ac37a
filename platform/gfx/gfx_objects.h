#pragma once

// The objects behind the handles of gdi.h and gdiplus.h on Linux (windows/gfx_objects.h
// has Windows' own). Only sources of this folder and the Linux layered presentation
// include it; every pixel buffer is a QImage in Format_ARGB32_Premultiplied.

#include <QImage>
#include <QTransform>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/gdiplus_records.h"

namespace gfx {

struct GdiBitmap {
    QImage pixels;
    DeviceContext* selectedInto = nullptr;
    bool stock = false;  // the 1 x 1 bitmap a fresh DC starts with; never deleted
};

struct DeviceContext {
    GdiBitmap* selected = nullptr;
    int backgroundMode = OPAQUE;
};

struct GpImage {
    // Frames along the time dimension (one for a still picture); all the same size.
    std::vector<QImage> frames;
    std::size_t activeFrame = 0;
    // True when the frames came from a picture with a time dimension (GIF), even a
    // single-frame one.
    bool animated = false;
    std::vector<ImagePropertyData> properties;

    QImage& Active() { return frames[activeFrame]; }
};

struct GpGraphics {
    // Exactly one target: the bitmap selected into `dc` at drawing time, or the active
    // frame of `image`.
    DeviceContext* dc = nullptr;
    GpImage* image = nullptr;
    QTransform world;
    InterpolationMode interpolation = InterpolationModeDefault;
    PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
    SmoothingMode smoothing = SmoothingModeDefault;
    int textRenderingHint = 0;
    // Set by GdipSetClipRectI: drawing stays inside `clip`.
    bool clipped = false;
    QRect clip;

    // Where drawing goes now; nullptr when there is nothing to draw into.
    QImage* Target();
};

struct GpBrush {
    ARGB color = 0;
};

// The source rectangle of `image` with `attributes` applied (colour key, then colour
// matrix), ready to draw; the image itself is unchanged.
QImage ApplyImageAttributes(const QImage& image, const QRect& source,
                            const GpImageAttributes* attributes);

}  // namespace gfx
