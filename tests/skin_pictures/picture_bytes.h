#pragma once

// Encoded pictures made on the spot for the tests, without a toolkit so that the same
// bytes reach both editions' decoders: PNG with stored (uncompressed) deflate blocks,
// one-colour baseline JPEG, and GIF and icon files, each written by hand so that every
// field is under the test's control.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_pictures {

// Colours as 0xAARRGGBB, the form the pictures give back.
using Argb = std::uint32_t;

// Pixels to encode: width x height, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<Argb> pixels;

    void Set(int x, int y, Argb color) {
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)] = color;
    }
    Argb At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

inline Picture Filled(int width, int height, Argb color) {
    return {width, height,
            std::vector<Argb>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              color)};
}

inline void Put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline void PutBig16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

inline void PutBig32(std::string& out, std::uint32_t value) {
    PutBig16(out, value >> 16);
    PutBig16(out, value & 0xFFFF);
}

inline std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void PngChunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBig32(out, Crc32(typed));
}

// A 32-bit RGBA PNG of the picture; the zlib stream holds stored blocks, which every
// inflater reads.
inline std::string PngBytes(const Picture& picture) {
    std::string raw;
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < picture.width; ++x) {
            const Argb color = picture.At(x, y);
            raw.push_back(static_cast<char>((color >> 16) & 0xFF));
            raw.push_back(static_cast<char>((color >> 8) & 0xFF));
            raw.push_back(static_cast<char>(color & 0xFF));
            raw.push_back(static_cast<char>(color >> 24));
        }
    }
    std::string zlib = "\x78\x01";
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        zlib.push_back(at + n == raw.size() ? 1 : 0);  // last block?, stored
        Put16(zlib, static_cast<unsigned>(n));
        Put16(zlib, static_cast<unsigned>(~n & 0xFFFF));
        zlib.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(zlib, (b << 16) | a);

    std::string header;
    PutBig32(header, static_cast<std::uint32_t>(picture.width));
    PutBig32(header, static_cast<std::uint32_t>(picture.height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
    std::string out = "\x89PNG\r\n\x1A\n";
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", zlib);
    PngChunk(out, "IEND", {});
    return out;
}

inline std::string PngBytes(int width, int height, Argb color = 0xFF3080C0) {
    return PngBytes(Filled(width, height, color));
}

// A baseline JPEG of one colour: three components without subsampling, quantiser 1,
// so every 8 x 8 block is its DC term alone. One Huffman pair serves all components:
// DC sizes 0-11 as 4-bit codes, and AC holding only end-of-block.
inline std::string JpegBytes(int width, int height, Argb color = 0xFF3080C0) {
    const double r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const double levels[3] = {0.299 * r + 0.587 * g + 0.114 * b,
                              -0.168736 * r - 0.331264 * g + 0.5 * b + 128,
                              0.5 * r - 0.418688 * g - 0.081312 * b + 128};
    std::string out = "\xFF\xD8";
    out += "\xFF\xE0";  // JFIF, so that three components read as YCbCr
    PutBig16(out, 16);
    out += std::string("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14);
    out += "\xFF\xDB";
    PutBig16(out, 67);
    out.push_back(0);
    out.append(64, '\x01');
    out += "\xFF\xC0";
    PutBig16(out, 17);
    out.push_back(8);
    PutBig16(out, static_cast<unsigned>(height));
    PutBig16(out, static_cast<unsigned>(width));
    out.push_back(3);
    for (int component = 1; component <= 3; ++component) {
        out.push_back(static_cast<char>(component));
        out.push_back(0x11);
        out.push_back(0);
    }
    out += "\xFF\xC4";
    PutBig16(out, 2 + 17 + 12 + 17 + 1);
    out.push_back(0x00);  // DC table 0: twelve codes of four bits
    for (int length = 1; length <= 16; ++length) out.push_back(length == 4 ? 12 : 0);
    for (int size = 0; size < 12; ++size) out.push_back(static_cast<char>(size));
    out.push_back(0x10);  // AC table 0: end-of-block as the one-bit code 0
    for (int length = 1; length <= 16; ++length) out.push_back(length == 1 ? 1 : 0);
    out.push_back(0);
    out += "\xFF\xDA";
    PutBig16(out, 12);
    out.push_back(3);
    for (int component = 1; component <= 3; ++component) {
        out.push_back(static_cast<char>(component));
        out.push_back(0);
    }
    out += std::string("\x00\x3F\x00", 3);

    std::string data;
    std::uint32_t bits = 0;
    int bitCount = 0;
    auto put = [&](std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1u);
            if (++bitCount == 8) {
                data.push_back(static_cast<char>(bits));
                if ((bits & 0xFF) == 0xFF) data.push_back(0);  // byte stuffing
                bits = 0;
                bitCount = 0;
            }
        }
    };
    const int blocks = ((width + 7) / 8) * ((height + 7) / 8);
    for (int block = 0; block < blocks; ++block) {
        for (double level : levels) {
            // A flat block's DC term is 8 x (level - 128); later blocks repeat it (difference 0).
            int difference = 0;
            if (block == 0) difference = static_cast<int>(std::lround(8 * (level - 128)));
            int size = 0;
            while ((std::abs(difference) >> size) != 0) ++size;
            put(static_cast<std::uint32_t>(size), 4);
            if (size > 0) {
                const int extra = difference > 0 ? difference : difference + (1 << size) - 1;
                put(static_cast<std::uint32_t>(extra), size);
            }
            put(0, 1);  // end of block
        }
    }
    if (bitCount > 0) put(0x7F, 8 - bitCount);  // padded with ones
    out += data;
    out += "\xFF\xD9";
    return out;
}

