#pragma once

// Encoded pictures made on the spot for the tests: PNG and JPEG through Qt's writers,
// GIF and icon files written by hand so that each field is under the test's control.

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_pictures {

inline std::string Encode(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

inline QImage Filled(int width, int height, QRgb color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline std::string PngBytes(int width, int height, QRgb color = 0xFF3080C0) {
    return Encode(Filled(width, height, color), "PNG");
}

inline std::string JpegBytes(int width, int height, QRgb color = 0xFF3080C0) {
    return Encode(Filled(width, height, color), "JPEG");
}

inline void Put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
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
