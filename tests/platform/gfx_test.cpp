/*
 * Checks the gfx drawing layer against exact pixel values: alpha blending, BitBlt copies, GDI+
 * colour keys and matrices, rotate and flip, GUID text parsing, and the vectorised pixel-row loops
 * measured against their plain form. Surface owns a memory DC with a 32-bit DIB selected and a
 * GDI+ graphics drawing into it. It builds these in its constructor and releases them in reverse
 * order in its destructor. Tests draw either through the DC with GDI calls or through the graphics
 * with Gdip calls, and then read single pixels back through At.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/pixel_rows.h"

namespace {

// A DC with a w x h DIB selected, every pixel `fill`.
struct Surface {
    // A positive biHeight makes this a bottom-up DIB under the GDI convention; the tests read
    // pixels only through At, so which row comes first is left to GetDibPixel.
    Surface(int width, int height, std::uint32_t fill) {
        dc = gfx::CreateCompatibleDC(nullptr);
        gfx::BITMAPINFO info;
        info.bmiHeader.biSize = sizeof(gfx::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap = gfx::CreateDIBSection(dc, &info, gfx::DIB_RGB_COLORS, nullptr, nullptr, 0);
        // The previous bitmap is kept so the destructor can select it back; GDI does not delete a
        // bitmap that is still selected into a DC.
        previous = gfx::SelectObject(dc, bitmap);
        // The graphics is created after the DIB is selected so that GDI+ draws into it, and Clear
        // stores the fill premultiplied, as the BitBlt test shows.
        gfx::GdipCreateFromHDC(dc, &graphics);
        gfx::GdipGraphicsClear(graphics, fill);
    }
    // Teardown runs in reverse order of setup: the graphics goes first because it still draws into
    // the DC, then the DIB is swapped out so it can be deleted.
    ~Surface() {
        gfx::GdipDeleteGraphics(graphics);
        gfx::SelectObject(dc, previous);
        gfx::DeleteObject(bitmap);
        gfx::DeleteDC(dc);
    }
    std::uint32_t At(int x, int y) const { return gfx::GetDibPixel(dc, x, y); }
    gfx::HDC dc;
    gfx::HBITMAP bitmap;
    gfx::HBITMAP previous;
    gfx::GpGraphics* graphics = nullptr;
};

// The constant becomes SourceConstantAlpha, and AC_SRC_ALPHA switches on weighting by each source
// pixel's own alpha.
gfx::BLENDFUNCTION Blend(int constant, bool perPixel) {
    gfx::BLENDFUNCTION blend;
    blend.SourceConstantAlpha = static_cast<gfx::BYTE>(constant);
    blend.AlphaFormat = perPixel ? gfx::AC_SRC_ALPHA : 0;
    return blend;
}

TEST(AlphaBlend, BothFormsWeighTheSourceAsThePlatformDoes) {
    struct Case {
        std::uint32_t source, destination;
        int constant;
        bool perPixel;
        std::uint32_t expected;
    };
    // Each value is rounded to nearest, as in the fifth case: the destination keeps 255 - 128 =
    // 127 of 255, so grey 0x80 gives 128 * 127 / 255 = 63.75, which rounds to 0x40, and alpha 255
    // gives 127 = 0x7F.
    const Case cases[] = {
        // Opaque source, full constant: a copy.
        {0xFF102030, 0xFF808080, 255, true, 0xFF102030},
        // Transparent source: the destination stays.
        {0x00000000, 0xFF808080, 255, true, 0xFF808080},
        // Half-transparent premultiplied red over opaque blue.
        {0x80800000, 0xFF0000FF, 255, true, 0xFF80007F},
        // Constant alpha 128 on an opaque source onto a transparent destination.
        {0xFFFF0000, 0x00000000, 128, true, 0x80800000},
        // Without per-pixel alpha a transparent source still weighs by the constant.
        {0x00000000, 0xFF808080, 128, false, 0x7F404040},
        {0xFFFFFFFF, 0xFF000000, 255, false, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // Both surfaces start transparent; the DIB of from is replaced for the blend by
        // sourceBitmap.
        Surface from(1, 1, 0), to(1, 1, 0);
        // Clear writes premultiplied values from plain ARGB; write the pixels exactly.
        gfx::GpBitmap* pixel = nullptr;
        std::uint32_t value = c.source;
        ASSERT_EQ(gfx::GdipCreateBitmapFromScan0(1, 1, 4, gfx::PixelFormat32bppPARGB,
                                                 reinterpret_cast<gfx::BYTE*>(&value), &pixel),
                  gfx::Status::Ok);
        gfx::HBITMAP sourceBitmap = nullptr;
        // The GDI+ bitmap becomes an HBITMAP so it can be selected into a DC, which is what
        // AlphaBlend reads from.
        gfx::GdipCreateHBITMAPFromBitmap(pixel, &sourceBitmap, 0);
        gfx::HBITMAP old = gfx::SelectObject(from.dc, sourceBitmap);
        // Clear premultiplies, but every destination here has alpha 0 or 0xFF, where premultiplied
        // and plain values are the same.
        gfx::GdipGraphicsClear(to.graphics, c.destination);
        EXPECT_TRUE(
            gfx::AlphaBlend(to.dc, 0, 0, 1, 1, from.dc, 0, 0, 1, 1, Blend(c.constant, c.perPixel)));
        EXPECT_EQ(to.At(0, 0), c.expected) << std::hex << c.source << " over " << c.destination;
        gfx::SelectObject(from.dc, old);
        gfx::DeleteObject(sourceBitmap);
        gfx::GdipDisposeImage(pixel);
    }
}

// The first call asks for source columns 1 to 4 of a source only 4 wide, so it runs one past the
// edge; the second has zero width. Both are refused and draw nothing.
TEST(AlphaBlend, RefusesRectanglesOutsideTheSource) {
    Surface from(4, 4, 0xFFFFFFFF), to(4, 4, 0);
    EXPECT_FALSE(gfx::AlphaBlend(to.dc, 0, 0, 4, 4, from.dc, 1, 0, 4, 4, Blend(255, true)));
    EXPECT_FALSE(gfx::AlphaBlend(to.dc, 0, 0, 0, 4, from.dc, 0, 0, 0, 4, Blend(255, true)));
    EXPECT_EQ(to.At(0, 0), 0u);
    // A destination partly outside is drawn where it lies inside.
    EXPECT_TRUE(gfx::AlphaBlend(to.dc, 2, 2, 4, 4, from.dc, 0, 0, 4, 4, Blend(255, true)));
    EXPECT_EQ(to.At(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(to.At(1, 1), 0u);
}

TEST(BitBlt, CopiesPixelsAsTheyAreIncludingAlpha) {
    // The source is half-transparent red, which the Surface stores premultiplied (0xFF * 0x80 /
    // 0xFF = 0x80); BitBlt is expected to copy those bytes, alpha included.
    Surface from(3, 3, 0x80FF0000), to(3, 3, 0xFF00FF00);
    EXPECT_TRUE(gfx::BitBlt(to.dc, 1, 1, 2, 2, from.dc, 0, 0, gfx::SRCCOPY));
    EXPECT_EQ(to.At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(to.At(1, 1), from.At(0, 0));
    EXPECT_EQ(from.At(0, 0), 0x80800000u);  // cleared with plain ARGB, held premultiplied
}

TEST(Gdiplus, ColorKeyAndMatrixApplyOnlyWhileEnabled) {
    // Two pixels in one row make a stride of 8 bytes; the first is the key colour.
    std::uint32_t pixels[2] = {0xFF00FF00, 0xFF204060};
    gfx::GpBitmap* picture = nullptr;
    ASSERT_EQ(gfx::GdipCreateBitmapFromScan0(2, 1, 8, gfx::PixelFormat32bppARGB,
                                             reinterpret_cast<gfx::BYTE*>(pixels), &picture),
              gfx::Status::Ok);
    gfx::GpImageAttributes* attributes = nullptr;
    gfx::GdipCreateImageAttributes(&attributes);
    // The key range runs from 0xFF00FF00 to 0xFF00FF00, so only that exact colour is keyed out.
    gfx::GdipSetImageAttributesColorKeys(attributes, gfx::ColorAdjustTypeDefault, 1, 0xFF00FF00,
                                         0xFF00FF00);
    gfx::ColorMatrix brighter;
    // An identity matrix whose translation row adds 0.2 to R, G and B: 0.2 * 255 = 51, so 0x20,
    // 0x40, 0x60 become 0x53, 0x73, 0x93.
    for (int i = 0; i < 5; ++i) brighter.m[i][i] = 1;
    brighter.m[4][0] = brighter.m[4][1] = brighter.m[4][2] = 0.2f;
    gfx::GdipSetImageAttributesColorMatrix(attributes, gfx::ColorAdjustTypeDefault, 1, &brighter,
                                           nullptr, gfx::ColorMatrixFlagsDefault);
    Surface to(2, 1, 0);
    gfx::GdipDrawImageRectRect(to.graphics, picture, 0, 0, 2, 1, 0, 0, 2, 1, gfx::UnitPixel,
                               attributes);
    EXPECT_EQ(to.At(0, 0), 0u);           // keyed out
#ifdef _WIN32
    // GDI+ computes the matrix product itself and rounds its own way: within one of
    // Linux's value on each channel (Wine's GDI+ gives 0xFF537292).
    for (int shift : {24, 16, 8, 0}) {
        // Each byte is compared on its own so that an off-by-one on any channel passes.
        const int got = static_cast<int>((to.At(1, 0) >> shift) & 0xFF);
        const int linux = static_cast<int>((0xFF537393u >> shift) & 0xFF);
        EXPECT_NEAR(got, linux, 1) << std::hex << to.At(1, 0);
    }
#else
    EXPECT_EQ(to.At(1, 0), 0xFF537393u);  // 51 added to each channel
#endif
    // Passing 0 as the enable argument switches the key and the matrix off. The redraw then covers
    // both pixels with the picture's own colours.
    gfx::GdipSetImageAttributesColorKeys(attributes, gfx::ColorAdjustTypeDefault, 0, 0, 0);
    gfx::GdipSetImageAttributesColorMatrix(attributes, gfx::ColorAdjustTypeDefault, 0, nullptr,
                                           nullptr, gfx::ColorMatrixFlagsDefault);
    gfx::GdipDrawImageRectRect(to.graphics, picture, 0, 0, 2, 1, 0, 0, 2, 1, gfx::UnitPixel,
                               attributes);
    EXPECT_EQ(to.At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(to.At(1, 0), 0xFF204060u);
    gfx::GdipDisposeImageAttributes(attributes);
    gfx::GdipDisposeImage(picture);
}

TEST(Gdiplus, RotateFlipTurnsTheBitmapInPlace) {
    std::uint32_t pixels[2] = {0xFFFF0000, 0xFF0000FF};  // red, blue
    gfx::GpBitmap* picture = nullptr;
    gfx::GdipCreateBitmapFromScan0(2, 1, 8, gfx::PixelFormat32bppARGB,
                                   reinterpret_cast<gfx::BYTE*>(pixels), &picture);
    gfx::ARGB color = 0;
    // FlipX swaps the two pixels, so blue is now at (0, 0); the quarter turn that follows applies
    // to the flipped bitmap and makes it 1 wide and 2 high.
    ASSERT_EQ(gfx::GdipImageRotateFlip(picture, gfx::RotateNoneFlipX), gfx::Status::Ok);
    gfx::GdipBitmapGetPixel(picture, 0, 0, &color);
    EXPECT_EQ(color, 0xFF0000FFu);
    ASSERT_EQ(gfx::GdipImageRotateFlip(picture, gfx::Rotate90FlipNone), gfx::Status::Ok);
    gfx::UINT width = 0, height = 0;
    gfx::GdipGetImageWidth(picture, &width);
    gfx::GdipGetImageHeight(picture, &height);
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(height, 2u);
    gfx::GdipDisposeImage(picture);
}

// Every turn and flip of a 3 x 2 picture whose pixels are a b c / d e f, read back
// row by row: the quarter turns go clockwise, and a flip mirrors after the turn.
TEST(Gdiplus, RotateFlipPutsEveryPixelWhereTheGdiplusTypesSay) {
    struct Case {
        gfx::RotateFlipType type;
        gfx::UINT width;
        const char* rows;
    };
    // For Rotate90FlipNone the 3 x 2 picture becomes 2 x 3, and each new row reads a source column
    // from bottom to top: d a, e b, f c, giving "daebfc".
    const Case cases[] = {
        {gfx::RotateNoneFlipNone, 3, "abcdef"}, {gfx::Rotate90FlipNone, 2, "daebfc"},
        {gfx::Rotate180FlipNone, 3, "fedcba"},  {gfx::Rotate270FlipNone, 2, "cfbead"},
        {gfx::RotateNoneFlipX, 3, "cbafed"},    {gfx::Rotate90FlipX, 2, "adbecf"},
        {gfx::RotateNoneFlipY, 3, "defabc"},    {gfx::Rotate270FlipX, 2, "fcebda"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        std::uint32_t pixels[6];
        // Each pixel holds its letter in the blue byte and is opaque, so the ARGB format stores it
        // unchanged and the low byte read back names the pixel.
        for (int i = 0; i < 6; ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>('a' + i);
        gfx::GpBitmap* picture = nullptr;
        ASSERT_EQ(gfx::GdipCreateBitmapFromScan0(3, 2, 12, gfx::PixelFormat32bppARGB,
                                                 reinterpret_cast<gfx::BYTE*>(pixels), &picture),
                  gfx::Status::Ok);
        ASSERT_EQ(gfx::GdipImageRotateFlip(picture, c.type), gfx::Status::Ok);
        gfx::UINT width = 0, height = 0;
        gfx::GdipGetImageWidth(picture, &width);
        gfx::GdipGetImageHeight(picture, &height);
        EXPECT_EQ(width, c.width);
        // The height is derived, because every case keeps six pixels.
        EXPECT_EQ(height, 6 / c.width);
        std::string read;
        for (gfx::UINT y = 0; y < height; ++y) {
            for (gfx::UINT x = 0; x < width; ++x) {
                gfx::ARGB color = 0;
                gfx::GdipBitmapGetPixel(picture, static_cast<int>(x), static_cast<int>(y), &color);
                read.push_back(static_cast<char>(color & 0xFF));
            }
        }
        EXPECT_EQ(read, c.rows);
        gfx::GdipDisposeImage(picture);
    }
}

TEST(Gdiplus, FrameDimensionTextReadsAsTheTimeDimension) {
    gfx::GUID guid;
    // Text in braces parses to the time frame dimension; the same text without braces is refused,
    // and so is text with a non-hex digit.
    EXPECT_TRUE(gfx::CLSIDFromString(u"{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}", &guid));
    EXPECT_EQ(guid, gfx::FrameDimensionTime);
    EXPECT_FALSE(gfx::CLSIDFromString(u"6AEDBD6D-3FB5-418A-83A6-7F45229DC872", &guid));
    EXPECT_FALSE(gfx::CLSIDFromString(u"{6AEDBD6D-3FB5-418A-83A6-7F45229DC87G}", &guid));
}

// The vector forms of the row loops against the plain one, on rows of every length up
// to a few vectors (so that every tail is met), starting off alignment, with the pixels
// the fast paths look for mixed into random ones: transparent, opaque, alpha 0 with
// colour left in, half opaque either side of 128.
TEST(PixelRows, EveryVectorFormGivesThePlainFormsBytes) {
    using gfx::pixels::Level;
    // A fixed seed makes every run compare the same rows.
    std::mt19937 random(16);
    const std::uint32_t special[] = {0x00000000, 0xFF000000, 0xFFFFFFFF, 0xFF102030, 0x00FFFFFF,
                                     0x80808080, 0x7F7F7F7F, 0x01010101, 0xFE010203};
    // Rows of one kind (all transparent, all opaque) take the shortcuts; mixed rows the
    // arithmetic.
    auto row = [&](int count, int kind) {
        // One spare pixel is allocated because every call starts at index 1, off vector alignment.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count) + 1);
        for (std::uint32_t& pixel : pixels) {
            if (kind == 0)
                pixel = 0;
            else if (kind == 1)
                pixel = 0xFF000000u | (random() & 0xFFFFFF);
            else
                pixel = random() % 3 == 0 ? special[random() % std::size(special)] : random();
        }
        return pixels;
    };
    int compared = 0;
    for (Level level : {Level::Sse2, Level::Avx2, Level::Avx512}) {
        std::uint32_t probe = 0;
        // A form the processor lacks reports false on a one-pixel probe and is skipped.
        if (!gfx::pixels::ScaleRowAt(level, &probe, &probe, 1, 255, false)) continue;
        for (int count = 0; count <= 70; ++count) {
            for (int kind = 0; kind < 3; ++kind) {
                for (std::uint32_t constant : {0u, 1u, 128u, 230u, 254u, 255u}) {
                    const std::vector<std::uint32_t> in = row(count, kind);
                    const std::vector<std::uint32_t> under = row(count, 2);
                    // Both outputs start from the same random destination, so any byte where the
                    // forms differ shows up.
                    std::vector<std::uint32_t> expected = under, actual = under;
                    // One pixel in, so that no row starts on a vector boundary.
                    gfx::pixels::BlendRowAt(Level::Plain, in.data() + 1, expected.data() + 1, count,
                                            constant);
                    gfx::pixels::BlendRowAt(level, in.data() + 1, actual.data() + 1, count,
                                            constant);
                    ASSERT_EQ(actual, expected) << "blend, form " << static_cast<int>(level) << ", "
                                                << count << " pixels, constant " << constant;
                    for (bool opaque : {false, true}) {
                        // Filling with 7 lets the whole-vector comparison catch a write past
                        // either end of the row made by only one of the forms.
                        std::vector<std::uint32_t> scaledPlain(in.size(), 7), scaled(in.size(), 7);
                        // Eight 16-bit words hold 128 bits, enough for the longest row of 70
                        // pixels.
                        std::vector<std::uint16_t> plainBits(8), bits(8);
                        gfx::pixels::ScaleRowAt(Level::Plain, in.data() + 1, scaledPlain.data() + 1,
                                                count, constant, opaque, plainBits.data());
                        gfx::pixels::ScaleRowAt(level, in.data() + 1, scaled.data() + 1, count,
                                                constant, opaque, bits.data());
                        ASSERT_EQ(scaled, scaledPlain) << "scale, form " << static_cast<int>(level);
                        ASSERT_EQ(bits, plainBits)
                            << "half-opaque bits, form " << static_cast<int>(level);
                        // The bits are the half-opaque pixels, and the edges found in them
                        // are the edges found in the pixels.
                        for (int i = 0; i < count; ++i) {
                            // Bit i sits in word i / 16 at position i % 16 and must be set exactly
                            // when the scaled pixel's alpha is at least 128.
                            ASSERT_EQ((plainBits[i / 16] >> (i % 16)) & 1,
                                      scaledPlain[i + 1] >> 24 >= 128 ? 1 : 0);
                        }
                        // Starting points every 3 pixels compare the edge found in the bits with
                        // the edge found in the pixels, in both directions.
                        for (int from = 0; from <= count; from += 3) {
                            for (bool set : {false, true}) {
                                EXPECT_EQ(
                                    gfx::pixels::FindBitEdge(plainBits.data(), from, count, set),
                                    gfx::pixels::FindAlphaEdge(scaledPlain.data() + 1, from, count,
                                                               set));
                            }
                        }
                        for (int from = 0; from <= count; from += 5) {
                            int plainEdge = -1, edge = -1;
                            gfx::pixels::FindAlphaEdgeAt(Level::Plain, in.data(), from, count,
                                                         opaque, &plainEdge);
                            gfx::pixels::FindAlphaEdgeAt(level, in.data(), from, count, opaque,
                                                         &edge);
                            ASSERT_EQ(edge, plainEdge) << "edge, form " << static_cast<int>(level);
                        }
                    }
                }
            }
        }
        // Only the forms actually run are counted; if none ran, the test is skipped.
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "no vector form on this processor";
    // The form in use is one the processor has.
    std::uint32_t probe = 0;
    // Whatever BestLevel chooses must pass the same probe that gates the loop above.
    EXPECT_TRUE(gfx::pixels::ScaleRowAt(gfx::pixels::BestLevel(), &probe, &probe, 1, 255, false));
}

TEST(PixelRows, PlainBlendIsSourceOverWithRoundedProducts) {
    // 0x80 red at half constant over opaque blue: the source becomes 0x40404040 less
    // rounding, the destination keeps 255 - 64 of 255.
    std::uint32_t in[3] = {0x80800000, 0, 0xFF112233};
    std::uint32_t out[3] = {0xFF0000FF, 0x12345678, 0xFF0000FF};
    gfx::pixels::BlendRowAt(gfx::pixels::Level::Plain, in, out, 3, 128);
    EXPECT_EQ(out[0], 0xFF4000BFu);
    EXPECT_EQ(out[1], 0x12345678u);  // nothing added, nothing changed
    EXPECT_EQ(out[2], 0xFF091199u);
    // Searching for a set edge finds the first pixel with alpha of at least 128; an unset edge is
    // the first pixel below 128.
    std::uint32_t edgeRow[6] = {0x7F000000, 0x80000000, 0xFF000000, 0x10000000, 0x80FFFFFF, 0};
    EXPECT_EQ(gfx::pixels::FindAlphaEdge(edgeRow, 0, 6, true), 1);
    EXPECT_EQ(gfx::pixels::FindAlphaEdge(edgeRow, 1, 6, false), 3);
    // From index 5 no pixel at or above 128 remains, so the search returns the row length, 6.
    EXPECT_EQ(gfx::pixels::FindAlphaEdge(edgeRow, 5, 6, true), 6);
}

}  // namespace
