#include "platform/gfx/gdiplus.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/gfx_objects.h"

namespace gfx {
namespace {

inline std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

QColor ColorOf(ARGB color) {
    return QColor(static_cast<int>(Channel(color, 16)), static_cast<int>(Channel(color, 8)),
                  static_cast<int>(Channel(color, 0)), static_cast<int>(Channel(color, 24)));
}

// Premultiplied to plain ARGB and back.
ARGB Unpremultiply(std::uint32_t pixel) {
    const std::uint32_t a = Channel(pixel, 24);
    if (a == 0) return 0;
    if (a == 255) return pixel;
    auto up = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (up(Channel(pixel, 16)) << 16) | (up(Channel(pixel, 8)) << 8) | up(Channel(pixel, 0));
}

std::uint32_t Premultiply(ARGB color) {
    const std::uint32_t a = Channel(color, 24);
    if (a == 255) return color;
    auto down = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (down(Channel(color, 16)) << 16) | (down(Channel(color, 8)) << 8) |
           down(Channel(color, 0));
}

void PreparePainter(QPainter& painter, const GpGraphics& graphics) {
    // The clip is in device pixels, so it is set before the world transform.
    if (graphics.clipped) painter.setClipRect(graphics.clip);
    painter.setTransform(graphics.world);
    const bool nearest = graphics.interpolation == InterpolationModeNearestNeighbor ||
                         graphics.interpolation == InterpolationModeLowQuality;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !nearest);
    painter.setRenderHint(QPainter::Antialiasing, graphics.smoothing == SmoothingModeAntiAlias ||
                                                      graphics.smoothing == SmoothingModeHighQuality);
}

std::vector<QImage> RotatedFrames(const std::vector<QImage>& frames, RotateFlipType type) {
    std::vector<QImage> result;
    result.reserve(frames.size());
    const int turns = static_cast<int>(type) & 3;
    const bool flipX = static_cast<int>(type) >= 4;
    for (const QImage& frame : frames) {
        QImage image = frame;
        if (turns != 0) image = image.transformed(QTransform().rotate(90.0 * turns));
        if (flipX) image = image.mirrored(true, false);
        result.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return result;
}

}  // namespace

QImage* GpGraphics::Target() {
    if (dc) return dc->selected ? &dc->selected->pixels : nullptr;
    if (image && !image->frames.empty()) return &image->Active();
    return nullptr;
}

QImage ApplyImageAttributes(const QImage& image, const QRect& source,
                            const GpImageAttributes* attributes) {
    QImage part = image.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!attributes || (!attributes->colorKeyEnabled && !attributes->colorMatrixEnabled)) return part;
    const ColorMatrix& m = attributes->colorMatrix;
    for (int row = 0; row < part.height(); ++row) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(part.scanLine(row));
        for (int column = 0; column < part.width(); ++column) {
            ARGB color = Unpremultiply(pixels[column]);
            if (attributes->colorKeyEnabled) {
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
    graphics->world = matrix->transform;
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
    if (width == 0 || height == 0 || sourceWidth <= 0 || sourceHeight <= 0) return Status::Ok;
    const QRect source = QRectF(sourceX, sourceY, sourceWidth, sourceHeight).toAlignedRect() &
                         image->Active().rect();
    if (source.isEmpty()) return Status::Ok;
    const QImage part = ApplyImageAttributes(image->Active(), source, attributes);
    QPainter painter(target);
    PreparePainter(painter, *graphics);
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
    if (index >= image->frames.size()) return Status::InvalidParameter;
    image->activeFrame = index;
    return Status::Ok;
}

Status GdipImageRotateFlip(GpImage* image, RotateFlipType type) {
    if (!image || image->frames.empty()) return Status::InvalidParameter;
    if (type == RotateNoneFlipNone) return Status::Ok;
    image->frames = RotatedFrames(image->frames, type);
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

Status GdipGetPropertyItemSize(GpImage* image, std::uint32_t id, UINT* size) {
    if (!image || !size) return Status::InvalidParameter;
    for (const ImagePropertyData& item : image->properties) {
        if (item.id == id) {
            *size = static_cast<UINT>(sizeof(PropertyItem) + item.value.size());
            return Status::Ok;
        }
    }
    return Status::PropertyNotFound;
}

Status GdipGetPropertyItem(GpImage* image, std::uint32_t id, UINT size, PropertyItem* buffer) {
    if (!image || !buffer) return Status::InvalidParameter;
    for (const ImagePropertyData& item : image->properties) {
        if (item.id != id) continue;
        if (size < sizeof(PropertyItem) + item.value.size()) return Status::InsufficientBuffer;
        auto* value = reinterpret_cast<BYTE*>(buffer) + sizeof(PropertyItem);
        std::memcpy(value, item.value.data(), item.value.size());
        buffer->id = item.id;
        buffer->length = static_cast<std::uint32_t>(item.value.size());
        buffer->type = item.type;
        buffer->value = value;
        return Status::Ok;
    }
    return Status::PropertyNotFound;
}

Status GdipSetPropertyItem(GpImage* image, const PropertyItem* item) {
    if (!image || !item || (item->length > 0 && !item->value)) return Status::InvalidParameter;
    ImagePropertyData data{item->id, item->type,
                           std::string(static_cast<const char*>(item->value), item->length)};
    for (ImagePropertyData& existing : image->properties) {
        if (existing.id == item->id) {
            existing = std::move(data);
            return Status::Ok;
        }
    }
    image->properties.push_back(std::move(data));
    return Status::Ok;
}

// ---- Image attributes ----

Status GdipCreateImageAttributes(GpImageAttributes** attributes) {
    if (!attributes) return Status::InvalidParameter;
    *attributes = new GpImageAttributes;
    return Status::Ok;
}

Status GdipDisposeImageAttributes(GpImageAttributes* attributes) {
    if (!attributes) return Status::InvalidParameter;
    delete attributes;
    return Status::Ok;
}

Status GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, ColorAdjustType, BOOL enable,
                                       ARGB low, ARGB high) {
    if (!attributes) return Status::InvalidParameter;
    attributes->colorKeyEnabled = enable != 0;
    if (enable) {
        attributes->colorKeyLow = low;
        attributes->colorKeyHigh = high;
    }
    return Status::Ok;
}

Status GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType, BOOL enable,
                                         const ColorMatrix* matrix, const ColorMatrix*,
                                         ColorMatrixFlags) {
    if (!attributes || (enable && !matrix)) return Status::InvalidParameter;
    attributes->colorMatrixEnabled = enable != 0;
    if (enable) attributes->colorMatrix = *matrix;
    return Status::Ok;
}

// ---- Matrices ----

Status GdipCreateMatrix(GpMatrix** matrix) {
    if (!matrix) return Status::InvalidParameter;
    *matrix = new GpMatrix;
    return Status::Ok;
}

Status GdipDeleteMatrix(GpMatrix* matrix) {
    if (!matrix) return Status::InvalidParameter;
    delete matrix;
    return Status::Ok;
}

// Qt maps points as p * M; a prepended operation applies to points first.
Status GdipTranslateMatrix(GpMatrix* matrix, REAL dx, REAL dy, MatrixOrder order) {
    if (!matrix) return Status::InvalidParameter;
    const QTransform step = QTransform::fromTranslate(dx, dy);
    matrix->transform = order == MatrixOrderPrepend ? step * matrix->transform : matrix->transform * step;
    return Status::Ok;
}

Status GdipRotateMatrix(GpMatrix* matrix, REAL degrees, MatrixOrder order) {
    if (!matrix) return Status::InvalidParameter;
    QTransform step;
    step.rotate(degrees);
    matrix->transform = order == MatrixOrderPrepend ? step * matrix->transform : matrix->transform * step;
    return Status::Ok;
}

// ---- Regions ----

Status GdipCreateRegionRect(const GpRectF* rect, GpRegion** region) {
    if (!rect || !region) return Status::InvalidParameter;
    *region = new GpRegion{*rect};
    return Status::Ok;
}

Status GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, CombineMode mode) {
    if (!region || !rect) return Status::InvalidParameter;
    if (mode == CombineModeReplace) {
        region->bounds = *rect;
        return Status::Ok;
    }
    if (mode != CombineModeIntersect) return Status::NotImplemented;
    const GpRectF& a = region->bounds;
    const REAL left = std::max(a.X, rect->X);
    const REAL top = std::max(a.Y, rect->Y);
    const REAL right = std::min(a.X + a.Width, rect->X + rect->Width);
    const REAL bottom = std::min(a.Y + a.Height, rect->Y + rect->Height);
    region->bounds = right > left && bottom > top ? GpRectF{left, top, right - left, bottom - top}
                                                  : GpRectF{};
    return Status::Ok;
}

Status GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* bounds) {
    if (!region || !graphics || !bounds) return Status::InvalidParameter;
    *bounds = region->bounds;
    return Status::Ok;
}

Status GdipDeleteRegion(GpRegion* region) {
    if (!region) return Status::InvalidParameter;
    delete region;
    return Status::Ok;
}

}  // namespace gfx
