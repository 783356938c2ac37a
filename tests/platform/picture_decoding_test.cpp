// Decoding pictures from outside: only PNG, JPEG, BMP and GIF, within named bounds,
// and network pictures at their display size.

#include "platform/gfx/picture_decoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "picture_encoding.h"

#ifndef _WIN32
#include <QGuiApplication>
#endif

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

std::string Encoded(int width, int height, std::uint32_t colour, const char* format) {
    return test_pictures::EncodedFilled(width, height, colour, format);
}

// The CRC of a PNG chunk (type and data), so that a changed header still checks.
std::uint32_t PngCrc(const std::string& bytes, std::size_t from, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < from + count; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBig32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// Small pictures whose headers state `side` x `side` pixels.
std::string PngStating(std::string png, std::uint32_t side) {
    PutBig32(png, 16, side);
    PutBig32(png, 20, side);
    PutBig32(png, 29, PngCrc(png, 12, 17));  // IHDR: type and 13 data bytes
    return png;
}
std::string JpegStating(std::string jpeg, unsigned side) {
    const std::size_t frame = jpeg.find("\xFF\xC0");
    if (frame == std::string::npos) return {};
    for (std::size_t at : {frame + 5, frame + 7}) {
        jpeg[at] = static_cast<char>(side >> 8);
        jpeg[at + 1] = static_cast<char>(side & 0xFF);
    }
    return jpeg;
}
std::string BmpStating(std::string bmp, unsigned side) {
    for (std::size_t at : {std::size_t{18}, std::size_t{22}}) {
        bmp[at] = static_cast<char>(side & 0xFF);
        bmp[at + 1] = static_cast<char>((side >> 8) & 0xFF);
        bmp[at + 2] = bmp[at + 3] = 0;
    }
    return bmp;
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

struct Size {
    gfx::UINT width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

Size SizeOf(gfx::GpImage* image) {
    Size size;
    gfx::GdipGetImageWidth(image, &size.width);
    gfx::GdipGetImageHeight(image, &size.height);
    return size;
}

gfx::UINT TimeFrames(gfx::GpImage* image) {
    gfx::UINT count = 0;
    gfx::GdipImageGetFrameCount(image, &gfx::FrameDimensionTime, &count);
    return count;
}

class PictureDecodingTest : public ::testing::Test {
#ifndef _WIN32
  protected:
    // Qt's picture plugins are found through the application.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application.reset(); }
    static inline std::unique_ptr<QGuiApplication> application;
#endif
};

// Formats other than the four never reach a decoder, though Qt would decode every
// one of these (GDI+ on Windows decodes the TIFF; it has no reader for the rest).
TEST_F(PictureDecodingTest, OnlyPngJpegBmpAndGifAreAccepted) {
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"png", Encoded(3, 2, 0xFF102030, "png"), true},
        {"jpeg", Encoded(3, 2, 0xFF102030, "jpeg"), true},
        {"bmp", Encoded(3, 2, 0xFF102030, "bmp"), true},
        {"gif", GifBomb(3, 2, 1), true},
        {"tiff", TinyTiff(), false},
        {"ppm", std::string("P6\n1 1\n255\n\xFF\0\0", 14), false},
        {"xpm", "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c #FF0000\",\n\"a\"};\n",
         false},
        {"xbm", "#define x_width 1\n#define x_height 1\nstatic char x_bits[] = {0x01};\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifndef _WIN32
        ASSERT_TRUE(test_pictures::PlatformDecodes(c.bytes)) << "the fixture is no picture Qt decodes";
#else
        if (c.name == std::string("tiff")) {
            ASSERT_TRUE(test_pictures::PlatformDecodes(c.bytes)) << "GDI+ decodes no such TIFF";
        }
#endif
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

    // Every format's header read before a decoder sees the bytes.
    const std::string stated[] = {
        PngStating(Encoded(4, 4, 0xFF102030, "png"), 30000),
        JpegStating(Encoded(4, 4, 0xFF102030, "jpeg"), 30000),
        BmpStating(Encoded(4, 4, 0xFF102030, "bmp"), 30000),
    };
    for (const std::string& bomb : stated) {
        ASSERT_FALSE(bomb.empty());
        Decoded decoded;
        Decode(bomb, decoded);
        EXPECT_EQ(decoded.status, gfx::Status::OutOfMemory) << bomb.substr(0, 4);
        EXPECT_EQ(gfx::PictureForDisplay(bomb, 72, 96), "");
    }

    // 1000 x 1000 is within the pixel bound; 200 such frames are not within the bytes.
    const std::string frameBomb = GifBomb(1000, 1000, 200);
    Decoded cut;
    Decode(frameBomb, cut);
    ASSERT_EQ(cut.status, gfx::Status::Ok);
    const std::int64_t frameBytes = 1000 * 1000 * 4;
    EXPECT_LE(static_cast<std::int64_t>(TimeFrames(cut.image)),
              gfx::kPictureLimits.maxDecodedBytes / frameBytes);
    EXPECT_GE(TimeFrames(cut.image), 1u);
}

// Pictures cut off before their first picture is whole, and one whose header
// states more pixels than its bytes hold: refused, never half shown.
TEST_F(PictureDecodingTest, CutOffPicturesAreRefused) {
    const std::string png = Encoded(40, 30, 0xFF2040C0, "png");
    const std::string jpeg = Encoded(40, 30, 0xFF2040C0, "jpeg");
    const std::string gif = GifBomb(40, 30, 1);
    std::string hollowBmp = Encoded(4, 4, 0xFF2040C0, "bmp").substr(0, 54);
    hollowBmp[18] = 100;  // 100 x 4 stated, rows of 4 x 4 at most, and none given
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"png: signature and header only", png.substr(0, 33)},
        {"png: half its data", png.substr(0, png.size() / 2)},
        {"jpeg: before its frame header", jpeg.substr(0, 20)},
        {"gif: screen only", gif.substr(0, 13)},
        {"gif: inside the first picture", gif.substr(0, 20)},
        {"bmp: rows missing", hollowBmp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded decoded;
        Decode(c.bytes, decoded);
        EXPECT_NE(decoded.status, gfx::Status::Ok);
        EXPECT_EQ(decoded.image, nullptr);
        EXPECT_EQ(gfx::PictureForDisplay(c.bytes, 72, 96), "");
    }
}

// Network pictures: the first frame at the size it is shown, encoded again as PNG;
// too many pixels or bytes are refused.
TEST_F(PictureDecodingTest, NetworkPictureIsItsFirstFrameAtDisplaySize) {
    const std::string png = Encoded(300, 400, 0xFF2040C0, "png");
    std::string padded = png;
    padded.resize(gfx::kNetworkPictureLimits.maxEncodedBytes + 1, '\0');
    ASSERT_TRUE(test_pictures::PlatformDecodes(padded));
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
        Size shown;  // 0 x 0: refused
    } cases[] = {
        {"png scaled", png, 72, 96, Size{72, 96}},
        {"jpeg scaled", Encoded(1200, 1600, 0xFF808080, "jpeg"), 72, 96, Size{72, 96}},
        {"gif first frame", GifBomb(50, 40, 3), 72, 96, Size{72, 96}},
        {"natural size", png, 0, 0, Size{300, 400}},
        {"too many pixels", Encoded(1500, 1500, 0xFF000000, "png"), 72, 96, Size{}},
        {"too many bytes", padded, 72, 96, Size{}},
        {"no picture", "GIF89a but not really", 72, 96, Size{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = gfx::PictureForDisplay(c.bytes, c.width, c.height);
        if (c.shown == Size{}) {
            EXPECT_EQ(shown, "");
            continue;
        }
        ASSERT_TRUE(shown.starts_with("\x89PNG"));
        Decoded decoded;
        Decode(shown, decoded);
        ASSERT_EQ(decoded.status, gfx::Status::Ok);
        EXPECT_EQ(TimeFrames(decoded.image), 0u);  // a still picture
        EXPECT_EQ(SizeOf(decoded.image), c.shown);
    }
}

}  // namespace
