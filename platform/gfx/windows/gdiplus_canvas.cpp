/*
 * Wraps our own premultiplied pixel rows, graphics state and image attributes in short-lived GDI+
 * objects so a single drawing call can run through GDI+. NativeBitmap lays a GDI+ bitmap over rows
 * owned elsewhere. Canvas holds such a bitmap, opens a graphics on it and copies clip, world
 * transform and quality modes from a GpGraphics. NativeAttributes builds image attributes from
 * ours. The static asserts pin our constants and enumerations to GDI+'s, which lets the setters
 * below cast between them directly.
 */
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/text_drawing.h"

#include <cstring>

// The platform's values, taken before the Win32 macros of the same names exist.
namespace {
constexpr auto kPixelFormat32bppARGB = gfx::PixelFormat32bppARGB;
constexpr auto kPixelFormat32bppPARGB = gfx::PixelFormat32bppPARGB;
constexpr auto kLfFaceSize = gfx::LF_FACESIZE;
}  // namespace

#include "platform/gfx/windows/gdiplus_canvas.h"

// After the header has brought in the Win32 macros, these unqualified names expand to the Win32
// values, so a mismatch with the values taken above stops the build.
static_assert(kPixelFormat32bppARGB == PixelFormat32bppARGB &&
              kPixelFormat32bppPARGB == PixelFormat32bppPARGB && kLfFaceSize == LF_FACESIZE);
// The enumerations handed to GDI+ as they are.
namespace {
// Compares by underlying int, so enumerators of two unrelated enum types can be checked against
// each other.
constexpr bool Same(auto ours, auto theirs) { return static_cast<int>(ours) == static_cast<int>(theirs); }
}  // namespace
static_assert(Same(gfx::Status::PropertyNotSupported, Gdiplus::PropertyNotSupported) &&
              Same(gfx::Status::FontFamilyNotFound, Gdiplus::FontFamilyNotFound) &&
              Same(gfx::Status::UnknownImageFormat, Gdiplus::UnknownImageFormat));
static_assert(Same(gfx::UnitPixel, Gdiplus::UnitPixel) && Same(gfx::UnitWorld, Gdiplus::UnitWorld));
static_assert(Same(gfx::InterpolationModeNearestNeighbor, Gdiplus::InterpolationModeNearestNeighbor) &&
              Same(gfx::InterpolationModeHighQualityBicubic, Gdiplus::InterpolationModeHighQualityBicubic) &&
              Same(gfx::InterpolationModeLowQuality, Gdiplus::InterpolationModeLowQuality));
static_assert(Same(gfx::PixelOffsetModeHalf, Gdiplus::PixelOffsetModeHalf) &&
              Same(gfx::PixelOffsetModeNone, Gdiplus::PixelOffsetModeNone));
static_assert(Same(gfx::SmoothingModeAntiAlias, Gdiplus::SmoothingModeAntiAlias) &&
              Same(gfx::SmoothingModeNone, Gdiplus::SmoothingModeNone));
static_assert(Same(gfx::TextRenderingHintClearTypeGridFit, Gdiplus::TextRenderingHintClearTypeGridFit) &&
              Same(gfx::TextRenderingHintSingleBitPerPixel, Gdiplus::TextRenderingHintSingleBitPerPixel));
static_assert(Same(gfx::StringAlignmentFar, Gdiplus::StringAlignmentFar) &&
              Same(gfx::StringFormatFlagsNoWrap, Gdiplus::StringFormatFlagsNoWrap) &&
              Same(gfx::StringFormatFlagsLineLimit, Gdiplus::StringFormatFlagsLineLimit) &&
              Same(gfx::StringFormatFlagsMeasureTrailingSpaces,
                   Gdiplus::StringFormatFlagsMeasureTrailingSpaces));
static_assert(Same(gfx::FontStyleBoldItalic, Gdiplus::FontStyleBoldItalic) &&
              Same(gfx::FontStyleStrikeout, Gdiplus::FontStyleStrikeout));
// Equal sizes let NativeAttributes copy our matrix into GDI+'s with memcpy.
static_assert(sizeof(gfx::ColorMatrix) == sizeof(Gdiplus::ColorMatrix));

