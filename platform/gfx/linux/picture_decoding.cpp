/*
 * Decodes pictures with Qt image readers under fixed limits. Both entry points first identify the
 * format from the bytes. They then read through a QImageReader locked to that format and check the
 * stated size against the limits before any decoding. GdipLoadImageFromStream keeps GIF frames
 * within frame-count and decoded-byte budgets and records frame delays. PictureForDisplay decodes
 * one frame, scaled if asked, and re-encodes it as PNG.
 */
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
#include "platform/gfx/picture_checks.h"

namespace gfx {
namespace {

// A reader over `data` that decodes only `format`: no other plugin is asked.
void PrepareReader(QImageReader& reader, const char* format) {
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    // Pictures are shown as they are stored; no orientation tag turns them.
    reader.setAutoTransform(false);
}

// The size each decoded frame will have, when it is within `limits`: for a GIF its
// canvas (the reader reports only the first picture's own size), else the size the
// header states.
std::optional<QSize> CheckedSize(QImageReader& reader, std::string_view bytes, const char* format,
                                 const PictureLimits& limits) {
    const pictures::PictureSize canvas = pictures::ScanGif(bytes).canvas;
    const QSize size =
        std::string_view(format) == "gif" ? QSize(canvas.width, canvas.height) : reader.size();
    // An unknown, zero or negative size is rejected along with one over the limits.
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    if (!pictures::WithinLimits({size.width(), size.height()}, limits)) return std::nullopt;
    return size;
}

}  // namespace

Status GdipLoadImageFromStream(IStream* stream, GpImage** image) {
    if (!stream || !image) return Status::InvalidParameter;
    // The format is identified before the size check, so an unrecognised stream reports
    // UnknownImageFormat and only a recognised oversized one reports OutOfMemory.
    const std::string bytes = pictures::ReadWholeStream(stream, kPictureLimits.maxEncodedBytes);
    if (bytes.empty()) return Status::UnknownImageFormat;
    const auto accepted = pictures::AcceptedFormat(bytes);
    if (!accepted) return Status::UnknownImageFormat;
    const char* const format = pictures::FormatName(*accepted);
    if (bytes.size() > kPictureLimits.maxEncodedBytes) return Status::OutOfMemory;

    // fromRawData does not copy, so bytes must outlive buffer and reader.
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
    const std::int64_t frameBytes =
        std::int64_t{size->width()} * size->height() * pictures::kBytesPerPixel;
    std::vector<QImage> frames;
    QImage frame;
    std::int64_t decodedBytes = 0;
    // Decoding stops at maxFrames, before a frame that would take decodedBytes past
    // maxDecodedBytes, or when the reader fails. It also stops at a null frame, at a frame of
    // another size, and after the first frame of a still picture. The budget is checked with the
    // stated frameBytes but charged with each converted frame's actual size.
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
        if (auto delays = pictures::ScanGif(bytes).delays) {
            ImagePropertyData property;
            property.id = PropertyTagFrameDelay;
            property.type = PropertyTagTypeLong;
            // DelayBytes is given the decoded frame count, which may be lower than the number of
            // frames the GIF holds.
            property.value = pictures::DelayBytes(std::move(*delays), decoded->frames.size());
            decoded->properties.push_back(std::move(property));
        }
    }
    *image = decoded;
    return Status::Ok;
}

std::string PictureForDisplay(std::string_view bytes, int width, int height) {
    // Network limits, not the ones used for streams.
    const PictureLimits& limits = kNetworkPictureLimits;
    const auto accepted = pictures::AcceptedFormat(bytes);
    if (!accepted || bytes.size() > limits.maxEncodedBytes) return {};
    const char* const format = pictures::FormatName(*accepted);
    const bool scaled = width > 0 && height > 0;
    // A requested size is used only when both sides are positive, and its pixel count is checked
    // too.
    if (scaled && std::int64_t{width} * height > limits.maxPixels) return {};

    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    PrepareReader(reader, format);
    // The picture's own stated size is also checked, before any scaling.
    if (!reader.canRead() || !CheckedSize(reader, bytes, format, limits)) return {};
    if (scaled) reader.setScaledSize(QSize(width, height));
    QImage first;
    if (!reader.read(&first) || first.isNull()) return {};

    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    // Only the first frame is returned, as straight-alpha PNG; any failure gives an empty string.
    if (!first.convertToFormat(QImage::Format_ARGB32).save(&out, "png")) return {};
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

}  // namespace gfx
