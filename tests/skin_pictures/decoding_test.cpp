// Decoding encoded pictures, and the stream object that keeps their bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "picture_bytes.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/picture_decoding.h"
#include "skin/memory_stream.h"

namespace {

using namespace test_pictures;

// Decodes each byte string through one shared MemoryStream and collects every successfully decoded
// image so that TearDown disposes all of them.
class DecodingTest : public UserInterfaceTest {
protected:
    // Decodes through a MemoryStream as the engine does; nullptr when it fails.
    gfx::GpImage* Decode(const std::string& bytes) {
        // An image joins images only when decoding succeeds, so TearDown never disposes a null
        // pointer.
        gfx::GpImage* image = nullptr;
        if (gfx::GdipLoadImageFromStream(stream.LoadBytes(bytes), &image) != gfx::Status::Ok) {
            return nullptr;
        }
        images.push_back(image);
        return image;
    }

    static gfx::UINT TimeFrames(gfx::GpImage* image) {
        // Starts at 99 so that a call that leaves the count untouched cannot pass for 0.
        gfx::UINT count = 99;
        EXPECT_EQ(gfx::GdipImageGetFrameCount(image, &gfx::FrameDimensionTime, &count),
                  gfx::Status::Ok);
        return count;
    }

    // The frame-delay property's values; nullopt when the picture has none.
    static std::optional<std::vector<std::uint32_t>> Delays(gfx::GpImage* image) {
        // The size covers the PropertyItem header together with its value bytes.
        gfx::UINT size = 0;
        if (gfx::GdipGetPropertyItemSize(image, gfx::PropertyTagFrameDelay, &size) !=
            gfx::Status::Ok) {
            return std::nullopt;
        }
        // Allocated in 8-byte units and rounded up, which gives at least size bytes and 8-byte
        // alignment for the PropertyItem header.
        std::vector<std::uint64_t> buffer(size / 8 + 1);
        auto* item = reinterpret_cast<gfx::PropertyItem*>(buffer.data());
        EXPECT_EQ(gfx::GdipGetPropertyItem(image, gfx::PropertyTagFrameDelay, size, item),
                  gfx::Status::Ok);
        EXPECT_EQ(item->type, gfx::PropertyTagTypeLong);
        // length is in bytes, and each LONG value takes 4 bytes, one per frame.
        std::vector<std::uint32_t> values(item->length / 4);
        std::memcpy(values.data(), item->value, values.size() * 4);
        return values;
    }

    void TearDown() override {
        for (auto* image : images) gfx::GdipDisposeImage(image);
    }

