#pragma once

// Row loops over premultiplied 0xAARRGGBB pixels, shared by the blends of gdi.cpp and
// by layered presentation. Each loop has a plain form and vector forms for the
// processor it runs on; every form gives exactly the plain form's bytes (the rounding
// is x * y / 255 to nearest, done as t = x * y + 128, (t + (t >> 8)) >> 8).

#include <cstdint>

namespace gfx::pixels {

// Source-over with per-pixel alpha and a constant alpha k (0..255), one to one:
// out = in * k + out * (1 - alpha(in * k)) on each channel, capped at 255.
void BlendRow(const std::uint32_t* in, std::uint32_t* out, int count, std::uint32_t constant);

// AlphaBlend's general row: out[c] for c in [left, right) gets the source pixel of
// column sourceX + (c - x) * sourceWidth / width (nearest, no filtering) blended over
// it as BlendRow does, except that without `perPixel` the destination keeps 255 - k
// whatever the source's alpha.
void BlendRowSampled(const std::uint32_t* in, std::uint32_t* out, int left, int right, int x,
                     int width, int sourceX, int sourceWidth, std::uint32_t constant,
                     bool perPixel);

// out = in * k on every channel; with `opaque` the alpha of `in` counts as 255 first.
// `halfOpaque`, when given (zeroed, one bit per pixel: bit i of word i / 16), gets the
// pixels written at least half opaque (alpha >= 128), seen on the way.
void ScaleRow(const std::uint32_t* in, std::uint32_t* out, int count, std::uint32_t constant,
              bool opaque, std::uint16_t* halfOpaque = nullptr);

// The first position in [from, end) whose bit is set (`set`) or clear in `bits`, laid
// out as ScaleRow's `halfOpaque`; `end` when there is none. Reads whole groups of four
// words: `bits` holds (end + 63) / 64 * 4 of them.
int FindBitEdge(const std::uint16_t* bits, int from, int end, bool set);

// The first position in [from, end) whose pixel is at least half opaque (alpha >= 128)
// when `opaque` is true, or below half when it is false; `end` when there is none.
int FindAlphaEdge(const std::uint32_t* line, int from, int end, bool opaque);

// The vector forms the loops can take; a form the processor lacks is never chosen.
enum class Level { Plain, Sse2, Avx2, Avx512 };

// The best form this processor runs; what the loops above use.
Level BestLevel();

// The loops in one given form, for comparing the forms with each other. False (and
// nothing done) when this processor or this build does not have that form.
bool BlendRowAt(Level level, const std::uint32_t* in, std::uint32_t* out, int count,
                std::uint32_t constant);
bool ScaleRowAt(Level level, const std::uint32_t* in, std::uint32_t* out, int count,
                std::uint32_t constant, bool opaque, std::uint16_t* halfOpaque = nullptr);
bool FindAlphaEdgeAt(Level level, const std::uint32_t* line, int from, int end, bool opaque,
                     int* edge);

}  // namespace gfx::pixels
