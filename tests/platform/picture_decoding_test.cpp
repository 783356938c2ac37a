// Decoding pictures from outside: only PNG, JPEG, BMP and GIF, within named bounds,
// and network pictures at their display size.

#include "platform/gfx/picture_decoding.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <memory>

#include "platform/gfx/gfx_objects.h"

namespace {

void Put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void Put32(std::string& out, unsigned value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A GIF whose logical screen is `width` x `height` and whose `frames` pictures are a
// single pixel each: a few bytes per frame, yet every frame decodes at screen size.
std::string GifBomb(unsigned width, unsigned height, int frames) {
    std::string out = "GIF89a";
    Put16(out, width);
    Put16(out, height);
    out += std::string("\0\0\0", 3);  // no global colour table
    for (int i = 0; i < frames; ++i) {
        out += "\x2C";
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 1);
        Put16(out, 1);
        out += "\x80";                                  // local table of two colours
        out += std::string("\xFF\0\0\0\0\xFF", 6);      // red, blue
        out += std::string("\x02\x02\x44\x01\x00", 5);  // LZW: clear, 0, end
    }
    return out + "\x3B";
}

std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// An 8-bit grey TIFF of one pixel, uncompressed.
std::string TinyTiff() {
    std::string out = "II*";
    out.push_back(0);
    Put32(out, 8);
    const unsigned entries[][3] = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8},
                                   {259, 3, 1}, {262, 3, 1}, {273, 4, 122},
                                   {277, 3, 1}, {278, 3, 1}, {279, 4, 1}};
    Put16(out, 9);
    for (const auto& entry : entries) {
        Put16(out, entry[0]);
        Put16(out, entry[1]);
        Put32(out, 1);
        Put32(out, entry[2]);
    }
    Put32(out, 0);
    out.push_back(static_cast<char>(0x80));
    return out;
}

struct Decoded {
    gfx::Status status;
    gfx::GpImage* image = nullptr;
    ~Decoded() {
        if (image) gfx::GdipDisposeImage(image);
    }
};

// Decodes through a global memory stream, as the engine does.
void Decode(const std::string& bytes, Decoded& decoded) {
    gfx::HGLOBAL block = gfx::GlobalAlloc(gfx::GHND, bytes.size());
    std::memcpy(gfx::GlobalLock(block), bytes.data(), bytes.size());
    gfx::GlobalUnlock(block);
    gfx::IStream* stream = nullptr;
    gfx::CreateStreamOnHGlobal(block, 1, &stream);
    decoded.status = gfx::GdipLoadImageFromStream(stream, &decoded.image);
    stream->Release();
}

class PictureDecodingTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application.reset(); }
    static inline std::unique_ptr<QGuiApplication> application;
};

// Formats other than the four never reach a decoder, though Qt would decode every
// one of these.
TEST_F(PictureDecodingTest, OnlyPngJpegBmpAndGifAreAccepted) {
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"png", Encoded(Filled(3, 2, 0xFF102030), "png"), true},
        {"jpeg", Encoded(Filled(3, 2, 0xFF102030), "jpeg"), true},
        {"bmp", Encoded(Filled(3, 2, 0xFF102030), "bmp"), true},
        {"gif", GifBomb(3, 2, 1), true},
        {"tiff", TinyTiff(), false},
        {"ppm", std::string("P6\n1 1\n255\n\xFF\0\0", 14), false},
        {"xpm", "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c #FF0000\",\n\"a\"};\n",
         false},
        {"xbm", "#define x_width 1\n#define x_height 1\nstatic char x_bits[] = {0x01};\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(QImage::fromData(QByteArray::fromStdString(c.bytes)).isNull())
            << "the fixture is no picture Qt decodes";
        Decoded decoded;
        Decode(c.bytes, decoded);
        EXPECT_EQ(decoded.status == gfx::Status::Ok, c.accepted);
        EXPECT_EQ(gfx::PictureForDisplay(c.bytes, 72, 96).empty(), !c.accepted);
    }
}

// A few hundred bytes that would decode to gigabytes: refused from the header, or
// cut at the decoded-bytes bound.
TEST_F(PictureDecodingTest, PictureBombsStayWithinTheirBounds) {
    const std::string screenBomb = GifBomb(4000, 4000, 40);
    ASSERT_LT(screenBomb.size(), 1000u);
    Decoded refused;
    Decode(screenBomb, refused);
    EXPECT_EQ(refused.status, gfx::Status::OutOfMemory);
    EXPECT_EQ(refused.image, nullptr);
    EXPECT_EQ(gfx::PictureForDisplay(screenBomb, 72, 96), "");

    // 1000 x 1000 is within the pixel bound; 200 such frames are not within the bytes.
    const std::string frameBomb = GifBomb(1000, 1000, 200);
    Decoded cut;
    Decode(frameBomb, cut);
    ASSERT_EQ(cut.status, gfx::Status::Ok);
    const std::int64_t frameBytes = 1000 * 1000 * 4;
    EXPECT_LE(static_cast<std::int64_t>(cut.image->frames.size()),
              gfx::kPictureLimits.maxDecodedBytes / frameBytes);
    EXPECT_GE(cut.image->frames.size(), 1u);
}

// Network pictures: the first frame at the size it is shown, encoded again as PNG;
// too many pixels or bytes are refused.
TEST_F(PictureDecodingTest, NetworkPictureIsItsFirstFrameAtDisplaySize) {
    const std::string png = Encoded(Filled(300, 400, 0xFF2040C0), "png");
    std::string padded = png;
    padded.resize(gfx::kNetworkPictureLimits.maxEncodedBytes + 1, '\0');
    ASSERT_FALSE(QImage::fromData(QByteArray::fromStdString(padded)).isNull());
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
        QSize shown;  // empty: refused
    } cases[] = {
        {"png scaled", png, 72, 96, QSize(72, 96)},
        {"jpeg scaled", Encoded(Filled(1200, 1600, 0xFF808080), "jpeg"), 72, 96, QSize(72, 96)},
        {"gif first frame", GifBomb(50, 40, 3), 72, 96, QSize(72, 96)},
        {"natural size", png, 0, 0, QSize(300, 400)},
        {"too many pixels", Encoded(Filled(1500, 1500, 0xFF000000), "png"), 72, 96, QSize()},
        {"too many bytes", padded, 72, 96, QSize()},
        {"no picture", "GIF89a but not really", 72, 96, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = gfx::PictureForDisplay(c.bytes, c.width, c.height);
        if (c.shown.isEmpty()) {
            EXPECT_EQ(shown, "");
            continue;
        }
        ASSERT_TRUE(shown.starts_with("\x89PNG"));
        Decoded decoded;
        Decode(shown, decoded);
        ASSERT_EQ(decoded.status, gfx::Status::Ok);
        EXPECT_EQ(decoded.image->frames.size(), 1u);
        EXPECT_EQ(decoded.image->frames.front().size(), c.shown);
    }
}

}  // namespace
