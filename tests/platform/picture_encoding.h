#pragma once

// Pictures encoded on the spot for the decoding tests: the program itself only
// decodes, so the encoders are the platform's own (Qt's writers on Linux, GDI+'s
// encoders on Windows).

#include <cstdint>
#include <string>

namespace test_pictures {

// `width` x `height` pixels of one plain ARGB colour, encoded as "png", "jpeg" or "bmp".
std::string EncodedFilled(int width, int height, std::uint32_t color, const char* format);

// True when the platform's own decoder, asked without our allow-list, takes the bytes
// for a picture.
bool PlatformDecodes(const std::string& bytes);

}  // namespace test_pictures
