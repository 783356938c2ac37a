// Fonts by face name, string measuring and drawing, and cursors made from icon images.

#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "picture_bytes.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/text_drawing.h"
#include "platform/win/cursors.h"

namespace {

using namespace test_pictures;

class FontTest : public UserInterfaceTest {
protected:
    void SetUp() override {
        // The bitmap has to exist before a graphics context can be taken from it. If creation
        // fails, the ASSERT ends SetUp here, so the context and format calls never run against a
        // null bitmap.
        ASSERT_EQ(gfx::GdipCreateBitmapFromScan0(200, 60, 0, gfx::PixelFormat32bppPARGB, nullptr,
                                                 &bitmap),
                  gfx::Status::Ok);
        gfx::GdipGetImageGraphicsContext(bitmap, &graphics);
        // The MeasureTrailingSpaces flag makes spaces at the end of a string add width, which the
        // measuring test checks with "ab   " against "ab".
        gfx::GdipCreateStringFormat(gfx::StringFormatFlagsMeasureTrailingSpaces, 0, &format);
    }
    // The objects are freed in the reverse order of SetUp, so the graphics context goes before the
    // bitmap it draws into.
    void TearDown() override {
        gfx::GdipDeleteStringFormat(format);
        gfx::GdipDeleteGraphics(graphics);
        gfx::GdipDisposeImage(bitmap);
    }

    // The family a face name resolves to; empty when it does not.
    static std::u16string FamilyOf(const std::u16string& face) {
        gfx::GpFontFamily* family = nullptr;
        // An unknown face gives an empty string instead of a failed expectation, so callers can
        // compare the result directly.
        if (gfx::GdipCreateFontFamilyFromName(face.c_str(), nullptr, &family) != gfx::Status::Ok) {
            return {};
        }
        // The buffer is zero-filled and LF_FACESIZE long, so the copied name is always terminated.
        // The language argument 0 asks for the neutral name.
        char16_t name[gfx::LF_FACESIZE] = {};
        gfx::GdipGetFamilyName(family, name, 0);
        gfx::GdipDeleteFontFamily(family);
        return name;
    }

    // Builds a pixel-unit font of the given face and measures the text with the fixture's format
    // on the bitmap's graphics. With the default empty layout (zero width and height) the text is
    // unbounded. A width wraps the text inside that box. When lines is non-null, it receives the
    // number of lines used.
    gfx::GpRectF Measure(const std::u16string& text, const std::u16string& face, float size,
                         gfx::GpRectF layout = {}, int* lines = nullptr, int style = 0) {
        gfx::GpFontFamily* family = nullptr;
        gfx::GpFont* font = nullptr;
        // These are EXPECTs rather than ASSERTs because the helper returns a value. A failure is
        // recorded and measuring goes on.
        EXPECT_EQ(gfx::GdipCreateFontFamilyFromName(face.c_str(), nullptr, &family),
                  gfx::Status::Ok);
        gfx::GdipCreateFont(family, size, style, gfx::UnitPixel, &font);
        gfx::GpRectF bounds;
        int fitted = 0;
        EXPECT_EQ(gfx::GdipMeasureString(graphics, text.c_str(), -1, font, &layout, format,
                                         &bounds, &fitted, lines),
                  gfx::Status::Ok);
        // The font is deleted before the family it was made from.
        gfx::GdipDeleteFont(font);
        gfx::GdipDeleteFontFamily(family);
        return bounds;
    }

