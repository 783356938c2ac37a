#pragma once

// GDI+ objects made for one drawing call over our own pixels: a GDI+ bitmap over the
// rows (PixelFormat32bppPARGB, so GDI+ reads and writes our premultiplied bytes in
// place), its graphics set up as our graphics is, and the image attributes of one
// draw. Sources of this folder only; includes the Win32 and GDI+ headers, so it comes
// after every platform header.

#include "platform/gfx/windows/gfx_objects.h"
#include "platform/bridge/gdiplus_api.h"

namespace gfx {

// A GDI+ bitmap over `pixels`, which must outlive it.
class NativeBitmap {
public:
    explicit NativeBitmap(PixelView pixels);
    ~NativeBitmap();
    NativeBitmap(const NativeBitmap&) = delete;
    NativeBitmap& operator=(const NativeBitmap&) = delete;

    explicit operator bool() const { return bitmap != nullptr; }
    Gdiplus::GpBitmap* Get() const { return bitmap; }

private:
    Gdiplus::GpBitmap* bitmap = nullptr;
};

// A GDI+ graphics drawing into `target` with `state`'s clip (in device pixels), world
// transform, interpolation, pixel offset, smoothing and text rendering hint.
class Canvas {
public:
    Canvas(PixelView target, const GpGraphics& state);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // False when there is nothing to draw into or GDI+ could not make the graphics.
    explicit operator bool() const { return graphics != nullptr; }
    // What a call answers when there is no canvas: Ok for no target (nothing to draw).
    Status Failure() const { return failure; }
    Gdiplus::GpGraphics* Graphics() const { return graphics; }

private:
    NativeBitmap bitmap;
    Gdiplus::GpGraphics* graphics = nullptr;
    Status failure = Status::Ok;
};

// GDI+ image attributes holding ours; none for null or nothing enabled.
class NativeAttributes {
public:
    // Always made: the edge rule applies to every picture drawn.
    explicit NativeAttributes(const GpImageAttributes* attributes);
    ~NativeAttributes();
    NativeAttributes(const NativeAttributes&) = delete;
    NativeAttributes& operator=(const NativeAttributes&) = delete;

    Gdiplus::GpImageAttributes* Get() const { return native; }

private:
    Gdiplus::GpImageAttributes* native = nullptr;
};

}  // namespace gfx
