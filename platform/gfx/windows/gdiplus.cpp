/*
 * Implements the GDI+ style gfx calls on Windows. Images are premultiplied ImageFrame arrays held
 * by this code, and a GpGraphics is a record of its target (a DC or an image), clip, modes and
 * world transform. Clearing, clipping, pixel access and HBITMAP conversion run here. Rectangle
 * fills and image drawing instead wrap the target in a Canvas and the picture in a NativeBitmap,
 * and call real GDI+ through DllExports. Target() is looked up on every call, so a bitmap selected
 * later into the DC, or another active frame, is where later drawing lands.
 */
#include "platform/gfx/gdiplus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/gfx/pixel_rows.h"
#include "platform/gfx/windows/gdiplus_canvas.h"
#include "platform/gfx/windows/gfx_objects.h"

namespace gfx {
// Returns a reference, so changes made through it change the image's own property list.
std::vector<ImagePropertyData>& PropertiesOf(GpImage& image) { return image.properties; }

// call_once runs the startup once per process even when called from several threads. The token is
// thrown away because shutdown is never called.
void StartGdiplus() {
    static std::once_flag started;
    std::call_once(started, [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        // Never shut down: objects may live until the process ends.
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    });
}

// A DC target is whatever bitmap is selected at this moment; an image target is its active frame.
// Anything else is an empty view, on which clears do nothing.
PixelView GpGraphics::Target() {
    if (dc) return dc->selected ? dc->selected->pixels : PixelView{};
    if (image && !image->frames.empty()) return image->Active().View();
    return {};
}

// ---- Graphics ----

Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
    // Only the DC is stored; no pixels are looked up until something is drawn.
    if (!dc || !graphics) return Status::InvalidParameter;
    *graphics = new GpGraphics;
    (*graphics)->dc = dc;
    return Status::Ok;
}

Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
    if (!image || !graphics || image->frames.empty()) return Status::InvalidParameter;
    *graphics = new GpGraphics;
    (*graphics)->image = image;
    return Status::Ok;
}

Status GdipDeleteGraphics(GpGraphics* graphics) {
    if (!graphics) return Status::InvalidParameter;
    delete graphics;
    return Status::Ok;
}

// Clearing is our own loop: the bytes are exactly the premultiplied colour.
Status GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
    if (!graphics) return Status::InvalidParameter;
    const PixelView target = graphics->Target();
    if (!target) return Status::Ok;
    // The clip is intersected with the bitmap. For example, clip {5,5,10,10} on an 8x8 target
    // fills rows and columns 5..7, and an empty clip fills nothing.
    int left = 0, top = 0, right = target.width, bottom = target.height;
    if (graphics->clipped) {
        left = std::max(left, graphics->clip.x);
        top = std::max(top, graphics->clip.y);
        right = std::min(right, graphics->clip.x + graphics->clip.width);
        bottom = std::min(bottom, graphics->clip.y + graphics->clip.height);
    }
    // The stored bytes are premultiplied, matching every frame and DIB this code keeps.
    const std::uint32_t value = Premultiply(color);
    for (int row = top; row < bottom; ++row) {
        if (right > left) std::fill(target.Row(row) + left, target.Row(row) + right, value);
    }
    return Status::Ok;
}

// Only Replace and Intersect are supported, and negative sizes become 0. Intersect with no clip
// yet acts as Replace. For example, old {0,0,10,10} intersected with {5,5,10,10} gives {5,5,5,5},
// and disjoint rectangles give a zero-size clip that draws nothing.
Status GdipSetClipRectI(GpGraphics* graphics, int x, int y, int width, int height, CombineMode mode) {
    if (!graphics || (mode != CombineModeReplace && mode != CombineModeIntersect)) {
        return Status::InvalidParameter;
    }
    Clip rect{x, y, std::max(0, width), std::max(0, height)};
    if (mode == CombineModeIntersect && graphics->clipped) {
        const Clip& old = graphics->clip;
        const int left = std::max(old.x, rect.x), top = std::max(old.y, rect.y);
        const int right = std::min(old.x + old.width, rect.x + rect.width);
        const int bottom = std::min(old.y + old.height, rect.y + rect.height);
        rect = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    graphics->clip = rect;
    graphics->clipped = true;
    return Status::Ok;
}

Status GdipResetClip(GpGraphics* graphics) {
    if (!graphics) return Status::InvalidParameter;
    graphics->clipped = false;
    graphics->clip = {};
    return Status::Ok;
}

// The interpolation, pixel offset and smoothing modes are only recorded here; the graphics record
// carrying them is handed to each Canvas.
Status GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
    if (!graphics) return Status::InvalidParameter;
    graphics->interpolation = mode;
    return Status::Ok;
}

