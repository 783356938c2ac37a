// Element text: setting, measuring at once, rendering, and what a picture does to it.

#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "picture_bytes.h"
#include "platform/gfx/text_drawing.h"

namespace {

using namespace test_pictures;

using TextTest = EngineTest;

// Shared spec for the tests below; the underline case copies it, so only the underline flag
// differs from it.
const FontSpec tahoma11 = MakeFontSpec("Tahoma", 11);

// SetElementText measures only on a real change. Once a frame has cleared textDirty, repeating the
// identical text, font and colour must leave both the redraw flag and textDirty at 0.
TEST_F(TextTest, TheSameTextFontAndColourAgainChangeNothing) {
    const ElementId id = NewElement();
    engine->SetElementText(id, "00:00 / 00:00", tahoma11, 0xFFFFFFFF);
    // Setting text marks the record for measuring, and the next frame clears the mark, so the
    // later zero comes from the engine and is not leftover state.
    EXPECT_EQ(Record(id).textDirty, 1);
    Frame();
    EXPECT_EQ(Record(id).textDirty, 0);
    // Cleared by hand, so that a 0 read after the repeated call can only mean that the call raised
    // nothing.
    Probe().SetNeedsRedraw(0);
    engine->SetElementText(id, "00:00 / 00:00", tahoma11, 0xFFFFFFFF);
    EXPECT_EQ(Probe().NeedsRedraw(), 0);
    EXPECT_EQ(Record(id).textDirty, 0);

    // Any one of text, colour or font changed measures again.
    struct Change {
        const char* name;
        std::string text;
        FontSpec font;
        ArgbColor color;
    };
    FontSpec underlined = tahoma11;
    underlined.underline = 1;
    // Each row keeps the previous row's values except one field, and the loop runs in order.
    // Against the state left by row one, row two changes only the colour and row three only the
    // underline flag.
    const Change changes[] = {
        {"text", "00:01 / 00:00", tahoma11, 0xFFFFFFFF},
        {"colour", "00:01 / 00:00", tahoma11, 0xFF000001},
        {"underline only", "00:01 / 00:00", underlined, 0xFF000001},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        // A frame first clears the textDirty left by the previous row, so each row's 1 comes from
        // its own call.
        Frame();
        Probe().SetNeedsRedraw(0);
        engine->SetElementText(id, change.text, change.font, change.color);
        EXPECT_EQ(Probe().NeedsRedraw(), 1);
        EXPECT_EQ(Record(id).textDirty, 1);
    }
}

// A fresh element starts with font size 9. Text set with no font and no colour falls back to the
// 12-pixel face checked below and to opaque black 0xFF000000.
TEST_F(TextTest, NoFontMeansTwelvePixelSongTiAndNoColourOpaqueBlack) {
    const ElementId id = NewElement();
    // The size before any text, so that the 12 read after the call shows the default was applied
    // rather than kept.
    EXPECT_EQ(Record(id).font.size, 9);
    engine->SetElementText(id, "abc");
    EXPECT_EQ(Record(id).font, MakeFontSpec("宋体", 12));
    EXPECT_EQ(Record(id).textColor, 0xFF000000u);
}

// Width and height are read straight after SetElementText, with no frame in between. They must
// equal GDI+ measuring the same string, each rounded with lround.
TEST_F(TextTest, TheWidthIsTheMeasuredWidthStraightAfterTheCall) {
    const ElementId id = NewElement();
    engine->SetElementText(id, "00:00 / 00:00", tahoma11);
    // The same measurement made independently.
    gfx::GpBitmap* bitmap = nullptr;
    gfx::GpGraphics* graphics = nullptr;
    gfx::GpFontFamily* family = nullptr;
    gfx::GpFont* font = nullptr;
    gfx::GpStringFormat* format = nullptr;
    // Stride 0 and a null scan0 let GDI+ allocate the pixels; the 10 by 10 bitmap only supplies a
    // graphics context to measure with.
    gfx::GdipCreateBitmapFromScan0(10, 10, 0, gfx::PixelFormat32bppPARGB, nullptr, &bitmap);
    gfx::GdipGetImageGraphicsContext(bitmap, &graphics);
    gfx::GdipCreateFontFamilyFromName(u"Tahoma", nullptr, &family);
    gfx::GdipCreateFont(family, 11, gfx::FontStyleRegular, gfx::UnitPixel, &font);
    // Trailing spaces count toward the measured width; the compared width depends on this flag.
    gfx::GdipCreateStringFormat(gfx::StringFormatFlagsMeasureTrailingSpaces, 0, &format);
    // A default, empty layout rectangle leaves the string unbounded, so it measures as one line.
    const gfx::GpRectF layout;
    gfx::GpRectF bounds;
    // Length -1 means the string ends at its terminator; the characters-fitted and lines-filled
    // outputs are not wanted.
    gfx::GdipMeasureString(graphics, u"00:00 / 00:00", -1, font, &layout, format, &bounds, nullptr,
                           nullptr);
    EXPECT_GT(engine->GetElementWidth(id), 0);
    EXPECT_EQ(engine->GetElementWidth(id), std::lround(bounds.Width));
    EXPECT_EQ(engine->GetElementHeight(id), std::lround(bounds.Height));
    // Released in the reverse order of creation.
    gfx::GdipDeleteStringFormat(format);
    gfx::GdipDeleteFont(font);
    gfx::GdipDeleteFontFamily(family);
    gfx::GdipDeleteGraphics(graphics);
    gfx::GdipDisposeImage(bitmap);

    // A twelve-character Chinese title in the title font is wider than its 225-pixel area.
    const ElementId title = NewElement();
    // The measured width is not clipped to any area: this title must come out wider than 225.
    engine->SetElementText(title, "一二三四五六七八九十百千", MakeFontSpec("微软雅黑", 20));
    EXPECT_GT(engine->GetElementWidth(title), 225);
}

// Underline wins over bold and italic; bold with italic is bold italic.
TEST_F(TextTest, TheFontStyleFollowsTheFlagTable) {
    // Measures the same string in a fresh element at size 20 with the given flags, so the widths
    // compare one style against another.
    auto widthWith = [&](int bold, int italic, int strikeout, int underline) {
        const ElementId id = NewElement();
        engine->SetElementText(id, "Velmorandis Mm", MakeFontSpec("Tahoma", 20, bold, italic,
                                                                  strikeout, underline));
        return engine->GetElementWidth(id);
    };
    // A width equal to this baseline means the flags drew as regular, as with underline or
    // strikeout over bold below.
    const int regular = widthWith(0, 0, 0, 0);
    const int bold = widthWith(1, 0, 0, 0);
    EXPECT_GT(bold, regular);
    EXPECT_EQ(widthWith(1, 1, 0, 0), widthWith(1, 1, 1, 0));  // strikeout only without italic
    EXPECT_GT(widthWith(1, 1, 0, 0), regular);
    EXPECT_EQ(widthWith(1, 1, 0, 1), regular);  // underline alone
    EXPECT_EQ(widthWith(1, 0, 1, 0), regular);  // strikeout wins over bold
}

// The element sits at (20, 30). The first frame must show pixels inside the measured box and none
// to its right. Emptied text then gives width 0 at once, but the drawing goes only at the next
// frame.
TEST_F(TextTest, TextIsDrawnAndEmptyTextGoesAtTheNextFrame) {
    const ElementId id = NewElement(20, 30);
    engine->SetElementText(id, "Hello", MakeFontSpec("Tahoma", 16), 0xFFFFFFFF);
    const int w = engine->GetElementWidth(id), h = engine->GetElementHeight(id);
    // The second frame checks from one pixel past the text's right edge to the window's right
    // side, over the full height. For a window 420 wide and w of 40, the strip starts at x 61 and
    // is 359 wide.
    EXPECT_TRUE(AnyPixel(Frame(), 20, 30, w, h));
    EXPECT_FALSE(AnyPixel(Frame(), 20 + w + 1, 0, windowW - 21 - w, windowH));

    // The empty string with the default font; the width reads 0 straight away, and a redraw is
    // requested.
    engine->SetElementText(id, "");
    EXPECT_EQ(engine->GetElementWidth(id), 0);
    EXPECT_EQ(Probe().NeedsRedraw(), 1);
    EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));
    // After that frame the element's rendered image is gone.
    EXPECT_EQ(Record(id).image, nullptr);
}

