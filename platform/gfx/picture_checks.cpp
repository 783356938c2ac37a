/*
 * Checks that run before any pixel is decoded. AcceptedFormat tells a format from the leading
 * signature, StatedSize reads the size that format's header states, and WithinLimits holds that
 * size to a PictureLimits. ScanGif walks a GIF's block chain once to find its canvas, its
 * per-picture delays and the end of its last whole picture. StatedSize reuses ScanGif for the GIF
 * canvas, and DelayBytes packs the delays into one 4-byte value per decoded frame. ReadWholeStream
 * supplies the bytes all of these read.
 */
#include "platform/gfx/picture_checks.h"

#include <algorithm>
#include <cstring>

namespace gfx::pictures {

// Only the leading bytes are compared, so BMP is accepted on its two-byte mark alone and whatever
// follows is left to StatedSize and the decoder.
std::optional<Format> AcceptedFormat(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return Format::Png;
    if (bytes.starts_with("\xFF\xD8\xFF")) return Format::Jpeg;
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return Format::Gif;
    if (bytes.starts_with("BM")) return Format::Bmp;
    return std::nullopt;
}

const char* FormatName(Format format) {
    switch (format) {
        case Format::Png: return "png";
        case Format::Jpeg: return "jpeg";
        case Format::Gif: return "gif";
        case Format::Bmp: return "bmp";
    }
    return "";
}

// Reading stops at a read error, at a zero-byte read, or at the first check made while more than
// `limit` bytes are held. A failed seek gives an empty string, as does an empty stream.
std::string ReadWholeStream(IStream* stream, std::size_t limit) {
    std::string bytes;
    if (stream->SeekFromStart(0) != S_OK) return bytes;
    char chunk[16384];
    while (bytes.size() <= limit) {
        ULONG read = 0;
        if (stream->Read(chunk, sizeof chunk, &read) != S_OK || read == 0) break;
        bytes.append(chunk, read);
    }
    return bytes;
}

GifLayout ScanGif(std::string_view bytes) {
    GifLayout layout;
    const auto size = bytes.size();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Thirteen bytes hold the signature, the version and the logical screen descriptor. Shorter
    // input gives a layout with a zero canvas, no delays and a wholePicturesEnd of 0.
    if (size < 13 || std::memcmp(p, "GIF", 3) != 0) return layout;
    int canvasWidth = p[6] | (p[7] << 8);
    int canvasHeight = p[8] | (p[9] << 8);
    std::size_t at = 13;
    // Bit 7 of the packed byte flags a global color table of 3 * 2^(n+1) bytes, where n is its low
    // three bits: n = 7 skips 768 bytes.
    if (p[10] & 0x80) at += 3u * (2u << (p[10] & 7));
    // Skips a chain of data sub-blocks; false when it runs past the end.
    auto skipSubBlocks = [&] {
        while (at < size) {
            const unsigned length = p[at++];
            if (length == 0) return true;
            // `at` may land past the end here, and the loop test then reports the chain as cut
            // off.
            at += length;
        }
        return false;
    };
    std::vector<std::uint32_t> delays;
    bool anyControl = false;
    std::uint32_t pendingDelay = 0;
    // Each pass consumes one block by its introducer byte, and any other byte ends the walk.
    while (at < size) {
        const unsigned char introducer = p[at++];
        if (introducer == 0x21) {  // extension
            if (at >= size) break;
            const unsigned char label = p[at++];
            // A graphic control extension whose data block holds at least 4 bytes carries a
            // little-endian delay in bytes 2 and 3 of that block. The delay applies to the next
            // picture only, and skipSubBlocks then skips from the block's size byte on, the
            // control block included.
            if (label == 0xF9 && at + 5 <= size && p[at] >= 4) {
                pendingDelay = p[at + 2] | (p[at + 3] << 8);
                anyControl = true;
            }
            if (!skipSubBlocks()) break;
        } else if (introducer == 0x2C) {  // picture
            // Nine descriptor bytes follow: left, top, width and height as 16-bit values, then the
            // packed byte. A picture at left 10 with width 300 grows a 256-wide screen to a
            // 310-wide canvas.
            if (at + 9 > size) break;
            const int left = p[at] | (p[at + 1] << 8);
            const int top = p[at + 2] | (p[at + 3] << 8);
            canvasWidth = std::max(canvasWidth, left + (p[at + 4] | (p[at + 5] << 8)));
            canvasHeight = std::max(canvasHeight, top + (p[at + 6] | (p[at + 7] << 8)));
            const unsigned char packed = p[at + 8];
            at += 9;
            if (packed & 0x80) at += 3u * (2u << (packed & 7));
            // The delay is recorded before the image data is skipped. A picture whose data is cut
            // off therefore still has a delay, but it does not move wholePicturesEnd.
            delays.push_back(pendingDelay);
            pendingDelay = 0;
            ++at;  // LZW minimum code size
            if (!skipSubBlocks()) break;
            layout.wholePicturesEnd = at;
        } else {  // trailer or garbage
            break;
        }
    }
    // Without any control extension, delays stays nullopt even when pictures were found.
    if (anyControl) layout.delays = std::move(delays);
    layout.canvas = {canvasWidth, canvasHeight};
    return layout;
}

namespace {

std::uint32_t Big16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
std::uint32_t Big32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
std::uint32_t Little16(const unsigned char* p) { return p[0] | (p[1] << 8); }
// The cast sign-extends, so a field whose top byte has bit 7 set reads as negative, which the BMP
// checks test for.
std::int64_t Little32(const unsigned char* p) {
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                     (std::uint32_t{p[3]} << 24));
}

// The frame size of the first start-of-frame marker, walking the segments before it.
std::optional<PictureSize> JpegSize(const unsigned char* p, std::size_t size) {
    // The walk starts past the 2-byte start marker. Each segment is 0xFF, a marker byte and, for
    // most markers, a big-endian length that counts itself. Any other byte where a marker should
    // be ends the walk with nullopt.
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (p[at] != 0xFF) return std::nullopt;
        const unsigned char marker = p[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::uint32_t length = Big16(p + at + 2);
        // The three codes excluded from the range are not taken as frames, so their segments are
        // skipped by length like any other.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                           marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > size) return std::nullopt;
            // Height sits at +5 and width at +7, after the length and one precision byte, so the
            // pair is swapped into PictureSize order.
            return PictureSize{static_cast<int>(Big16(p + at + 7)), static_cast<int>(Big16(p + at + 5))};
        }
        // A length below 2 cannot cover its own field and would not advance, so it ends the walk.
        if (length < 2) return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureSize> StatedSize(std::string_view bytes, Format format) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::optional<PictureSize> stated;
    switch (format) {
        case Format::Png:
            // The first chunk is IHDR: width and height right after its type.
            if (size >= 24 && std::memcmp(p + 12, "IHDR", 4) == 0) {
                const std::uint32_t width = Big32(p + 16), height = Big32(p + 20);
                // Sides above the int range are refused rather than wrapping negative in the cast.
                if (width <= 0x7FFFFFFF && height <= 0x7FFFFFFF) {
                    stated = PictureSize{static_cast<int>(width), static_cast<int>(height)};
                }
            }
            break;
        case Format::Jpeg:
            stated = JpegSize(p, size);
            break;
        case Format::Gif:
            // This is the canvas as grown by the pictures, not the logical screen alone.
            if (size >= 13) stated = ScanGif(bytes).canvas;
            break;
        case Format::Bmp:
            if (size >= 26) {
                const std::int64_t header = Little32(p + 14);
                if (header == 12) {  // the OS/2 core header: 16-bit sides
                    stated = PictureSize{static_cast<int>(Little16(p + 18)),
                                         static_cast<int>(Little16(p + 20))};
                } else if (header >= 40 && size >= 26) {
                    // Negative heights are top-down rows; the sides are what count.
                    const std::int64_t width = Little32(p + 18), height = Little32(p + 22);
                    // Width must be positive, while the sign of height only marks row order.
                    // INT32_MIN has no positive counterpart in 32 bits, so it is refused before
                    // the sign is dropped.
                    if (width > 0 && width <= 0x7FFFFFFF && height != INT32_MIN) {
                        stated = PictureSize{static_cast<int>(width),
                                             static_cast<int>(height < 0 ? -height : height)};
                    }
                }
            }
            break;
    }
    // A zero side from any format gives nullopt, so callers only ever see positive sizes.
    if (!stated || stated->width < 1 || stated->height < 1) return std::nullopt;
    return stated;
}

bool WithinLimits(PictureSize size, const PictureLimits& limits) {
    // The product is taken in 64 bits: 2048 x 2048 gives 4,194,304 pixels, and at 4 bytes a pixel
    // that is 16,777,216 decoded bytes.
    const std::int64_t pixels = std::int64_t{size.width} * size.height;
    return size.width > 0 && size.height > 0 && pixels <= limits.maxPixels &&
           pixels * kBytesPerPixel <= limits.maxDecodedBytes;
}

std::string DelayBytes(std::vector<std::uint32_t> delays, std::size_t frames) {
    // One value per decoded frame: a frame the decoder dropped has no delay, one the
    // block walk missed gets 0.
    delays.resize(frames, 0);
    // Delays {10, 20, 30} with 2 frames become {10, 20}, which gives 8 bytes: 0A 00 00 00 14 00 00
    // 00. With 4 frames a trailing 0 is added instead.
    std::string value(delays.size() * 4, '\0');
    for (std::size_t i = 0; i < delays.size(); ++i) {
        for (int b = 0; b < 4; ++b) {
            value[i * 4 + b] = static_cast<char>((delays[i] >> (8 * b)) & 0xFF);
        }
    }
    return value;
}

}  // namespace gfx::pictures
