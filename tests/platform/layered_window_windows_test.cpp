// Layered presentation reaches the screen: what UpdateLayeredWindow is given is what
// Win32 shows where the window is, with the transparent pixels left out.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gfx/gdi.h"
#include "platform/win/layered_window.h"
#include "platform/win/window.h"
#include "wait.h"

namespace support {
// The screen's pixel as 0xFFRRGGBB (win32_probes.cpp).
std::uint32_t ScreenPixel(int x, int y);
}  // namespace support

namespace {

TEST(WindowsLayeredWindow, PresentedPixelsReachTheScreen) {
    constexpr int kSide = 8;
    constexpr std::uint32_t kOpaqueRed = 0xFFFF0000u;
    const win::HWND hwnd = win::CreateWindowEx(win::WS_EX_LAYERED | win::WS_EX_TOPMOST, "shown",
                                               win::WS_POPUP, 0, 0, kSide, kSide);
    ASSERT_TRUE(win::IsWindow(hwnd));
    gfx::HDC dc = gfx::CreateCompatibleDC(nullptr);
    gfx::BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(gfx::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSide;
    info.bmiHeader.biHeight = kSide;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    gfx::HBITMAP bitmap = gfx::CreateDIBSection(dc, &info, gfx::DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bits, nullptr);
    // The left half opaque red, the right half left transparent, whichever way the rows run.
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide / 2; ++x) pixels[y * kSide + x] = kOpaqueRed;
    }
    gfx::HBITMAP previous = gfx::SelectObject(dc, bitmap);
    const win::POINT to{300, 200}, from{0, 0};
    const win::SIZE size{kSide, kSide};
    gfx::BLENDFUNCTION blend;
    blend.AlphaFormat = gfx::AC_SRC_ALPHA;
    ASSERT_TRUE(win::UpdateLayeredWindow(hwnd, win::GetDC(nullptr), &to, &size, dc, &from, 0,
                                         &blend, win::ULW_ALPHA));
    win::ShowWindow(hwnd, win::SW_SHOWNA);
    EXPECT_TRUE(support::WaitFor([] { return support::ScreenPixel(301, 203) == kOpaqueRed; }))
        << std::hex << support::ScreenPixel(301, 203);
    EXPECT_NE(support::ScreenPixel(306, 203), kOpaqueRed);
    const auto content = win::GetLayeredContent(hwnd);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->Pixel(1, 3), kOpaqueRed);
    EXPECT_EQ(content->Pixel(6, 3), 0u);

    gfx::SelectObject(dc, previous);
    gfx::DeleteObject(bitmap);
    gfx::DeleteDC(dc);
    win::DestroyWindow(hwnd);
}

}  // namespace
