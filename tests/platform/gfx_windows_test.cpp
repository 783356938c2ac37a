// Drawing where GDI+ draws the pixels (text, scaled and turned pictures, fills), and
// the program's resources, on Windows. The Linux expectations of the same calls are
// in tests/skin_pictures (text, pictures) and tests/player (artwork resources); the
// exact-byte expectations of our own loops are in gfx_test.cpp on both platforms.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/global_memory.h"
#include "platform/gfx/object_holder.h"
#include "platform/gfx/picture_decoding.h"
#include "platform/gfx/text_drawing.h"
#include "platform/win/resources.h"

namespace {

// A DC with a top-down w x h DIB selected, cleared to transparent, and a graphics on it.
struct Surface {
    Surface(int width, int height) : width(width), height(height) {
        dc = gfx::CreateCompatibleDC(nullptr);
        gfx::BITMAPINFO info;
        info.bmiHeader.biSize = sizeof(gfx::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap = gfx::CreateDIBSection(dc, &info, gfx::DIB_RGB_COLORS, nullptr, nullptr, 0);
        previous = gfx::SelectObject(dc, bitmap);
        gfx::GdipCreateFromHDC(dc, &graphics);
    }
    ~Surface() {
        gfx::GdipDeleteGraphics(graphics);
        gfx::SelectObject(dc, previous);
        gfx::DeleteObject(bitmap);
        gfx::DeleteDC(dc);
    }
    std::uint32_t At(int x, int y) const { return gfx::GetDibPixel(dc, x, y); }
    // Every pixel, for the failure messages.
    std::string Dump() const {
        std::string out;
        char hex[12];
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::snprintf(hex, sizeof hex, "%08X ", At(x, y));
                out += hex;
            }
            out += "\n";
        }
        return out;
    }
    // Pixels inside and outside [x0, x1) x [y0, y1) that are not transparent.
    std::pair<int, int> Drawn(int x0, int y0, int x1, int y1) const {
        int inside = 0, outside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) == 0) continue;
                (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside)++;
            }
        }
        return {inside, outside};
    }
    int width, height;
    gfx::HDC dc;
    gfx::HBITMAP bitmap;
    gfx::HBITMAP previous;
    gfx::GpGraphics* graphics = nullptr;
};

gfx::ImageHolder Picture(int width, int height, std::vector<std::uint32_t> argb) {
    gfx::ImageHolder picture;
    gfx::GdipCreateBitmapFromScan0(width, height, width * 4, gfx::PixelFormat32bppARGB,
                                   reinterpret_cast<gfx::BYTE*>(argb.data()), picture.Receive());
    return picture;
}

gfx::FontHolder Font(const char16_t* face, gfx::REAL size) {
    gfx::FontFamilyHolder family;
    gfx::FontHolder font;
    if (gfx::GdipCreateFontFamilyFromName(face, nullptr, family.Receive()) == gfx::Status::Ok) {
        gfx::GdipCreateFont(family.Get(), size, gfx::FontStyleRegular, gfx::UnitPixel, font.Receive());
    }
    return font;
}

// The faces the program's texts use resolve on Windows by themselves and under Wine
// through resources/windows/wine-fonts*.reg; unknown faces are refused as on Linux.
TEST(TextDrawingWindows, ProgramFacesResolveAndUnknownOnesAreRefused) {
    for (const char16_t* face : {u"微软雅黑", u"宋体", u"Tahoma"}) {
        gfx::FontFamilyHolder family;
        ASSERT_EQ(gfx::GdipCreateFontFamilyFromName(face, nullptr, family.Receive()), gfx::Status::Ok)
            << "missing face; under Wine, were the font replacements imported?";
        char16_t name[gfx::LF_FACESIZE] = {};
        ASSERT_EQ(gfx::GdipGetFamilyName(family.Get(), name, 0), gfx::Status::Ok);
        EXPECT_NE(name[0], 0);
    }
    gfx::FontFamilyHolder missing;
    EXPECT_EQ(gfx::GdipCreateFontFamilyFromName(u"No Such Face Anywhere", nullptr, missing.Receive()),
              gfx::Status::FontFamilyNotFound);
    EXPECT_FALSE(missing);
}

