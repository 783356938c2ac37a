/*
 * Implements part of the GDI+ flat API over QImage and QPainter. A GpGraphics draws either into
 * the bitmap selected into a DC or into the active frame of a GpImage, and Target resolves which
 * one at each call. Its clip, world transform and quality modes are plain fields that
 * PreparePainter applies to a fresh QPainter for every fill or picture draw, while Clear writes
 * pixels directly. Frames are stored premultiplied; the pixel accessors and bitmap creation
 * convert straight ARGB at the boundary. ApplyImageAttributes makes a cropped, colour-keyed or
 * matrix-transformed copy before a picture is drawn.
 */
#include "platform/gfx/gdiplus.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/gfx_objects.h"

namespace gfx {
namespace {

// Red, green and blue come from shifts 16, 8 and 0 and alpha from 24, in QColor's r, g, b, a
// order.
QColor ColorOf(ARGB color) {
    return QColor(static_cast<int>(Channel(color, 16)), static_cast<int>(Channel(color, 8)),
                  static_cast<int>(Channel(color, 0)), static_cast<int>(Channel(color, 24)));
}

void PreparePainter(QPainter& painter, const GpGraphics& graphics) {
    // The clip is in device pixels, so it is set before the world transform.
    if (graphics.clipped) painter.setClipRect(graphics.clip);
    painter.setTransform(graphics.world);
    // Nearest-neighbour and low quality turn smooth pixmap scaling off, and every other mode
    // smooths. Antialiasing is on only for AntiAlias and HighQuality.
    const bool nearest = graphics.interpolation == InterpolationModeNearestNeighbor ||
                         graphics.interpolation == InterpolationModeLowQuality;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !nearest);
    painter.setRenderHint(QPainter::Antialiasing, graphics.smoothing == SmoothingModeAntiAlias ||
                                                      graphics.smoothing == SmoothingModeHighQuality);
}

// Through the shared quarter turns, so that both editions turn pictures alike.
QImage RotatedFrame(const QImage& frame, RotateFlipType type) {
    // Copies the frame into a tightly packed FramePixels buffer without QImage row padding and
    // turns it there, which may swap width and height. The result is then copied row by row into a
    // new image.
    const QImage in = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FramePixels pixels{in.width(), in.height(),
                       std::vector<std::uint32_t>(static_cast<std::size_t>(in.width()) * in.height())};
    for (int row = 0; row < in.height(); ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(in.constScanLine(row));
        std::copy(line, line + in.width(), pixels.pixels.begin() + std::ptrdiff_t{row} * in.width());
    }
    RotateFlipPixels(pixels, type);
    QImage out(pixels.width, pixels.height, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < out.height(); ++row) {
        const auto from = pixels.pixels.begin() + std::ptrdiff_t{row} * pixels.width;
        std::copy(from, from + pixels.width, reinterpret_cast<std::uint32_t*>(out.scanLine(row)));
    }
    return out;
}

}  // namespace

std::vector<ImagePropertyData>& PropertiesOf(GpImage& image) { return image.properties; }

// A DC target wins over an image target. The result is null when the DC has no bitmap or the image
// has no frames, and the drawing calls then draw nothing and return Ok.
QImage* GpGraphics::Target() {
    if (dc) return dc->selected ? &dc->selected->pixels : nullptr;
    if (image && !image->frames.empty()) return &image->Active();
    return nullptr;
}