    gfx::GpBitmap* bitmap = nullptr;
    gfx::GpGraphics* graphics = nullptr;
    gfx::GpStringFormat* format = nullptr;
};

// The face names the program asks for resolve to installed families, and "tahoma" resolves
// regardless of letter case. A name with no family fails with FontFamilyNotFound and leaves the
// out-pointer null.
TEST_F(FontTest, TheProgramsFacesResolveToTheStandInsAndUnknownFacesFail) {
    EXPECT_EQ(FamilyOf(u"微软雅黑"), u"WenQuanYi Micro Hei");
    EXPECT_EQ(FamilyOf(u"宋体"), u"WenQuanYi Micro Hei");
    EXPECT_EQ(FamilyOf(u"tahoma"), u"DejaVu Sans");
    EXPECT_EQ(FamilyOf(u"DejaVu Sans"), u"DejaVu Sans");
    gfx::GpFontFamily* family = nullptr;
    EXPECT_EQ(gfx::GdipCreateFontFamilyFromName(u"No Such Face 123", nullptr, &family),
              gfx::Status::FontFamilyNotFound);
    EXPECT_EQ(family, nullptr);
}

TEST_F(FontTest, MeasuringCountsTrailingSpacesWrapsInABoxAndBreaksAtNewlines) {
    // The bounds are wide on purpose: at 11 pixels this clock string must be 40 to 120 wide and 10
    // to 20 tall, whatever the font's exact metrics.
    const gfx::GpRectF plain = Measure(u"00:00 / 00:00", u"Tahoma", 11);
    EXPECT_GT(plain.Width, 40);
    EXPECT_LT(plain.Width, 120);
    EXPECT_GT(plain.Height, 10);
    EXPECT_LT(plain.Height, 20);
    // Three trailing spaces must add more than 5 pixels, which holds only because the format
    // counts them.
    EXPECT_GT(Measure(u"ab   ", u"Tahoma", 11).Width, Measure(u"ab", u"Tahoma", 11).Width + 5);

    int lines = 0;
    // A 60-pixel box forces wrapping. The result must span more than two lines, stay within 60
    // wide, and be taller than two unwrapped lines.
    const gfx::GpRectF wrapped =
        Measure(u"one two three four five six", u"Tahoma", 11, {0, 0, 60, 200}, &lines);
    EXPECT_GT(lines, 2);
    EXPECT_LE(wrapped.Width, 60);
    EXPECT_GT(wrapped.Height, 2 * plain.Height);
    // "\r\n" and "\n" each count as one break, so three pieces give exactly 3 lines.
    Measure(u"one\r\ntwo\nthree", u"Tahoma", 11, {}, &lines);
    EXPECT_EQ(lines, 3);

    // A twelve-character Chinese title at 20 pixels is too wide for the title area.
    EXPECT_GT(Measure(u"一二三四五六七八九十百千", u"微软雅黑", 20).Width, 225);
}

TEST_F(FontTest, DrawingPaintsTheBrushColourInsideTheBoxOnly) {
    // The text is measured with the same font, size and format it is drawn with, so all of its ink
    // should fall inside this box.
    const gfx::GpRectF box = Measure(u"WWW", u"Tahoma", 20);
    gfx::GpFontFamily* family = nullptr;
    gfx::GpFont* font = nullptr;
    gfx::GdipCreateFontFamilyFromName(u"Tahoma", nullptr, &family);
    gfx::GdipCreateFont(family, 20, gfx::FontStyleRegular, gfx::UnitPixel, &font);
    gfx::GpSolidFill* brush = nullptr;
    // 0xFFFF0000 is opaque red in ARGB, the value the pixel check compares against.
    gfx::GdipCreateSolidFill(0xFFFF0000, &brush);
    // Single-bit rendering asks for no anti-aliasing, so painted pixels should carry the exact
    // brush colour.
    gfx::GdipSetTextRenderingHint(graphics, gfx::TextRenderingHintSingleBitPerPixel);
    ASSERT_EQ(gfx::GdipDrawString(graphics, u"WWW", -1, font, &box, format, brush),
              gfx::Status::Ok);
    int red = 0, other = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            gfx::ARGB pixel = 0;
            gfx::GdipBitmapGetPixel(bitmap, x, y, &pixel);
            if (pixel == 0) continue;
            // The layout was empty, so the box starts at the origin. One pixel of slack covers
            // rounding of the fractional width and height.
            const bool inside = x < box.Width + 1 && y < box.Height + 1;
#ifdef _WIN32
            // Wine's GDI+ smooths the edges whatever the hint (Windows' own honours it):
            // every painted pixel is the brush colour at some opacity.
            const bool brush = (pixel & 0x00FFFFFF) == 0x00FF0000;
#else
            // Without anti-aliasing every painted pixel is the brush colour.
            const bool brush = pixel == 0xFFFF0000;
#endif
            (brush && inside ? red : other)++;
        }
    }
    // More than 30 red pixels shows the string was drawn. Any pixel with the wrong colour or
    // outside the box lands in other, which must stay zero.
    EXPECT_GT(red, 30);
    EXPECT_EQ(other, 0);
    gfx::GdipDeleteBrush(brush);
    gfx::GdipDeleteFont(font);
    gfx::GdipDeleteFontFamily(family);
}

using CursorTest = UserInterfaceTest;

// A null instance gives shared system cursors: the same handle on every call, a different one per
// shape, and null for an unknown id. DestroyCursor refuses a shared handle, and the handle still
// works with SetCursor afterwards.
TEST_F(CursorTest, StandardShapesAreSharedAndNeverDestroyed) {
    const win::HCURSOR hand = win::LoadCursor(nullptr, win::IDC_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(win::LoadCursor(nullptr, win::IDC_HAND), hand);
    EXPECT_NE(win::LoadCursor(nullptr, win::IDC_ARROW), hand);
    EXPECT_EQ(win::LoadCursor(nullptr, 12345), nullptr);
    EXPECT_FALSE(win::DestroyCursor(hand));
    win::SetCursor(hand);
    EXPECT_EQ(win::GetCursor(), hand);
}

// Each case builds an icon image (two one-colour DIBs of different sizes, and one PNG) and creates
// a cursor from its bytes. The checks are the width and a hot spot at half the size on both axes,
// for example 16 for the 32-pixel DIB.
TEST_F(CursorTest, IconImagesBecomeCursorsWithTheHotSpotAtTheCentre) {
    struct Case {
        const char* name;
        std::string image;
        int size;
    };
    const Case cases[] = {
        {"dib 16", IconDib(16, 16, 0xFF00FF00), 16},
        {"dib 32", IconDib(32, 32, 0x80102030), 32},
        {"png 24", PngBytes(24, 24), 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* bytes = reinterpret_cast<const win::BYTE*>(c.image.data());
        const auto size = static_cast<win::DWORD>(c.image.size());
        // The third argument, 1, asks for an icon, and an icon's hot spot is its centre. 0x30000
        // is the format version the call accepts here.
        const win::HCURSOR cursor = win::CreateIconFromResource(bytes, size, 1, 0x30000);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(win::GetCursorImageSize(cursor).cx, c.size);
        win::ICONINFO info;
        ASSERT_TRUE(win::GetIconInfo(cursor, &info));
        EXPECT_EQ(info.xHotspot, static_cast<win::DWORD>(c.size / 2));
        EXPECT_EQ(info.yHotspot, static_cast<win::DWORD>(c.size / 2));
        // A cursor made from bytes is not shared, so unlike the standard shapes it can be
        // destroyed.
        EXPECT_TRUE(win::DestroyCursor(cursor));
        // Another format version, or cut bytes, make no cursor.
        EXPECT_EQ(win::CreateIconFromResource(bytes, size, 1, 0x20000), nullptr);
        // 20 bytes is shorter than the 40-byte DIB header and than a PNG's header chunk, so
        // neither image can be read.
        EXPECT_EQ(win::CreateIconFromResource(bytes, 20, 1, 0x30000), nullptr);
    }
}

}  // namespace