// An element with a picture keeps the picture's size and pixels when text is set. After the
// picture is removed, setting the same text again draws nothing; only a different text is
// rendered.
TEST_F(TextTest, APictureKeepsItsTextUndrawnUntilTheTextChanges) {
    const ElementId id = NewElement(5, 5);
    engine->SetElementImage(id, PngBytes(12, 12, 0xFF00FF00));
    engine->SetElementText(id, "Hello", tahoma11, 0xFFFFFFFF);
    // 12 is the picture's width, not the text's.
    EXPECT_EQ(engine->GetElementWidth(id), 12);
    // (10, 10) lies inside the 12 by 12 picture placed at (5, 5), which covers 5 to 16.
    EXPECT_EQ(Frame().Pixel(10, 10), 0xFF00FF00u);

    // Empty bytes remove the picture.
    engine->SetElementImage(id, "");
    EXPECT_EQ(engine->GetElementWidth(id), 0);
    EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));
    // The text, font and colour are the same as before, so per the first test nothing is measured
    // again and nothing is drawn.
    engine->SetElementText(id, "Hello", tahoma11, 0xFFFFFFFF);
    EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));

    // One added character is a change, so the text is measured and drawn.
    engine->SetElementText(id, "Hello!", tahoma11, 0xFFFFFFFF);
    EXPECT_GT(engine->GetElementWidth(id), 0);
    EXPECT_TRUE(AnyPixel(Frame(), 0, 0, windowW, windowH));
}