// Always returns a new premultiplied copy of the source rectangle, left unchanged when attributes
// are null or neither feature is enabled.
QImage ApplyImageAttributes(const QImage& image, const QRect& source,
                            const GpImageAttributes* attributes) {
    QImage part = image.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!attributes || (!attributes->colorKeyEnabled && !attributes->colorMatrixEnabled)) return part;
    const ColorMatrix& m = attributes->colorMatrix;
    for (int row = 0; row < part.height(); ++row) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(part.scanLine(row));
        for (int column = 0; column < part.width(); ++column) {
            // Keying and the matrix work on straight colour, so the pixel is unpremultiplied first
            // and premultiplied again at the end.
            ARGB color = Unpremultiply(pixels[column]);
            if (attributes->colorKeyEnabled) {
                // A pixel is keyed when red, green and blue each lie within the inclusive low to
                // high range; alpha is not compared. A keyed pixel becomes fully transparent and
                // skips the matrix.
                bool keyed = true;
                for (int shift : {16, 8, 0}) {
                    const std::uint32_t c = Channel(color, shift);
                    if (c < Channel(attributes->colorKeyLow, shift) ||
                        c > Channel(attributes->colorKeyHigh, shift)) {
                        keyed = false;
                    }
                }
                if (keyed) {
                    pixels[column] = 0;
                    continue;
                }
            }
            if (attributes->colorMatrixEnabled) {
                // Multiplies the row vector (r, g, b, a, 1), scaled to 0 to 1, by the 5×4 part of
                // the matrix, so row 4 adds constant offsets. For example, identity with m[3][3] =
                // 0.5 turns alpha 200 into 0.784 × 0.5 × 255 = 100. Results are clamped to 0 to 1
                // before rounding.
                const float in[5] = {Channel(color, 16) / 255.0f, Channel(color, 8) / 255.0f,
                                     Channel(color, 0) / 255.0f, Channel(color, 24) / 255.0f, 1.0f};
                float out[4];
                for (int j = 0; j < 4; ++j) {
                    out[j] = 0;
                    for (int i = 0; i < 5; ++i) out[j] += in[i] * m.m[i][j];
                }
                auto byte = [](float v) {
                    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
                };
                color = (byte(out[3]) << 24) | (byte(out[0]) << 16) | (byte(out[1]) << 8) | byte(out[2]);
            }
            pixels[column] = Premultiply(color);
        }
    }
    return part;
}

// ---- Graphics ----

Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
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

// The world transform is ignored. The clip is in device pixels and is cut to the image; QRect's
// bottom is inclusive, hence the <=, and an empty clip fills nothing.
Status GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
    if (!graphics) return Status::InvalidParameter;
    QImage* target = graphics->Target();
    if (!target) return Status::Ok;
    if (!graphics->clipped) {
        target->fill(Premultiply(color));
        return Status::Ok;
    }
    const QRect area = graphics->clip & target->rect();
    const std::uint32_t value = Premultiply(color);
    for (int row = area.top(); row <= area.bottom(); ++row) {
        auto* line = reinterpret_cast<std::uint32_t*>(target->scanLine(row));
        std::fill(line + area.left(), line + area.left() + area.width(), value);
    }
    return Status::Ok;
}

Status GdipSetClipRectI(GpGraphics* graphics, int x, int y, int width, int height, CombineMode mode) {
    if (!graphics || (mode != CombineModeReplace && mode != CombineModeIntersect)) {
        return Status::InvalidParameter;
    }
    // Negative sizes give an empty rectangle, which still counts as a clip and blocks Clear, fills
    // and picture draws. Intersect with no clip yet set acts as Replace.
    const QRect rect(x, y, std::max(0, width), std::max(0, height));
    graphics->clip = mode == CombineModeIntersect && graphics->clipped ? graphics->clip & rect : rect;
    graphics->clipped = true;
    return Status::Ok;
}

Status GdipResetClip(GpGraphics* graphics) {
    if (!graphics) return Status::InvalidParameter;
    graphics->clipped = false;
    graphics->clip = QRect();
    return Status::Ok;
}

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

Status GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    if (!graphics || !matrix) return Status::InvalidParameter;
    const Affine& m = matrix->transform;
    // Affine's six elements go to QTransform's affine constructor in the same order.
    graphics->world = QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    return Status::Ok;
}

Status GdipResetWorldTransform(GpGraphics* graphics) {
    if (!graphics) return Status::InvalidParameter;
    graphics->world.reset();
    return Status::Ok;
}

// ---- Brushes ----

Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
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
    QImage* target = graphics->Target();
    if (!target) return Status::Ok;
    // The painter finishes when it goes out of scope, before the return.
    QPainter painter(target);
    PreparePainter(painter, *graphics);
    painter.fillRect(QRectF(x, y, width, height), ColorOf(brush->color));
    return Status::Ok;
}

// ---- Drawing pictures ----

