#include "platform/gfx/picture_decoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/gfx_objects.h"

namespace gfx {
namespace {

constexpr std::int64_t kBytesPerPixel = 4;

// The accepted formats, by the bytes they start with, as Qt names them.
const char* AcceptedFormat(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "png";
    if (bytes.starts_with("\xFF\xD8\xFF")) return "jpeg";
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "gif";
    if (bytes.starts_with("BM")) return "bmp";
    return nullptr;
}

// A reader over `data` that decodes only `format`: no other plugin is asked.
void PrepareReader(QImageReader& reader, const char* format) {
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    // Pictures are shown as they are stored; no orientation tag turns them.
    reader.setAutoTransform(false);
}

std::string ReadWholeStream(IStream* stream) {
    std::string bytes;
    if (stream->SeekFromStart(0) != S_OK) return bytes;
    char chunk[16384];
    for (;;) {
        ULONG read = 0;
        if (stream->Read(chunk, sizeof chunk, &read) != S_OK || read == 0) break;
        bytes.append(chunk, read);
    }
    return bytes;
}

// What a GIF's block structure tells before any picture is decoded.
struct GifLayout {
    // The delay of each picture, taken from the graphic control extension that
    // precedes it; nullopt when no picture has such an extension.
    std::optional<std::vector<std::uint32_t>> delays;
    // The canvas every frame is decoded at: the logical screen, grown to hold any
    // picture that reaches beyond it.
    QSize canvas;
};

// Walks a GIF's blocks; stops quietly where the bytes end or turn invalid.
GifLayout ScanGif(std::string_view bytes) {
    GifLayout layout;
    const auto size = bytes.size();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (size < 13 || std::memcmp(p, "GIF", 3) != 0) return layout;
    int canvasWidth = p[6] | (p[7] << 8);
    int canvasHeight = p[8] | (p[9] << 8);
    std::size_t at = 13;
    if (p[10] & 0x80) at += 3u * (2u << (p[10] & 7));
    // Skips a chain of data sub-blocks; false when it runs past the end.
    auto skipSubBlocks = [&] {
        while (at < size) {
            const unsigned length = p[at++];
            if (length == 0) return true;
            at += length;
        }
        return false;
    };
    std::vector<std::uint32_t> delays;
    bool anyControl = false;
    std::uint32_t pendingDelay = 0;
    while (at < size) {
        const unsigned char introducer = p[at++];
        if (introducer == 0x21) {  // extension
            if (at >= size) break;
            const unsigned char label = p[at++];
            if (label == 0xF9 && at + 5 <= size && p[at] >= 4) {
                pendingDelay = p[at + 2] | (p[at + 3] << 8);
                anyControl = true;
            }
            if (!skipSubBlocks()) break;
        } else if (introducer == 0x2C) {  // picture
            if (at + 9 > size) break;
            const int left = p[at] | (p[at + 1] << 8);
            const int top = p[at + 2] | (p[at + 3] << 8);
            canvasWidth = std::max(canvasWidth, left + (p[at + 4] | (p[at + 5] << 8)));
            canvasHeight = std::max(canvasHeight, top + (p[at + 6] | (p[at + 7] << 8)));
            const unsigned char packed = p[at + 8];
            at += 9;
            if (packed & 0x80) at += 3u * (2u << (packed & 7));
            delays.push_back(pendingDelay);
            pendingDelay = 0;
            ++at;  // LZW minimum code size
            if (!skipSubBlocks()) break;
        } else {  // trailer or garbage
            break;
        }
    }
    if (anyControl) layout.delays = std::move(delays);
    layout.canvas = QSize(canvasWidth, canvasHeight);
    return layout;
}

// The size each decoded frame will have, when it is within `limits`: for a GIF its
// canvas (the reader reports only the first picture's own size), else the size the
// header states.
std::optional<QSize> CheckedSize(QImageReader& reader, std::string_view bytes, const char* format,
                                 const PictureLimits& limits) {
    const QSize size = std::string_view(format) == "gif" ? ScanGif(bytes).canvas : reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    const std::int64_t pixels = std::int64_t{size.width()} * size.height();
    if (pixels > limits.maxPixels || pixels * kBytesPerPixel > limits.maxDecodedBytes) {
        return std::nullopt;
    }
    return size;
}

}  // namespace

Status GdipLoadImageFromStream(IStream* stream, GpImage** image) {
    if (!stream || !image) return Status::InvalidParameter;
    const std::string bytes = ReadWholeStream(stream);
    if (bytes.empty()) return Status::UnknownImageFormat;
    const char* const format = AcceptedFormat(bytes);
    if (!format) return Status::UnknownImageFormat;
    if (bytes.size() > kPictureLimits.maxEncodedBytes) return Status::OutOfMemory;

    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    PrepareReader(reader, format);
    if (!reader.canRead()) return Status::UnknownImageFormat;
    const std::optional<QSize> size = CheckedSize(reader, bytes, format, kPictureLimits);
    if (!size) return Status::OutOfMemory;
    const bool animated = std::string_view(format) == "gif";

    // Every frame has the stated size, so the bounds are known before each decode.
    const std::int64_t frameBytes = std::int64_t{size->width()} * size->height() * kBytesPerPixel;
    std::vector<QImage> frames;
    QImage frame;
    std::int64_t decodedBytes = 0;
    while (static_cast<int>(frames.size()) < kPictureLimits.maxFrames &&
           decodedBytes + frameBytes <= kPictureLimits.maxDecodedBytes && reader.read(&frame)) {
        if (frame.isNull()) break;
        if (!frames.empty() && frame.size() != frames.front().size()) break;
        frames.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        decodedBytes += frames.back().sizeInBytes();
        if (!animated) break;
    }
    if (frames.empty()) return Status::UnknownImageFormat;

    auto* decoded = new GpImage;
    decoded->frames = std::move(frames);
    decoded->animated = animated;
    if (animated) {
        if (auto delays = ScanGif(bytes).delays) {
            // One value per decoded frame: a frame the decoder dropped has no delay,
            // one the block walk missed gets 0.
            delays->resize(decoded->frames.size(), 0);
            ImagePropertyData property;
            property.id = PropertyTagFrameDelay;
            property.type = PropertyTagTypeLong;
            property.value.resize(delays->size() * 4);
            for (std::size_t i = 0; i < delays->size(); ++i) {
                const std::uint32_t v = (*delays)[i];
                for (int b = 0; b < 4; ++b) {
                    property.value[i * 4 + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
                }
            }
            decoded->properties.push_back(std::move(property));
        }
    }
    *image = decoded;
    return Status::Ok;
}

std::string PictureForDisplay(std::string_view bytes, int width, int height) {
    const PictureLimits& limits = kNetworkPictureLimits;
    const char* const format = AcceptedFormat(bytes);
    if (!format || bytes.size() > limits.maxEncodedBytes) return {};
    const bool scaled = width > 0 && height > 0;
    if (scaled && std::int64_t{width} * height > limits.maxPixels) return {};

    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    PrepareReader(reader, format);
    if (!reader.canRead() || !CheckedSize(reader, bytes, format, limits)) return {};
    if (scaled) reader.setScaledSize(QSize(width, height));
    QImage first;
    if (!reader.read(&first) || first.isNull()) return {};

    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    if (!first.convertToFormat(QImage::Format_ARGB32).save(&out, "png")) return {};
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

}  // namespace gfx