// Wrapping: a box 60 wide breaks the sentence into more than two lines. The result is taller than
// two single lines and no wider than the box. A box with a zero side then turns wrapping off.
TEST_F(TextTest, ABoxWrapsTheTextAndAZeroSideClearsIt) {
    const ElementId id = NewElement();
    engine->SetElementText(id, "one two three four five six", tahoma11);
    const int oneLine = engine->GetElementHeight(id);
    // With no box the text fills one line.
    EXPECT_EQ(Record(id).linesFilled, 1);

    engine->SetElementTextBox(id, 60, 200);
    EXPECT_GT(Record(id).linesFilled, 2);
    EXPECT_GT(engine->GetElementHeight(id), 2 * oneLine);
    EXPECT_LE(engine->GetElementWidth(id), 60);

    // A zero height is enough to clear the box, despite the width of 100. The layout width goes to
    // 0, and the text goes back to one line at the original height.
    engine->SetElementTextBox(id, 100, 0);
    EXPECT_EQ(Record(id).layoutRect.width, 0);
    EXPECT_EQ(Record(id).linesFilled, 1);
    EXPECT_EQ(engine->GetElementHeight(id), oneLine);
    // An id that was never created returns -1.
    EXPECT_EQ(engine->SetElementTextBox(9999, 1, 1), -1);
}

// A face GDI+ cannot find leaves the size as it was and draws nothing. The size stays 0 on a fresh
// element, and keeps the earlier width after a good face.
TEST_F(TextTest, AnUnknownFaceKeepsThePreviousSizeAndDrawsNothing) {
    const ElementId id = NewElement();
    engine->SetElementText(id, "abc", MakeFontSpec("No Such Face 123", 12));
    EXPECT_EQ(engine->GetElementWidth(id), 0);
    EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));

    engine->SetElementText(id, "abc", tahoma11, 0xFFFFFFFF);
    const int width = engine->GetElementWidth(id);
    ASSERT_GT(width, 0);
    // Both the text and the size change, yet the width stays that of "abc" in Tahoma 11.
    engine->SetElementText(id, "abcdef", MakeFontSpec("No Such Face 123", 30), 0xFFFFFFFF);
    EXPECT_EQ(engine->GetElementWidth(id), width);
    EXPECT_FALSE(AnyPixel(Frame(), 0, 0, windowW, windowH));
}

}  // namespace
