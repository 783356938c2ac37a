/*
 * Implements the part of the GDI+ subset that needs only records. It turns and mirrors frame
 * pixels, and looks up, copies out or replaces property items by identifier in the list
 * PropertiesOf gives. It stores colour-key and colour-matrix state on image attributes and
 * composes matrices from Affine steps in the requested order. Regions are single rectangles
 * combined by replace or intersection. Every Gdip call here returns InvalidParameter for a null
 * pointer it needs before touching anything.
 */
#include "platform/gfx/gdiplus_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace gfx {
namespace {

// A quarter turn clockwise.
FramePixels TurnedClockwise(const FramePixels& in) {
    // Width and height swap; the pixel count stays the same.
    FramePixels out{in.height, in.width, std::vector<std::uint32_t>(in.pixels.size())};
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Output (x, y) takes input column y, row height - 1 - x: for a 3 x 2 input, output
            // (0, 0) is the input's bottom-left pixel, which is what a clockwise quarter turn puts
            // top-left.
            out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                in.pixels[static_cast<std::size_t>(in.height - 1 - x) * in.width + y];
        }
    }
    return out;
}

void Mirror(FramePixels& frame) {
    for (int y = 0; y < frame.height; ++y) {
        auto row = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
        std::reverse(row, row + frame.width);
    }
}

// The rotation by `degrees` clockwise on screen (y down). Whole quarter turns are exact,
// so that a turned picture stays axis-aligned and is drawn without resampling.
Affine Rotation(REAL degrees) {
    double c = 0, s = 0;
    // Exact float compares, so only these exact angles avoid the cos/sin rounding that would leave
    // a tiny off-axis term.
    if (degrees == 90 || degrees == -270) {
        s = 1;
    } else if (degrees == 270 || degrees == -90) {
        s = -1;
    } else if (degrees == 180 || degrees == -180) {
        c = -1;
    } else if (degrees == 0 || degrees == 360 || degrees == -360) {
        c = 1;
    } else {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    // For row vectors, the point (1, 0) maps to (c, s); at 90 degrees that is (0, 1), down the
    // screen, hence clockwise.
    return {c, s, -s, c, 0, 0};
}

// A prepended step applies to points first.
void Combine(GpMatrix& matrix, const Affine& step, MatrixOrder order) {
    // Prepend puts `step` before the existing transform, Append after. Example: append translate
    // (10, 0), then append rotate 90: (0, 0) goes to (10, 0), then to (0, 10).
    matrix.transform = order == MatrixOrderPrepend ? step.Then(matrix.transform)
                                                   : matrix.transform.Then(step);
}

}  // namespace

void RotateFlipPixels(FramePixels& frame, RotateFlipType type) {
    // Low two bits count quarter turns; types 4..7 add a mirror. RotateNoneFlipY (6) is two turns
    // then a mirror, which amounts to a vertical flip; Rotate270FlipX (7) is three turns then a
    // mirror.
    const int turns = static_cast<int>(type) & 3;
    const bool flipX = static_cast<int>(type) >= 4;
    for (int i = 0; i < turns; ++i) frame = TurnedClockwise(frame);
    if (flipX) Mirror(frame);
}

// ---- Property items ----

Status GdipGetPropertyItemSize(GpImage* image, std::uint32_t id, UINT* size) {
    // Reports the header plus value bytes, the single buffer GdipGetPropertyItem expects; the
    // first item with the id wins.
    if (!image || !size) return Status::InvalidParameter;
    for (const ImagePropertyData& item : PropertiesOf(*image)) {
        if (item.id == id) {
            *size = static_cast<UINT>(sizeof(PropertyItem) + item.value.size());
            return Status::Ok;
        }
    }
    return Status::PropertyNotFound;
}

Status GdipGetPropertyItem(GpImage* image, std::uint32_t id, UINT size, PropertyItem* buffer) {
    if (!image || !buffer) return Status::InvalidParameter;
    for (const ImagePropertyData& item : PropertiesOf(*image)) {
        if (item.id != id) continue;
        if (size < sizeof(PropertyItem) + item.value.size()) return Status::InsufficientBuffer;
        // The value is copied right after the header and `buffer->value` points into the same
        // buffer, so it is only usable while that buffer lives.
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
    // A null value is accepted only with a length of 0.
    if (!image || !item || (item->length > 0 && !item->value)) return Status::InvalidParameter;
    ImagePropertyData data{item->id, item->type,
                           std::string(static_cast<const char*>(item->value), item->length)};
    std::vector<ImagePropertyData>& properties = PropertiesOf(*image);
    // An existing id is replaced where it stands, keeping the list order; a new id goes at the
    // end.
    for (ImagePropertyData& existing : properties) {
        if (existing.id == item->id) {
            existing = std::move(data);
            return Status::Ok;
        }
    }
    properties.push_back(std::move(data));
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

// The adjust type is ignored: one colour key serves every kind of drawing.
Status GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, ColorAdjustType, BOOL enable,
                                       ARGB low, ARGB high) {
    if (!attributes) return Status::InvalidParameter;
    // Disabling leaves the old low and high colours stored, only switched off.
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
    // A matrix is required only when enabling; the gray matrix and flags are never read.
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

Status GdipTranslateMatrix(GpMatrix* matrix, REAL dx, REAL dy, MatrixOrder order) {
    if (!matrix) return Status::InvalidParameter;
    Combine(*matrix, {1, 0, 0, 1, dx, dy}, order);
    return Status::Ok;
}

Status GdipRotateMatrix(GpMatrix* matrix, REAL degrees, MatrixOrder order) {
    if (!matrix) return Status::InvalidParameter;
    Combine(*matrix, Rotation(degrees), order);
    return Status::Ok;
}

// ---- Regions ----

Status GdipCreateRegionRect(const GpRectF* rect, GpRegion** region) {
    // The region starts as a copy of the rectangle.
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
    // Any other mode leaves the region unchanged.
    if (mode != CombineModeIntersect) return Status::NotImplemented;
    const GpRectF& a = region->bounds;
    const REAL left = std::max(a.X, rect->X);
    const REAL top = std::max(a.Y, rect->Y);
    const REAL right = std::min(a.X + a.Width, rect->X + rect->Width);
    const REAL bottom = std::min(a.Y + a.Height, rect->Y + rect->Height);
    // {0, 0, 10, 10} intersected with {5, 5, 10, 10} gives {5, 5, 5, 5}; rectangles that only
    // touch or are apart give the all-zero rectangle.
    region->bounds = right > left && bottom > top ? GpRectF{left, top, right - left, bottom - top}
                                                  : GpRectF{};
    return Status::Ok;
}

// `graphics` must be non-null but is not used: bounds come back in the units they were stored in.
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