// Measuring as GDI+ lays text out: one line per break, wrapping inside a width, lines
// cut at a height with LineLimit. Exact widths are GDI+'s and the font's, so only
// their relations are expected.
TEST(TextDrawingWindows, MeasuringCountsLinesWrapsAndCuts) {
    Surface surface(200, 100);
    const gfx::FontHolder font = Font(u"微软雅黑", 12);
    ASSERT_TRUE(font);
    gfx::StringFormatHolder limit;
    ASSERT_EQ(gfx::GdipCreateStringFormat(gfx::StringFormatFlagsLineLimit, 0, limit.Receive()),
              gfx::Status::Ok);
    struct Measured {
        gfx::GpRectF box;
        int fitted = 0, lines = 0;
    };
    auto measure = [&](const char16_t* text, gfx::GpRectF layout, const gfx::GpStringFormat* format) {
        Measured m;
        EXPECT_EQ(gfx::GdipMeasureString(surface.graphics, text, -1, font.Get(), &layout, format,
                                         &m.box, &m.fitted, &m.lines),
                  gfx::Status::Ok);
        return m;
    };
    const Measured one = measure(u"播放列表", {}, nullptr);
    const Measured two = measure(u"播放\n列表", {}, nullptr);
    const Measured wrapped = measure(u"播放 列表 播放 列表", {0, 0, 40, 0}, nullptr);
    const Measured cut = measure(u"一\n二\n三", {0, 0, 100, 20}, limit.Get());
    EXPECT_EQ(one.lines, 1);
    EXPECT_EQ(one.fitted, 4);
    EXPECT_GT(one.box.Width, 4 * 12 * 0.8f);  // four ideographs of about one em
    EXPECT_EQ(two.lines, 2);
    EXPECT_LT(two.box.Width, one.box.Width);
    EXPECT_GT(two.box.Height, 1.5f * one.box.Height);
    EXPECT_GT(wrapped.lines, 1);
    EXPECT_LE(wrapped.box.Width, 40.0f);
    EXPECT_EQ(cut.lines, 1);
    EXPECT_LT(cut.fitted, 5);
}

