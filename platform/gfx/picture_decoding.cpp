#include "platform/gfx/picture_decoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/gfx_objects.h"

namespace gfx {
namespace {

// Far more frames than any picture the program shows; stops a hostile file from
// decoding without end.
constexpr int maximumFrames = 4096;
// The same for the decoded pixels of all frames together.
constexpr qsizetype maximumDecodedBytes = qsizetype{512} << 20;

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

// Reads a GIF's block structure for the delay of each picture, taken from the graphic
// control extension that precedes it. nullopt when no picture has such an extension,
// or for bytes that are no GIF. Stops quietly where the bytes end or turn invalid.
std::optional<std::vector<std::uint32_t>> GifFrameDelays(const std::string& bytes) {
    const auto size = bytes.size();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (size < 13 || std::memcmp(p, "GIF", 3) != 0) return std::nullopt;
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
    if (!anyControl) return std::nullopt;
    return delays;
}

}  // namespace

Status GdipLoadImageFromStream(IStream* stream, GpImage** image) {
    if (!stream || !image) return Status::InvalidParameter;
    const std::string bytes = ReadWholeStream(stream);
    if (bytes.empty()) return Status::UnknownImageFormat;

    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Pictures are shown as they are stored; no orientation tag turns them.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    if (format.isEmpty()) return Status::UnknownImageFormat;
    const bool animated = format == "gif";

    std::vector<QImage> frames;
    QImage frame;
    qsizetype decodedBytes = 0;
    while (static_cast<int>(frames.size()) < maximumFrames && reader.read(&frame)) {
        if (frame.isNull()) break;
        if (!frames.empty() && frame.size() != frames.front().size()) break;
        frames.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        decodedBytes += frames.back().sizeInBytes();
        if (decodedBytes > maximumDecodedBytes) break;
        if (!animated) break;
    }
    if (frames.empty()) return Status::UnknownImageFormat;

    auto* decoded = new GpImage;
    decoded->frames = std::move(frames);
    decoded->animated = animated;
    if (animated) {
        if (auto delays = GifFrameDelays(bytes)) {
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

}  // namespace gfx