Status GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode) {
    if (!graphics) return Status::InvalidParameter;
    graphics->pixelOffset = mode;
    return Status::Ok;
}

Status GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
    if (!graphics) return Status::InvalidParameter;
    graphics->smoothing = mode;
    return Status::Ok;
}

// The matrix's transform is copied into the graphics at this call.
Status GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    if (!graphics || !matrix) return Status::InvalidParameter;
    graphics->world = matrix->transform;
    return Status::Ok;
}

Status GdipResetWorldTransform(GpGraphics* graphics) {
    if (!graphics) return Status::InvalidParameter;
    graphics->world = {};
    return Status::Ok;
}

// ---- Brushes ----

Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    // A brush is only its unpremultiplied ARGB colour; a native GDI+ brush is made per fill.
    if (!brush) return Status::InvalidParameter;
    *brush = new GpBrush{color};
    return Status::Ok;
}

Status GdipDeleteBrush(GpBrush* brush) {
    if (!brush) return Status::InvalidParameter;
    delete brush;
    return Status::Ok;
}

Status GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                         REAL height) {
    if (!graphics || !brush) return Status::InvalidParameter;
    Canvas canvas(graphics->Target(), *graphics);
    // A canvas that could not be set up reports its own failure status.
    if (!canvas) return canvas.Failure();
    Gdiplus::GpSolidFill* fill = nullptr;
    if (Gdiplus::DllExports::GdipCreateSolidFill(brush->color, &fill) != Gdiplus::Ok) {
        return Status::OutOfMemory;
    }
    const auto status = Gdiplus::DllExports::GdipFillRectangle(canvas.Graphics(), fill, x, y, width, height);
    Gdiplus::DllExports::GdipDeleteBrush(fill);
    // The GDI+ status is returned as a Status value unchanged.
    return static_cast<Status>(status);
}

// ---- Drawing pictures ----

Status GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                             REAL height, REAL sourceX, REAL sourceY, REAL sourceWidth,
                             REAL sourceHeight, Unit, const GpImageAttributes* attributes) {
    if (!graphics || !image || image->frames.empty()) return Status::InvalidParameter;
    // A zero destination size or an empty source draws nothing and still succeeds.
    if (width == 0 || height == 0 || sourceWidth <= 0 || sourceHeight <= 0) return Status::Ok;
    ImageFrame& frame = image->Active();
    // The source rectangle, aligned outwards to whole pixels and cut to the frame.
    const int left = std::max(0, static_cast<int>(std::floor(sourceX)));
    const int top = std::max(0, static_cast<int>(std::floor(sourceY)));
    const int right = std::min(frame.width, static_cast<int>(std::ceil(sourceX + sourceWidth)));
    const int bottom = std::min(frame.height, static_cast<int>(std::ceil(sourceY + sourceHeight)));
    if (right <= left || bottom <= top) return Status::Ok;
    // A picture drawn into itself is drawn from a copy.
    ImageFrame copy;
    PixelView source = frame.View();
    // When the graphics targets this very frame, the drawing would overwrite pixels it still
    // reads, so the source becomes a private copy.
    if (graphics->Target().bits == source.bits) {
        copy = frame;
        source = copy.View();
    }
    Canvas canvas(graphics->Target(), *graphics);
    if (!canvas) return canvas.Failure();
    NativeBitmap picture(source);
    if (!picture) return Status::OutOfMemory;
    // attributes may be null.
    NativeAttributes native(attributes);
    // Drawn whole-pixel source to the destination rectangle, as on Linux: the
    // interpolation then never reaches outside the source rectangle.
    const auto status = Gdiplus::DllExports::GdipDrawImageRectRect(
        canvas.Graphics(), picture.Get(), x, y, width, height, static_cast<REAL>(left),
        static_cast<REAL>(top), static_cast<REAL>(right - left), static_cast<REAL>(bottom - top),
        Gdiplus::UnitPixel, native.Get(), nullptr, nullptr);
    return static_cast<Status>(status);
}

Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                         REAL height) {
    if (!image || image->frames.empty()) return Status::InvalidParameter;
    const ImageFrame& active = image->Active();
    // The whole active frame is drawn into the rectangle.
    return GdipDrawImageRectRect(graphics, image, x, y, width, height, 0, 0,
                                 static_cast<REAL>(active.width),
                                 static_cast<REAL>(active.height), UnitPixel, nullptr);
}

// ---- Images ----

