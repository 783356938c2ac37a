#pragma once

// The GDI subset the skin engine draws with: memory device contexts, 32-bit DIB
// sections, BitBlt and AlphaBlend. Pixels are premultiplied 0xAARRGGBB values, as a
// 32-bit DIB holds them.

#include <cstdint>

namespace gfx {

using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
using BOOL = int;

// Opaque handles; 0 (nullptr) is no object.
struct DeviceContext;
struct GdiBitmap;
using HDC = DeviceContext*;
using HBITMAP = GdiBitmap*;

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: bottom-up rows
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

struct RGBQUAD {
    BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr unsigned DIB_RGB_COLORS = 0;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr DWORD SRCCOPY = 0x00CC0020;

// BLENDFUNCTION: BlendOp, BlendFlags, SourceConstantAlpha, AlphaFormat.
constexpr BYTE AC_SRC_OVER = 0;
constexpr BYTE AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};

// A memory DC for the screen (`like` is ignored: every DC is 32-bit). It starts with
// a 1 x 1 stock bitmap selected, as a fresh memory DC does.
HDC CreateCompatibleDC(HDC like);
BOOL DeleteDC(HDC dc);

// A zero-filled 32-bit DIB of the header's size; nullptr for another bit count, a
// size of 0 or more than 32767 on a side. `bits`, when given, receives the rows.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, unsigned usage, void** bits,
                         void* section, DWORD offset);
// Selects `bitmap` into `dc`; returns the bitmap selected before, nullptr on failure
// (a bitmap can be selected into one DC at a time).
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
// Deletes a bitmap that is not selected into any DC; false otherwise.
BOOL DeleteObject(HBITMAP bitmap);
int SetBkMode(HDC dc, int mode);

// Copies a rectangle of pixels as they are (only SRCCOPY). Parts outside either
// bitmap are left out.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop);

// Blends a source rectangle onto the destination rectangle (stretched with the nearest
// source pixel when the sizes differ). With AC_SRC_ALPHA the source is premultiplied
// and its own alpha weighs it: d = s * k + d * (1 - sa * k), k = constant / 255. Without
// it only the constant alpha weighs, on all four channels: d = s * k + d * (1 - k).
// False for a rectangle that reaches outside either bitmap or a size below 1.
BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, BLENDFUNCTION blend);

// The premultiplied pixel of the bitmap selected into `dc`; 0 outside it.
std::uint32_t GetDibPixel(HDC dc, int x, int y);
// The size of the bitmap selected into `dc`.
int GetDibWidth(HDC dc);
int GetDibHeight(HDC dc);

}  // namespace gfx