    // Reused across Decode calls, with each call loading new bytes into it.
    MemoryStream stream;
    std::vector<gfx::GpImage*> images;
};

TEST_F(DecodingTest, StillPicturesDecodeToTheirSizeWithoutTimeFrames) {
    struct Case {
        const char* name;
        std::string bytes;
        gfx::UINT width, height;
    };
    // Each case pairs encoder output with the width and height it was built at.
    const Case cases[] = {{"png", PngBytes(100, 40), 100, 40}, {"jpeg", JpegBytes(33, 17), 33, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::GpImage* image = Decode(c.bytes);
        ASSERT_NE(image, nullptr);
        gfx::UINT width = 0, height = 0;
        gfx::GdipGetImageWidth(image, &width);
        gfx::GdipGetImageHeight(image, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Still pictures report 0 frames in the time dimension.
        EXPECT_EQ(TimeFrames(image), 0u);
    }
    // The colour comes through (PNG is lossless).
    gfx::GpImage* png = Decode(PngBytes(4, 4, 0xFF3080C0));
    gfx::ARGB pixel = 0;
    gfx::GdipBitmapGetPixel(png, 2, 2, &pixel);
    EXPECT_EQ(pixel, 0xFF3080C0u);
    // JPEG is lossy: its colour comes back within rounding of the YCbCr conversion.
    gfx::GpImage* jpeg = Decode(JpegBytes(20, 12, 0xFF3080C0));
    ASSERT_NE(jpeg, nullptr);
    gfx::GdipBitmapGetPixel(jpeg, 17, 10, &pixel);
    for (int shift : {0, 8, 16, 24}) {
        const int got = static_cast<int>((pixel >> shift) & 0xFF);
        const int want = static_cast<int>((0xFF3080C0u >> shift) & 0xFF);
        EXPECT_NEAR(got, want, 3) << "bits from " << shift;
    }
}

TEST_F(DecodingTest, GifGivesEveryFrameAndItsDelayInHundredths) {
    // A 6 by 5 GIF with 3 frames; the delays read back exactly as they were encoded.
    gfx::GpImage* image = Decode(GifBytes(6, 5, 3, std::vector<int>{10, 25, 7}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(TimeFrames(image), 3u);
    EXPECT_EQ(Delays(image), (std::vector<std::uint32_t>{10, 25, 7}));
    // Each frame has its own pixels: frame i is palette grey i * 40.
    for (gfx::UINT frame = 0; frame < 3; ++frame) {
        // The frame is selected before the pixel is read. Frame 2, for example, is grey 80, so
        // 0xFF505050.
        gfx::GdipImageSelectActiveFrame(image, &gfx::FrameDimensionTime, frame);
        gfx::ARGB pixel = 0;
        gfx::GdipBitmapGetPixel(image, 3, 2, &pixel);
        const gfx::ARGB grey = frame * 40;
        EXPECT_EQ(pixel, 0xFF000000u | grey << 16 | grey << 8 | grey) << "frame " << frame;
    }
}

TEST_F(DecodingTest, GifWithoutControlBlocksHasFramesButNoDelayProperty) {
    // Built with no delays, so the delay property is absent and Delays answers nullopt.
    gfx::GpImage* image = Decode(GifBytes(4, 4, 3));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(TimeFrames(image), 3u);
    EXPECT_EQ(Delays(image), std::nullopt);
}

TEST_F(DecodingTest, MalformedBytesFailWithoutAPicture) {
    const std::string png = PngBytes(64, 64);
    const std::string gif = GifBytes(8, 8, 2, std::vector<int>{5, 5});
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Every case, including empty bytes and truncated headers or data, must leave Decode with
    // nullptr.
    const Case cases[] = {
        {"empty", ""},
        {"text", "this is not a picture at all"},
        {"png header only", png.substr(0, 30)},
        {"png cut in its data", png.substr(0, png.size() / 2)},
        {"gif header only", gif.substr(0, 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), nullptr);
    }
    // A GIF cut inside its second frame keeps the first whole one.
    const std::size_t secondFrame = gif.find('\x2C', gif.find('\x2C') + 1);
    gfx::GpImage* cut = Decode(gif.substr(0, secondFrame + 12));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(TimeFrames(cut), 1u);
    EXPECT_EQ(Delays(cut), std::vector<std::uint32_t>{5});
}

TEST_F(DecodingTest, MemoryStreamKeepsTheBytesAndCopiesReleaseThemOnce) {
    // The length 13 is given explicitly so that the embedded zero and the bytes after it are kept.
    const std::string bytes("\x89PNG and\0more", 13);
    ASSERT_NE(stream.LoadBytes(bytes), nullptr);
    EXPECT_EQ(stream.GetBytes(), bytes);
    EXPECT_EQ(stream.GetSize(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(stream.lockedData, nullptr);

    // A given size cuts the bytes or pads them with zeros.
    stream.LoadBytes(bytes, 4);
    EXPECT_EQ(stream.GetBytes(), bytes.substr(0, 4));
    stream.LoadBytes("ab", 4);
    EXPECT_EQ(stream.GetBytes(), std::string("ab\0\0", 4));

    // A clone shares the block; after it forgets, the original still owns the bytes.
    auto copy = stream.Clone();
    EXPECT_EQ(copy->GetMemory(), stream.GetMemory());
    EXPECT_EQ(copy->GetStream(), stream.GetStream());
    copy->Forget();
    copy.reset();
    EXPECT_EQ(stream.GetBytes(), std::string("ab\0\0", 4));

    // Taking over another stream's block: the other side forgets it.
    MemoryStream other;
    other.LoadBytes("xyz");
    // AttachStream answers 1 when it takes over a stream; other then forgets that stream so the
    // block has one owner. A null stream answers 0 and leaves no memory and empty bytes.
    EXPECT_EQ(stream.AttachStream(other.GetStream()), 1);
    other.Forget();
    EXPECT_EQ(stream.GetBytes(), "xyz");
    EXPECT_EQ(stream.AttachStream(nullptr), 0);
    EXPECT_EQ(stream.GetMemory(), nullptr);
    EXPECT_EQ(stream.GetBytes(), "");

    // After Release the size is 0 and no stream remains.
    stream.Release();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetStream(), nullptr);
}

}  // namespace