Status GdipCreateBitmapFromScan0(int width, int height, int stride, PixelFormat format,
                                 BYTE* scan0, GpBitmap** bitmap) {
    if (!bitmap || width < 1 || height < 1) return Status::InvalidParameter;
    if (format != PixelFormat32bppPARGB && format != PixelFormat32bppARGB) return Status::InvalidParameter;
    // Only 32-bit formats are accepted, and a given scan0 needs rows at least width*4 bytes apart.
    // Without scan0 the bitmap starts zero-filled.
    if (scan0 && stride < width * 4) return Status::InvalidParameter;
    // More than 1 << 28 pixels (1 GiB at four bytes each) is refused before allocating.
    if (std::int64_t{width} * height > (std::int64_t{1} << 28)) return Status::OutOfMemory;
    ImageFrame frame;
    frame.width = width;
    frame.height = height;
    try {
        frame.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    if (scan0) {
        for (int row = 0; row < height; ++row) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(scan0 + static_cast<std::ptrdiff_t>(row) * stride);
            std::uint32_t* out = frame.View().Row(row);
            for (int column = 0; column < width; ++column) {
                // The pixels are copied, so scan0 is not kept. Straight ARGB is premultiplied on
                // the way in, and PARGB is copied unchanged.
                out[column] = format == PixelFormat32bppARGB ? Premultiply(in[column]) : in[column];
            }
        }
    }
    auto* image = new GpImage;
    image->frames.push_back(std::move(frame));
    *bitmap = image;
    return Status::Ok;
}

Status GdipDisposeImage(GpImage* image) {
    if (!image) return Status::InvalidParameter;
    delete image;
    return Status::Ok;
}

Status GdipGetImageWidth(GpImage* image, UINT* width) {
    if (!image || !width || image->frames.empty()) return Status::InvalidParameter;
    *width = static_cast<UINT>(image->Active().width);
    return Status::Ok;
}

Status GdipGetImageHeight(GpImage* image, UINT* height) {
    if (!image || !height || image->frames.empty()) return Status::InvalidParameter;
    *height = static_cast<UINT>(image->Active().height);
    return Status::Ok;
}

Status GdipImageGetFrameCount(GpImage* image, const GUID* dimension, UINT* count) {
    if (!image || !dimension || !count) return Status::InvalidParameter;
    // Still pictures have no time dimension.
    if (!(*dimension == FrameDimensionTime) || !image->animated) {
        *count = 0;
        return Status::Ok;
    }
    *count = static_cast<UINT>(image->frames.size());
    return Status::Ok;
}

Status GdipImageSelectActiveFrame(GpImage* image, const GUID* dimension, UINT index) {
    if (!image || !dimension) return Status::InvalidParameter;
    // The dimension is only checked for null; any index below the frame count is accepted.
    if (index >= image->frames.size()) return Status::InvalidParameter;
    image->activeFrame = index;
    return Status::Ok;
}

Status GdipImageRotateFlip(GpImage* image, RotateFlipType type) {
    if (!image || image->frames.empty()) return Status::InvalidParameter;
    // Every frame is turned, not just the active one, so the frames keep one size.
    for (ImageFrame& frame : image->frames) RotateFlipPixels(frame, type);
    return Status::Ok;
}

Status GdipBitmapGetPixel(GpBitmap* bitmap, int x, int y, ARGB* color) {
    if (!bitmap || !color || bitmap->frames.empty()) return Status::InvalidParameter;
    const PixelView pixels = bitmap->Active().View();
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return Status::InvalidParameter;
    *color = Unpremultiply(pixels.Row(y)[x]);
    return Status::Ok;
}

Status GdipBitmapSetPixel(GpBitmap* bitmap, int x, int y, ARGB color) {
    if (!bitmap || bitmap->frames.empty()) return Status::InvalidParameter;
    const PixelView pixels = bitmap->Active().View();
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return Status::InvalidParameter;
    pixels.Row(y)[x] = Premultiply(color);
    return Status::Ok;
}

Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbitmap, ARGB background) {
    if (!bitmap || !hbitmap || bitmap->frames.empty()) return Status::InvalidParameter;
    const PixelView active = bitmap->Active().View();
    // The zeroed header leaves biCompression at BI_RGB, which CreateDIBSection requires.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = active.width;
    info.bmiHeader.biHeight = -active.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HBITMAP result = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (!result) return Status::OutOfMemory;
    // The background is laid down first, then the image is blended over it at full constant alpha,
    // so transparent pixels show the background. The caller owns the result and frees it with
    // DeleteObject.
    const std::uint32_t under = Premultiply(background);
    for (int row = 0; row < active.height; ++row) {
        std::uint32_t* out = result->pixels.Row(row);
        std::fill(out, out + active.width, under);
        pixels::BlendRow(active.Row(row), out, active.width, 255);
    }
    *hbitmap = result;
    return Status::Ok;
}

}  // namespace gfx