Status GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                             REAL height, REAL sourceX, REAL sourceY, REAL sourceWidth,
                             REAL sourceHeight, Unit, const GpImageAttributes* attributes) {
    if (!graphics || !image || image->frames.empty()) return Status::InvalidParameter;
    QImage* target = graphics->Target();
    if (!target) return Status::Ok;
    // Zero-sized destinations and empty or negative sources draw nothing but still succeed; the
    // unit argument is ignored.
    if (width == 0 || height == 0 || sourceWidth <= 0 || sourceHeight <= 0) return Status::Ok;
    // The source is widened outward to whole pixels and cut to the active frame, so 0.5, 0.5, 2, 2
    // becomes 0, 0, 3, 3.
    const QRect source = QRectF(sourceX, sourceY, sourceWidth, sourceHeight).toAlignedRect() &
                         image->Active().rect();
    if (source.isEmpty()) return Status::Ok;
    const QImage part = ApplyImageAttributes(image->Active(), source, attributes);
    QPainter painter(target);
    PreparePainter(painter, *graphics);
    // The attributed copy is scaled into the destination rectangle under the graphics' transform
    // and quality modes.
    painter.drawImage(QRectF(x, y, width, height), part, QRectF(part.rect()));
    return Status::Ok;
}

Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                         REAL height) {
    if (!image || image->frames.empty()) return Status::InvalidParameter;
    const QImage& active = image->Active();
    return GdipDrawImageRectRect(graphics, image, x, y, width, height, 0, 0,
                                 static_cast<REAL>(active.width()),
                                 static_cast<REAL>(active.height()), UnitPixel, nullptr);
}

// ---- Images ----

Status GdipCreateBitmapFromScan0(int width, int height, int stride, PixelFormat format,
                                 BYTE* scan0, GpBitmap** bitmap) {
    // Only the two 32-bit ARGB formats are accepted. PARGB data is copied as stored and ARGB is
    // premultiplied; with no scan0 the bitmap starts transparent. A stride below four bytes per
    // pixel, negative ones included, is refused.
    if (!bitmap || width < 1 || height < 1) return Status::InvalidParameter;
    if (format != PixelFormat32bppPARGB && format != PixelFormat32bppARGB) return Status::InvalidParameter;
    QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull()) return Status::OutOfMemory;
    pixels.fill(0);
    if (scan0) {
        if (stride < width * 4) return Status::InvalidParameter;
        for (int row = 0; row < height; ++row) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(scan0 + static_cast<std::ptrdiff_t>(row) * stride);
            auto* out = reinterpret_cast<std::uint32_t*>(pixels.scanLine(row));
            for (int column = 0; column < width; ++column) {
                out[column] = format == PixelFormat32bppARGB ? Premultiply(in[column]) : in[column];
            }
        }
    }
    auto* image = new GpImage;
    image->frames.push_back(std::move(pixels));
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
    *width = static_cast<UINT>(image->Active().width());
    return Status::Ok;
}

Status GdipGetImageHeight(GpImage* image, UINT* height) {
    if (!image || !height || image->frames.empty()) return Status::InvalidParameter;
    *height = static_cast<UINT>(image->Active().height());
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
    // The dimension is not compared, and any index below the frame count is accepted.
    if (index >= image->frames.size()) return Status::InvalidParameter;
    image->activeFrame = index;
    return Status::Ok;
}

Status GdipImageRotateFlip(GpImage* image, RotateFlipType type) {
    if (!image || image->frames.empty()) return Status::InvalidParameter;
    if (type == RotateNoneFlipNone) return Status::Ok;
    // Every frame is turned, not only the active one.
    for (QImage& frame : image->frames) frame = RotatedFrame(frame, type);
    return Status::Ok;
}

Status GdipBitmapGetPixel(GpBitmap* bitmap, int x, int y, ARGB* color) {
    if (!bitmap || !color || bitmap->frames.empty()) return Status::InvalidParameter;
    const QImage& pixels = bitmap->Active();
    if (x < 0 || y < 0 || x >= pixels.width() || y >= pixels.height()) return Status::InvalidParameter;
    *color = Unpremultiply(reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(y))[x]);
    return Status::Ok;
}

Status GdipBitmapSetPixel(GpBitmap* bitmap, int x, int y, ARGB color) {
    if (!bitmap || bitmap->frames.empty()) return Status::InvalidParameter;
    QImage& pixels = bitmap->Active();
    if (x < 0 || y < 0 || x >= pixels.width() || y >= pixels.height()) return Status::InvalidParameter;
    reinterpret_cast<std::uint32_t*>(pixels.scanLine(y))[x] = Premultiply(color);
    return Status::Ok;
}

// The active frame is composited over the background colour, so transparent areas take that
// colour. The result is a new unselected, non-stock bitmap that DeleteObject can free.
Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbitmap, ARGB background) {
    if (!bitmap || !hbitmap || bitmap->frames.empty()) return Status::InvalidParameter;
    auto* result = new GdiBitmap;
    result->pixels = QImage(bitmap->Active().size(), QImage::Format_ARGB32_Premultiplied);
    result->pixels.fill(Premultiply(background));
    {
        QPainter painter(&result->pixels);
        painter.drawImage(0, 0, bitmap->Active());
    }
    *hbitmap = result;
    return Status::Ok;
}

}  // namespace gfx
