/*
 * Tests of how the engine composes elements into the window's pixels: alpha, scale, fixed size,
 * rotation, clipping, flips, nine-slice corners and the background. Each test gives elements
 * pictures through the fixture, lets the frame timer present, and reads the layered content back.
 * Some also read an element's record for its drawn box or cached bitmap. Pixels are read as 32-bit
 * ARGB with premultiplied colour, so a partly transparent pixel has its colour channels scaled by
 * its alpha.
 */
#include "skin_fixture.h"

namespace {

// Opaque colours in ARGB order, with alpha in the top byte.
constexpr std::uint32_t red = 0xFFFF0000;
constexpr std::uint32_t green = 0xFF00FF00;
constexpr std::uint32_t blue = 0xFF0000FF;
constexpr std::uint32_t white = 0xFFFFFFFF;

TEST_F(SkinTest, AlphaZeroIsNotDrawnAndKeepsItsCache) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    GiveSolidPicture(id, 2, 2, red);
    EXPECT_EQ(Present().Pixel(0, 0), red);
    const gfx::GpBitmap* cache = Read(id).cacheBitmap;
    ASSERT_NE(cache, nullptr);
    // An element at alpha 0 is skipped when drawing, yet its cached bitmap stays for when it shows
    // again.
    engine->SetElementAlpha(id, 0);
    Probe().SetNeedsRedraw(1);
    EXPECT_EQ(Present().Pixel(0, 0), 0u);
    EXPECT_EQ(Read(id).cacheBitmap, cache);
}

TEST_F(SkinTest, ScaleHalvesTheWidthTruncatedAndALaterFixedSizeWins) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    GiveSolidPicture(id, 5, 4, red);
    // A scale of 500 halves each side: 5 * 500 / 1000 = 2 and 4 * 500 / 1000 = 2, with the half
    // pixel truncated.
    engine->SetElementScale(id, 500);
    const win::LayeredContent scaled = Present();
    EXPECT_EQ(Read(id).drawnWidth, 2);
    EXPECT_EQ(Read(id).drawnHeight, 2);
    EXPECT_EQ(scaled.Pixel(1, 1), red);
    EXPECT_EQ(scaled.Pixel(2, 0), 0u);
    // A fixed size replaces the scale, which is reset to -1, and the 5 x 4 picture is stretched to
    // 7 x 3.
    engine->SetElementSize(id, 7, 3);
    const win::LayeredContent fixed = Present();
    EXPECT_EQ(Read(id).drawnWidth, 7);
    EXPECT_EQ(Read(id).scaleX, -1);
    EXPECT_EQ(fixed.Pixel(6, 2), red);
    EXPECT_EQ(fixed.Pixel(7, 2), 0u);
}

TEST_F(SkinTest, AQuarterTurnKeepsTheCentre) {
    engine->AttachWindow(hwnd, 100, 100, 200, 200);
    const ElementId id = engine->CreateElement(50, 60, 1, "e");
    GiveSolidPicture(id, 100, 50, red);
    // The 100 x 50 picture at (50, 60) has its centre at (100, 85); turned, it is 50 x 100 about
    // that centre, so its left is 100 - 25 = 75 and its top 85 - 50 = 35.
    engine->SetElementRotation(id, 90);
    const win::LayeredContent frame = Present();
    const SkinElement element = Read(id);
    EXPECT_EQ(element.drawnWidth, 50);
    EXPECT_EQ(element.drawnHeight, 100);
    EXPECT_EQ(element.drawnLeft, 75);
    EXPECT_EQ(element.drawnTop, 35);
    gfx::UINT cacheWidth = 0, cacheHeight = 0;
    // The cache holds the turned picture, so its size is the turned box.
    gfx::GdipGetImageWidth(element.cacheBitmap, &cacheWidth);
    gfx::GdipGetImageHeight(element.cacheBitmap, &cacheHeight);
    EXPECT_EQ(cacheWidth, 50u);
    EXPECT_EQ(cacheHeight, 100u);
    EXPECT_EQ(frame.Pixel(100, 85), red);  // the centre of both boxes
    EXPECT_EQ(frame.Pixel(74, 85), 0u);
    EXPECT_EQ(frame.Pixel(100, 34), 0u);
}

TEST_F(SkinTest, AClipThatMissesHidesAndOneOverHalfShowsExactlyThatHalf) {
    Attach();
    const ElementId id = engine->CreateElement(4, 4, 1, "e");
    GiveSolidPicture(id, 10, 10, red);
    // The element covers 4 to 13 on both axes; a clip at (30, 20) lies beyond it, so nothing is
    // drawn.
    engine->SetElementClipRect(id, 30, 20, 5, 5);
    win::LayeredContent frame = Present();
    EXPECT_EQ(frame.Pixel(8, 8), 0u);
    // This clip starts at x = 9 and reaches past the element's bottom, so columns 9 to 13 show on
    // every row the element covers, and nothing shows above row 4.
    engine->SetElementClipRect(id, 9, 0, 40, 30);
    frame = Present();
    for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 9 && x < 14;
        EXPECT_EQ(frame.Pixel(x, 8), inside ? red : 0u) << x;
    }
    EXPECT_EQ(frame.Pixel(10, 3), 0u);
    EXPECT_EQ(frame.Pixel(10, 13), red);
}