namespace gfx {

namespace gdip = Gdiplus::DllExports;

// A null view leaves `bitmap` null, so operator bool reports no bitmap and the destructor disposes
// nothing.
NativeBitmap::NativeBitmap(PixelView pixels) {
    if (!pixels) return;
    StartGdiplus();
    // The stride is width * 4 because rows are 4-byte pixels with no padding: a 100-pixel row
    // starts 400 bytes after the previous one.
    gdip::GdipCreateBitmapFromScan0(pixels.width, pixels.height, pixels.width * 4,
                                      PixelFormat32bppPARGB,
                                      reinterpret_cast<::BYTE*>(pixels.bits), &bitmap);
}

NativeBitmap::~NativeBitmap() {
    if (bitmap) gdip::GdipDisposeImage(bitmap);
}

// `bitmap` is built in the initializer list, before the body opens a graphics on it.
Canvas::Canvas(PixelView target, const GpGraphics& state) : bitmap(target) {
    // `failure` stays Ok here, so callers such as GdipDrawString report success for a graphics
    // with no target.
    if (!target) return;  // nothing to draw into: every drawing call is then done
    if (!bitmap || gdip::GdipGetImageGraphicsContext(bitmap.Get(), &graphics) != Gdiplus::Ok) {
        // Cleared so that operator bool is false and the destructor deletes nothing.
        graphics = nullptr;
        failure = Status::OutOfMemory;
        return;
    }
    // The clip is in device pixels, so it is set before the world transform.
    if (state.clipped) {
        gdip::GdipSetClipRectI(graphics, state.clip.x, state.clip.y, state.clip.width,
                                 state.clip.height, Gdiplus::CombineModeReplace);
    }
    const Affine& w = state.world;
    Gdiplus::GpMatrix* matrix = nullptr;
    auto real = [](double v) { return static_cast<Gdiplus::REAL>(v); };
    // If the matrix cannot be made, the graphics keeps GDI+'s default identity transform.
    if (gdip::GdipCreateMatrix2(real(w.m11), real(w.m12), real(w.m21), real(w.m22), real(w.dx),
                                real(w.dy), &matrix) == Gdiplus::Ok) {
        gdip::GdipSetWorldTransform(graphics, matrix);
        gdip::GdipDeleteMatrix(matrix);
    }
    // These casts rely on the static asserts above matching our values to GDI+'s.
    gdip::GdipSetInterpolationMode(graphics,
                                     static_cast<Gdiplus::InterpolationMode>(state.interpolation));
    gdip::GdipSetPixelOffsetMode(graphics, static_cast<Gdiplus::PixelOffsetMode>(state.pixelOffset));
    gdip::GdipSetSmoothingMode(graphics, static_cast<Gdiplus::SmoothingMode>(state.smoothing));
    gdip::GdipSetTextRenderingHint(graphics,
                                     static_cast<Gdiplus::TextRenderingHint>(state.textRenderingHint));
}

// Runs before the member `bitmap` is destroyed, so the graphics goes before the bitmap it draws
// into.
Canvas::~Canvas() {
    if (graphics) gdip::GdipDeleteGraphics(graphics);
}

// If creation fails, Get() returns null and nothing below is applied.
NativeAttributes::NativeAttributes(const GpImageAttributes* attributes) {
    StartGdiplus();
    if (gdip::GdipCreateImageAttributes(&native) != Gdiplus::Ok) {
        native = nullptr;
        return;
    }
    // GDI+ samples beyond a scaled picture's edge as transparent, which fades the edge
    // pixels; mirrored edges keep them whole, as the Linux drawing does.
    gdip::GdipSetImageAttributesWrapMode(native, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
    // A null `attributes` still gets the wrap mode.
    if (!attributes) return;
    // Pixels whose colour lies between the low and high key become transparent.
    if (attributes->colorKeyEnabled) {
        gdip::GdipSetImageAttributesColorKeys(native, Gdiplus::ColorAdjustTypeDefault, TRUE,
                                                attributes->colorKeyLow, attributes->colorKeyHigh);
    }
    if (attributes->colorMatrixEnabled) {
        Gdiplus::ColorMatrix matrix;
        static_assert(sizeof matrix.m == sizeof attributes->colorMatrix.m);
        // Copied element by element because the two ColorMatrix types differ in type, not in
        // layout.
        std::memcpy(matrix.m, attributes->colorMatrix.m, sizeof matrix.m);
        gdip::GdipSetImageAttributesColorMatrix(native, Gdiplus::ColorAdjustTypeDefault, TRUE,
                                                  &matrix, nullptr, Gdiplus::ColorMatrixFlagsDefault);
    }
}

NativeAttributes::~NativeAttributes() {
    if (native) gdip::GdipDisposeImageAttributes(native);
}

}  // namespace gfx
