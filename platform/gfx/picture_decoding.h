#pragma once

// Pictures decoded from encoded bytes: PNG, JPEG, BMP and GIF with all its frames.
// Only those four formats are accepted, told by their signature: bytes in any other
// format (TIFF, PPM, XPM, XBM, ...) never reach a decoder. Every picture is held to
// named bounds on what decoding it may cost, checked from its header before any
// pixel is decoded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/gdiplus.h"
#include "platform/gfx/global_memory.h"

namespace gfx {

struct PictureLimits {
    std::size_t maxEncodedBytes;
    // Width times height of one picture (a GIF's logical screen) as its header
    // states it.
    std::int64_t maxPixels;
    // Decoded frames of one picture together, at 4 bytes a pixel.
    std::int64_t maxDecodedBytes;
    int maxFrames;
};

// Any picture: far above the program's own artwork (its largest picture is the
// 420 x 160 background) and a cover at its display size, far below a picture
// made to exhaust memory.
inline constexpr PictureLimits kPictureLimits{std::size_t{32} << 20, std::int64_t{2048} * 2048,
                                              std::int64_t{64} << 20, 1024};

// A picture from the network: its first frame only, a few MB at most.
inline constexpr PictureLimits kNetworkPictureLimits{std::size_t{4} << 20, std::int64_t{2} << 20,
                                                     std::int64_t{8} << 20, 1};

// Decodes the bytes of `stream`, read from its start, into a new image that the caller
// disposes with GdipDisposeImage. A GIF gives one frame per picture along the time
// dimension and, when any of its frames carries a delay, the frame-delay property
// (PropertyTagFrameDelay: one 32-bit value per frame, in hundredths of a second).
// UnknownImageFormat for bytes that are no picture of an accepted format or are cut
// off before the first picture is whole; OutOfMemory for a picture beyond
// kPictureLimits. Decoding stops at the frame that would pass the frame or byte
// bound; the frames before it are the picture.
Status GdipLoadImageFromStream(IStream* stream, GpImage** image);

// A picture from the network made safe to show: within kNetworkPictureLimits, its
// first frame only, decoded straight to `width` x `height` when both are given
// (a JPEG is then decoded at a fraction of its size to begin with), and encoded
// again as PNG. Empty when the bytes are refused or do not decode. Covers go
// through this before they are shown.
std::string PictureForDisplay(std::string_view bytes, int width = 0, int height = 0);

}  // namespace gfx
