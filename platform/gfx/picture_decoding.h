#pragma once

// Pictures decoded from encoded bytes: PNG, JPEG, BMP and GIF with all its frames.

#include "platform/gfx/gdiplus.h"
#include "platform/gfx/global_memory.h"

namespace gfx {

// Decodes the bytes of `stream`, read from its start, into a new image that the caller
// disposes with GdipDisposeImage. A GIF gives one frame per picture along the time
// dimension and, when any of its frames carries a delay, the frame-delay property
// (PropertyTagFrameDelay: one 32-bit value per frame, in hundredths of a second).
// UnknownImageFormat for bytes that are no picture or are cut off before the first
// picture is whole.
Status GdipLoadImageFromStream(IStream* stream, GpImage** image);

}  // namespace gfx