// A GIF of `frameCount` frames of width x height, frame i filled with palette colour i
// (palette: 256 greys, colour i = grey i * 40 mod 256). `delays`, when given, puts a
// graphic control extension with that delay (hundredths of a second) before each frame.
inline std::string GifBytes(int width, int height, int frameCount,
                            std::optional<std::vector<int>> delays = {}) {
    std::string out = "GIF89a";
    Put16(out, static_cast<unsigned>(width));
    Put16(out, static_cast<unsigned>(height));
    out.push_back(static_cast<char>(0xF7));  // global table of 256 colours
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        const char grey = static_cast<char>((i * 40) & 0xFF);
        out.append(3, grey);
    }
    for (int frame = 0; frame < frameCount; ++frame) {
        if (delays) {
            out += "\x21\xF9\x04";
            out.push_back(0);  // no transparency, no disposal
            Put16(out, static_cast<unsigned>((*delays)[static_cast<std::size_t>(frame)]));
            out.push_back(0);
            out.push_back(0);
        }
        out.push_back(0x2C);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, static_cast<unsigned>(width));
        Put16(out, static_cast<unsigned>(height));
        out.push_back(0);
        // LZW with 9-bit codes throughout: a clear code before every 254 literals keeps
        // the table from growing into 10-bit codes.
        constexpr unsigned clearCode = 256, endCode = 257;
        std::vector<unsigned> codes;
        const int pixels = width * height;
        for (int i = 0; i < pixels; ++i) {
            if (i % 254 == 0) codes.push_back(clearCode);
            codes.push_back(static_cast<unsigned>(frame & 0xFF));
        }
        codes.push_back(endCode);
        std::string data;
        std::uint32_t bits = 0;
        int bitCount = 0;
        for (unsigned code : codes) {
            bits |= code << bitCount;
            bitCount += 9;
            while (bitCount >= 8) {
                data.push_back(static_cast<char>(bits & 0xFF));
                bits >>= 8;
                bitCount -= 8;
            }
        }
        if (bitCount > 0) data.push_back(static_cast<char>(bits & 0xFF));
        out.push_back(8);  // minimum code size
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            out.push_back(static_cast<char>(n));
            out.append(data, at, n);
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

// The image of one icon entry: a 32-bit DIB (header, pixels bottom-up, mask) of one colour.
inline std::string IconDib(int width, int height, std::uint32_t argb) {
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height * 2));
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int i = 0; i < width * height; ++i) Put32(out, argb);
    const int maskRow = ((width + 31) / 32) * 4;
    out.append(static_cast<std::size_t>(maskRow * height), '\0');
    return out;
}

// An icon file with one DIB image per (width, height), in the given order.
inline std::string IconFile(const std::vector<std::pair<int, int>>& sizes) {
    std::string directory, images;
    Put16(directory, 0);
    Put16(directory, 1);
    Put16(directory, static_cast<unsigned>(sizes.size()));
    std::size_t offset = 6 + 16 * sizes.size();
    for (const auto& [w, h] : sizes) {
        const std::string dib = IconDib(w, h, 0xFF204060);
        directory.push_back(static_cast<char>(w));
        directory.push_back(static_cast<char>(h));
        directory.push_back(0);
        directory.push_back(0);
        Put16(directory, 1);
        Put16(directory, 32);
        Put32(directory, static_cast<std::uint32_t>(dib.size()));
        Put32(directory, static_cast<std::uint32_t>(offset));
        offset += dib.size();
        images += dib;
    }
    return directory + images;
}

}  // namespace test_pictures
