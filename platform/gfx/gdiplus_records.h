#pragma once

// The part of the GDI+ subset that is our own bookkeeping on both editions, not the
// toolkit's: premultiplying, matrices, regions, image attributes as records, property
// items and quarter turns of frame pixels. Each backend's gfx_objects.h builds its
// objects on these; gdiplus_records.cpp holds the calls that need nothing more.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gdiplus.h"

namespace gfx {

inline std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// Premultiplied to plain ARGB and back; the rounding is part of what both editions
// must give byte for byte.
inline ARGB Unpremultiply(std::uint32_t pixel) {
    const std::uint32_t a = Channel(pixel, 24);
    if (a == 0) return 0;
    if (a == 255) return pixel;
    auto up = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (up(Channel(pixel, 16)) << 16) | (up(Channel(pixel, 8)) << 8) | up(Channel(pixel, 0));
}

inline std::uint32_t Premultiply(ARGB color) {
    const std::uint32_t a = Channel(color, 24);
    if (a == 255) return color;
    auto down = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (down(Channel(color, 16)) << 16) | (down(Channel(color, 8)) << 8) |
           down(Channel(color, 0));
}

// An affine transform as GDI+ keeps it: points are row vectors, p' = p * M, with
// M = [m11 m12; m21 m22; dx dy]. Kept in double so that a chain of steps rounds once,
// when a backend hands it to its painter.
struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    // this then next.
    Affine Then(const Affine& next) const {
        return {m11 * next.m11 + m12 * next.m21, m11 * next.m12 + m12 * next.m22,
                m21 * next.m11 + m22 * next.m21, m21 * next.m12 + m22 * next.m22,
                dx * next.m11 + dy * next.m21 + next.dx, dx * next.m12 + dy * next.m22 + next.dy};
    }
};

struct GpMatrix {
    Affine transform;
};

struct GpRegion {
    GpRectF bounds;  // empty when Width or Height is 0
};

struct GpImageAttributes {
    bool colorKeyEnabled = false;
    ARGB colorKeyLow = 0;
    ARGB colorKeyHigh = 0;
    bool colorMatrixEnabled = false;
    ColorMatrix colorMatrix;
};

struct ImagePropertyData {
    std::uint32_t id = 0;
    std::uint16_t type = 0;
    std::string value;
};

// The property items of an image; each backend gives its own images' list.
std::vector<ImagePropertyData>& PropertiesOf(GpImage& image);

// The pixels of one frame, rows top-down with no padding.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Turns the frame a quarter clockwise `type & 3` times (as GDI+'s Rotate90 turns),
// then mirrors it left to right for the Flip types.
void RotateFlipPixels(FramePixels& frame, RotateFlipType type);

}  // namespace gfx
