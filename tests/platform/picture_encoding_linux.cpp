/*
 * Fills a QImage with one ARGB colour and saves it in the named format through a QBuffer into
 * bytes; decoding is judged by whether QImage::fromData yields a non-null image.
 */
#include "picture_encoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace test_pictures {

std::string EncodedFilled(int width, int height, std::uint32_t color, const char* format) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool PlatformDecodes(const std::string& bytes) {
    return !QImage::fromData(QByteArray::fromStdString(bytes)).isNull();
}

}  // namespace test_pictures
