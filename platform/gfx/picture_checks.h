#pragma once

// What both platforms' decoders check before any pixel is decoded: the signature
// allow-list, the size a picture's header states, and a GIF's block structure. Only
// sources of this folder include it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/global_memory.h"
#include "platform/gfx/picture_decoding.h"

namespace gfx::pictures {

constexpr std::int64_t kBytesPerPixel = 4;

enum class Format { Png, Jpeg, Gif, Bmp };

// The accepted format the bytes start with; nullopt for every other format.
std::optional<Format> AcceptedFormat(std::string_view bytes);
// The name the Linux decoder knows the format by.
const char* FormatName(Format format);

// The bytes of `stream` from its start, `limit + 1` at most, so that a stream beyond
// the limit is seen to be so without reading all of it.
std::string ReadWholeStream(IStream* stream, std::size_t limit);

struct PictureSize {
    int width = 0;
    int height = 0;
};

// What a GIF's block structure tells before any picture is decoded.
struct GifLayout {
    // The delay of each picture, taken from the graphic control extension that
    // precedes it; nullopt when no picture has such an extension.
    std::optional<std::vector<std::uint32_t>> delays;
    // The canvas every frame is decoded at: the logical screen, grown to hold any
    // picture that reaches beyond it.
    PictureSize canvas;
    // Where the last picture whose data is whole ends (past its block terminator); 0
    // when no picture is whole.
    std::size_t wholePicturesEnd = 0;
};

// Walks a GIF's blocks; stops quietly where the bytes end or turn invalid.
GifLayout ScanGif(std::string_view bytes);

// The size each decoded frame will have as the header states it (a GIF's canvas);
// nullopt when the header is cut off or states no size.
std::optional<PictureSize> StatedSize(std::string_view bytes, Format format);

// True when a picture of `size` stays within `limits`' pixel and decoded-byte bounds.
bool WithinLimits(PictureSize size, const PictureLimits& limits);

// The frame-delay property value: one little-endian 32-bit value per frame.
std::string DelayBytes(std::vector<std::uint32_t> delays, std::size_t frames);

}  // namespace gfx::pictures