// Text is drawn in the brush's colour and stays inside its layout box.
TEST(TextDrawingWindows, DrawnTextStaysInsideItsBox) {
    Surface surface(120, 40);
    const gfx::FontHolder font = Font(u"Tahoma", 14);
    ASSERT_TRUE(font);
    gfx::BrushHolder white;
    gfx::GdipCreateSolidFill(0xFFFFFFFF, white.Receive());
    const gfx::GpRectF box{10, 5, 50, 20};
    ASSERT_EQ(gfx::GdipDrawString(surface.graphics, u"Velmorandis Velmorandis", -1, font.Get(), &box,
                                  nullptr, white.Get()),
              gfx::Status::Ok);
    const auto [inside, outside] = surface.Drawn(10, 5, 60, 25);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

// A picture scaled up with nearest-neighbour sampling keeps whole blocks of each
// source pixel (GDI+ samples pixel centres with PixelOffsetModeHalf).
TEST(GdiplusWindows, ScaledPictureKeepsItsPixelsAsBlocks) {
    Surface surface(4, 4);
    const gfx::ImageHolder picture = Picture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    ASSERT_TRUE(picture);
    gfx::GdipSetInterpolationMode(surface.graphics, gfx::InterpolationModeNearestNeighbor);
    gfx::GdipSetPixelOffsetMode(surface.graphics, gfx::PixelOffsetModeHalf);
    ASSERT_EQ(gfx::GdipDrawImageRect(surface.graphics, picture.Get(), 0, 0, 4, 4), gfx::Status::Ok);
    const std::uint32_t expected[4][4] = {
        {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00},
        {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00},
        {0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF},
        {0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(surface.At(x, y), expected[y][x]) << x << "," << y;
    }
}

// A quarter turn through the world transform: the row red, blue becomes a column,
// red over blue, where the turned rectangle lies. Filtering at the edges is GDI+'s
// own, and Wine's differs from Windows' (Wine spreads a turned picture over
// half-transparent edge pixels), so the expectation is where the colours lie, not
// their exact bytes.
TEST(GdiplusWindows, WorldTransformTurnsThePicture) {
    Surface surface(10, 10);
    const gfx::ImageHolder picture = Picture(2, 1, {0xFFFF0000, 0xFF0000FF});
    gfx::MatrixHolder turn;
    gfx::GdipCreateMatrix(turn.Receive());
    gfx::GdipRotateMatrix(turn.Get(), 90, gfx::MatrixOrderAppend);
    gfx::GdipTranslateMatrix(turn.Get(), 6, 1, gfx::MatrixOrderAppend);
    gfx::GdipSetWorldTransform(surface.graphics, turn.Get());
    // 8 x 4 turned: x from 2 to 6, y from 1 to 9.
    ASSERT_EQ(gfx::GdipDrawImageRect(surface.graphics, picture.Get(), 0, 0, 8, 4), gfx::Status::Ok);
    SCOPED_TRACE(surface.Dump());
    const auto [inside, outside] = surface.Drawn(1, 0, 7, 10);
    EXPECT_GT(inside, 8);
    EXPECT_EQ(outside, 0);
    auto red = [](std::uint32_t p) { return (p >> 16) & 0xFF; };
    auto blue = [](std::uint32_t p) { return p & 0xFF; };
    // The first quarter of the column is red, the third blue, whatever the filter.
    EXPECT_GT(red(surface.At(4, 2)), blue(surface.At(4, 2)) + 32);
    EXPECT_GT(blue(surface.At(4, 6)), red(surface.At(4, 6)) + 32);
}

// Fills go through GDI+ and keep to the clip, which is in device pixels whatever the
// world transform.
TEST(GdiplusWindows, FillKeepsToTheClip) {
    Surface surface(8, 8);
    gfx::BrushHolder brush;
    gfx::GdipCreateSolidFill(0x80FF0000, brush.Receive());
    gfx::MatrixHolder shift;
    gfx::GdipCreateMatrix(shift.Receive());
    gfx::GdipTranslateMatrix(shift.Get(), 2, 0, gfx::MatrixOrderAppend);
    gfx::GdipSetWorldTransform(surface.graphics, shift.Get());
    gfx::GdipSetClipRectI(surface.graphics, 0, 0, 4, 4, gfx::CombineModeReplace);
    ASSERT_EQ(gfx::GdipFillRectangle(surface.graphics, brush.Get(), 0, 0, 8, 8), gfx::Status::Ok);
    EXPECT_EQ(surface.At(1, 1), 0u);            // left of the shifted fill
    EXPECT_EQ(surface.At(3, 3), 0x80800000u);   // premultiplied half red
    EXPECT_EQ(surface.At(4, 1), 0u);            // outside the clip
    EXPECT_EQ(surface.Drawn(2, 0, 4, 4), std::make_pair(8, 0));
}

// The artwork is compiled in as RCDATA and found by its path in any case; folders and
// unknown names are no resource.
TEST(ResourcesWindows, ArtworkIsCompiledInAndDecodes) {
    const auto play = win::LoadResourceBytes("artwork/play.png");
    ASSERT_TRUE(play.has_value());
    EXPECT_TRUE(play->starts_with("\x89PNG\r\n\x1A\n"));
    EXPECT_EQ(win::LoadResourceBytes("ARTWORK/Play.PNG"), play);
    const auto background = win::LoadResourceBytes("artwork/background.png");
    ASSERT_TRUE(background.has_value());
    gfx::HGLOBAL block = gfx::GlobalAlloc(gfx::GHND, background->size());
    std::memcpy(gfx::GlobalLock(block), background->data(), background->size());
    gfx::GlobalUnlock(block);
    gfx::IStream* stream = nullptr;
    gfx::CreateStreamOnHGlobal(block, 1, &stream);
    gfx::ImageHolder picture;
    EXPECT_EQ(gfx::GdipLoadImageFromStream(stream, picture.Receive()), gfx::Status::Ok);
    stream->Release();
    gfx::UINT width = 0, height = 0;
    gfx::GdipGetImageWidth(picture.Get(), &width);
    gfx::GdipGetImageHeight(picture.Get(), &height);
    EXPECT_EQ(width, 420u);
    EXPECT_EQ(height, 160u);
    for (const char* missing : {"artwork", "artwork/", "artwork/none.png", "", "records/x.ui"}) {
        EXPECT_FALSE(win::LoadResourceBytes(missing).has_value()) << missing;
    }
}

}  // namespace
