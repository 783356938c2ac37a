// Layered presentation: the window shows the premultiplied pixels of a DIB times the
// constant alpha, and moves and sizes itself in the same step.

#include <gtest/gtest.h>

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"
#include "platform/win/layered_window.h"
#include "platform/win/window.h"
#include "user_interface_test.h"

namespace {

using WinTest = support::UserInterfaceTest;

TEST_F(WinTest, LayeredWindowShowsThePremultipliedPixelsTimesTheConstantAlpha) {
    // Created without WS_EX_LAYERED at 10,20 and 30 x 40, so the later checks show that the update
    // both moved the window and sized it to the 2 x 1 bitmap.
    win::HWND hwnd = win::CreateWindowEx(0, "layered", win::WS_POPUP, 10, 20, 30, 40);
    // Not layered: nothing to present.
    gfx::HDC dc = gfx::CreateCompatibleDC(nullptr);
    // Two pixels in one row, 32 bits each, so each pixel carries its own alpha byte.
    gfx::BITMAPINFO info;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biBitCount = 32;
    gfx::HBITMAP bitmap = gfx::CreateDIBSection(dc, &info, gfx::DIB_RGB_COLORS, nullptr, nullptr, 0);
    gfx::HBITMAP previous = gfx::SelectObject(dc, bitmap);
    gfx::GpGraphics* graphics = nullptr;
    gfx::GdipCreateFromHDC(dc, &graphics);
    gfx::GpSolidFill* brush = nullptr;
    gfx::GdipCreateSolidFill(0xFFFFFFFF, &brush);
    // Only the 1 x 1 rectangle at the origin is painted opaque white, so pixel (1, 0) keeps the
    // DIB's starting value, checked as 0 below.
    gfx::GdipFillRectangle(graphics, brush, 0, 0, 1, 1);
    const win::POINT to{50, 60}, from{0, 0};
    const win::SIZE size{2, 1};
    gfx::BLENDFUNCTION blend;
    blend.SourceConstantAlpha = 230;
    blend.AlphaFormat = gfx::AC_SRC_ALPHA;
    // The same arguments succeed once the style is added, so this refusal comes from the missing
    // WS_EX_LAYERED alone.
    EXPECT_FALSE(win::UpdateLayeredWindow(hwnd, nullptr, &to, &size, dc, &from, 0, &blend, win::ULW_ALPHA));

    // Read-modify-write keeps whatever extended styles the window already has.
    win::SetWindowLong(hwnd, win::GWL_EXSTYLE, win::GetWindowLong(hwnd, win::GWL_EXSTYLE) | win::WS_EX_LAYERED);
    ASSERT_TRUE(win::UpdateLayeredWindow(hwnd, nullptr, &to, &size, dc, &from, 0, &blend, win::ULW_ALPHA));
    auto content = win::GetLayeredContent(hwnd);
    ASSERT_TRUE(content);
    // A count of 1 shows that the refused first call stored nothing.
    EXPECT_EQ(content->updateCount, 1);
    ASSERT_EQ(content->width, 2);
    EXPECT_EQ(content->Pixel(0, 0), 0xE6E6E6E6u);  // 255 * 230 / 255 on every channel
    EXPECT_EQ(content->Pixel(1, 0), 0u);
    win::RECT rect;
    win::GetWindowRect(hwnd, &rect);
    // The window takes its place from the destination point and its width from the size argument,
    // not from its creation values.
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 60);
    EXPECT_EQ(rect.right - rect.left, 2);

    // GDI+ objects go before the DC they draw on, and the bitmap is selected out before it is
    // deleted.
    gfx::GdipDeleteBrush(brush);
    gfx::GdipDeleteGraphics(graphics);
    gfx::SelectObject(dc, previous);
    gfx::DeleteObject(bitmap);
    gfx::DeleteDC(dc);
    win::DestroyWindow(hwnd);
}

}  // namespace
