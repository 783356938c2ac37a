#include <gtest/gtest.h>

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"

namespace {

// A DC with a w x h DIB selected, every pixel `fill`.
struct Surface {
    Surface(int width, int height, std::uint32_t fill) {
        dc = gfx::CreateCompatibleDC(nullptr);
        gfx::BITMAPINFO info;
        info.bmiHeader.biSize = sizeof(gfx::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap = gfx::CreateDIBSection(dc, &info, gfx::DIB_RGB_COLORS, nullptr, nullptr, 0);
        previous = gfx::SelectObject(dc, bitmap);
        gfx::GdipCreateFromHDC(dc, &graphics);
        gfx::GdipGraphicsClear(graphics, fill);
    }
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
        Surface from(1, 1, 0), to(1, 1, 0);
        // Clear writes premultiplied values from plain ARGB; write the pixels exactly.
        gfx::GpBitmap* pixel = nullptr;
        std::uint32_t value = c.source;
        ASSERT_EQ(gfx::GdipCreateBitmapFromScan0(1, 1, 4, gfx::PixelFormat32bppPARGB,
                                                 reinterpret_cast<gfx::BYTE*>(&value), &pixel),
                  gfx::Status::Ok);
        gfx::HBITMAP sourceBitmap = nullptr;
        gfx::GdipCreateHBITMAPFromBitmap(pixel, &sourceBitmap, 0);
        gfx::HBITMAP old = gfx::SelectObject(from.dc, sourceBitmap);
        gfx::GdipGraphicsClear(to.graphics, c.destination);
        EXPECT_TRUE(gfx::AlphaBlend(to.dc, 0, 0, 1, 1, from.dc, 0, 0, 1, 1, Blend(c.constant, c.perPixel)));
        EXPECT_EQ(to.At(0, 0), c.expected) << std::hex << c.source << " over " << c.destination;
        gfx::SelectObject(from.dc, old);
        gfx::DeleteObject(sourceBitmap);
        gfx::GdipDisposeImage(pixel);
    }
}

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
    Surface from(3, 3, 0x80FF0000), to(3, 3, 0xFF00FF00);
    EXPECT_TRUE(gfx::BitBlt(to.dc, 1, 1, 2, 2, from.dc, 0, 0, gfx::SRCCOPY));
    EXPECT_EQ(to.At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(to.At(1, 1), from.At(0, 0));
    EXPECT_EQ(from.At(0, 0), 0x80800000u);  // cleared with plain ARGB, held premultiplied
}

TEST(Gdiplus, ColorKeyAndMatrixApplyOnlyWhileEnabled) {
    std::uint32_t pixels[2] = {0xFF00FF00, 0xFF204060};
    gfx::GpBitmap* picture = nullptr;
    ASSERT_EQ(gfx::GdipCreateBitmapFromScan0(2, 1, 8, gfx::PixelFormat32bppARGB,
                                             reinterpret_cast<gfx::BYTE*>(pixels), &picture),
              gfx::Status::Ok);
    gfx::GpImageAttributes* attributes = nullptr;
    gfx::GdipCreateImageAttributes(&attributes);
    gfx::GdipSetImageAttributesColorKeys(attributes, gfx::ColorAdjustTypeDefault, 1, 0xFF00FF00, 0xFF00FF00);
    gfx::ColorMatrix brighter;
    for (int i = 0; i < 5; ++i) brighter.m[i][i] = 1;
    brighter.m[4][0] = brighter.m[4][1] = brighter.m[4][2] = 0.2f;
    gfx::GdipSetImageAttributesColorMatrix(attributes, gfx::ColorAdjustTypeDefault, 1, &brighter,
                                           nullptr, gfx::ColorMatrixFlagsDefault);
    Surface to(2, 1, 0);
    gfx::GdipDrawImageRectRect(to.graphics, picture, 0, 0, 2, 1, 0, 0, 2, 1, gfx::UnitPixel, attributes);
    EXPECT_EQ(to.At(0, 0), 0u);  // keyed out
    EXPECT_EQ(to.At(1, 0), 0xFF537393u);  // 51 added to each channel
    gfx::GdipSetImageAttributesColorKeys(attributes, gfx::ColorAdjustTypeDefault, 0, 0, 0);
    gfx::GdipSetImageAttributesColorMatrix(attributes, gfx::ColorAdjustTypeDefault, 0, nullptr, nullptr,
                                           gfx::ColorMatrixFlagsDefault);
    gfx::GdipDrawImageRectRect(to.graphics, picture, 0, 0, 2, 1, 0, 0, 2, 1, gfx::UnitPixel, attributes);
    EXPECT_EQ(to.At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(to.At(1, 0), 0xFF204060u);
    gfx::GdipDisposeImageAttributes(attributes);
    gfx::GdipDisposeImage(picture);
}

TEST(Gdiplus, RotateFlipTurnsTheBitmapInPlace) {
    std::uint32_t pixels[2] = {0xFFFF0000, 0xFF0000FF};  // red, blue
    gfx::GpBitmap* picture = nullptr;
    gfx::GdipCreateBitmapFromScan0(2, 1, 8, gfx::PixelFormat32bppARGB, reinterpret_cast<gfx::BYTE*>(pixels), &picture);
    gfx::ARGB color = 0;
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

TEST(Gdiplus, FrameDimensionTextReadsAsTheTimeDimension) {
    gfx::GUID guid;
    EXPECT_TRUE(gfx::CLSIDFromString(u"{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}", &guid));
    EXPECT_EQ(guid, gfx::FrameDimensionTime);
    EXPECT_FALSE(gfx::CLSIDFromString(u"6AEDBD6D-3FB5-418A-83A6-7F45229DC872", &guid));
    EXPECT_FALSE(gfx::CLSIDFromString(u"{6AEDBD6D-3FB5-418A-83A6-7F45229DC87G}", &guid));
}

}  // namespace