TEST_F(SkinTest, BackgroundIsCopiedWhenOpaqueWithoutColourAndBlendedOtherwise) {
    Attach();
    // A half-transparent background: a copy keeps its alpha, a blend over a colour does not.
    const DrawSurface surface = SkinEngineProbe::CreateDrawSurface(40, 30);
    gfx::GdipGraphicsClear(surface.graphics, 0x80FF0000);
    gfx::GpBitmap* picture = nullptr;
    gfx::GdipCreateBitmapFromScan0(1, 1, 0, gfx::PixelFormat32bppPARGB, nullptr, &picture);
    Probe().SetBackground(surface, picture);
    Probe().SetNeedsRedraw(1);
    // Copied as it is: premultiplied red 0x80 at alpha 0x80.
    EXPECT_EQ(Present().Pixel(5, 5), 0x80800000u);
    engine->SetBackgroundColor(blue);
    Probe().SetNeedsRedraw(1);
    // Blended over opaque blue: red stays 0x80, blue keeps 0xFF * (1 - 0x80 / 0xFF), about 0x7F,
    // and alpha is full.
    EXPECT_EQ(Present().Pixel(5, 5), 0xFF80007Fu);
    engine->SetBackgroundColor(0);
    engine->SetBackgroundAlpha(128);
    Probe().SetNeedsRedraw(1);
    // With no colour but a background alpha of 128, the background is blended, and both its alpha
    // and its red halve to 0x40.
    EXPECT_EQ(Present().Pixel(5, 5), 0x40400000u);
}

TEST_F(SkinTest, FlipThreeTurnsThePictureHalfRound) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    // Row by row: red and green on top, blue and white below.
    GivePicture(id, 2, 2, {red, green, blue, white});
    // Flip 3 mirrors both ways, which makes a half turn: each colour moves to the opposite corner.
    engine->SetElementFlip(id, 3);
    const win::LayeredContent frame = Present();
    EXPECT_EQ(frame.Pixel(0, 0), white);
    EXPECT_EQ(frame.Pixel(1, 0), blue);
    EXPECT_EQ(frame.Pixel(0, 1), green);
    EXPECT_EQ(frame.Pixel(1, 1), red);
}

TEST_F(SkinTest, WindowAlphaAppliesToOpaquePixels) {
    engine->AttachWindow(hwnd, 100, 100, 40, 30, {}, 230);
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    GiveSolidPicture(id, 2, 2, white);
    // White at window alpha 230 (0xE6), premultiplied, gives 0xE6 in every channel.
    EXPECT_EQ(Present().Pixel(1, 1), 0xE6E6E6E6u);
}

TEST_F(SkinTest, NineSliceKeepsCrispCorners) {
    engine->AttachWindow(hwnd, 100, 100, 60, 60);
    // A 6 x 6 picture: 2-pixel corners of their own colours around a white middle.
    std::vector<std::uint32_t> pixels(36, white);
    auto set = [&](int x, int y, std::uint32_t c) { pixels[static_cast<std::size_t>(y) * 6 + x] = c; };
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            set(x, y, red);
            set(4 + x, y, green);
            set(x, 4 + y, blue);
            set(4 + x, 4 + y, 0xFF000000);
        }
    }
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    GivePicture(id, 6, 6, pixels);
    {
        const auto lock = Probe().Lock();
        // Set by hand under the engine's lock; index 1 is the only element.
        Probe().ElementAt(1)->sliced = 1;
        Probe().ElementAt(1)->slices = {0, 0, 2, 2};
    }
    // At 50 x 40 the corners must land at 0 to 1 and 48 to 49 across, and at 0 to 1 and 38 to 39
    // down, unstretched, while the middle stretches.
    engine->SetElementSize(id, 50, 40);
    const win::LayeredContent frame = Present();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(frame.Pixel(x, y), red);
            EXPECT_EQ(frame.Pixel(48 + x, y), green);
            EXPECT_EQ(frame.Pixel(x, 38 + y), blue);
            EXPECT_EQ(frame.Pixel(48 + x, 38 + y), 0xFF000000u);
        }
    }
    EXPECT_EQ(frame.Pixel(25, 20), white);
}

TEST_F(SkinTest, AnElementWithEmptyTextAndNoPictureEndsWithNoSizeAndNoCache) {
    Attach();
    const ElementId id = engine->CreateElement(0, 0, 1, "e");
    GiveSolidPicture(id, 3, 3, red);
    Present();
    {
        const auto lock = Probe().Lock();
        SkinElement* element = Probe().ElementAt(1);
        // The picture is removed and the text made two NUL characters, which leaves nothing to
        // draw.
        gfx::GdipDisposeImage(element->image);
        element->image = nullptr;
        element->text = std::string(2, '\0');
    }
    Probe().SetNeedsRedraw(1);
    EXPECT_EQ(Present().Pixel(0, 0), 0u);
    // With nothing to draw, the drawn width is 0 and the cache is freed.
    EXPECT_EQ(Read(id).drawnWidth, 0);
    EXPECT_EQ(Read(id).cacheBitmap, nullptr);
}

}  // namespace
