/*
 * Gives our font family, font and string format handles a GDI+ object each and forwards text calls
 * to GDI+ after checking their arguments. Each create function heap-allocates a handle around the
 * native pointer, and the matching delete frees both. Measuring and drawing build a fresh Canvas
 * per call from the GpGraphics state. The text rendering hint is only recorded in that state and
 * reaches GDI+ when such a canvas is built.
 */
#include "platform/gfx/text_drawing.h"

#include <vector>

#include "platform/gfx/windows/gdiplus_canvas.h"

namespace gfx {

namespace gdip = Gdiplus::DllExports;

// Each handle owns one native pointer, released by its matching Gdip…Delete function.
struct GpFontFamily {
    Gdiplus::GpFontFamily* native = nullptr;
};

struct GpFont {
    Gdiplus::GpFont* native = nullptr;
};

struct GpStringFormat {
    Gdiplus::GpStringFormat* native = nullptr;
};

namespace {

// Equal sizes let our UTF-16 text be handed to GDI+ as WCHAR without copying.
static_assert(sizeof(char16_t) == sizeof(WCHAR));
const WCHAR* Wide(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

// Passes GDI+'s status through by number; gdiplus_canvas.cpp asserts that the numbering agrees.
Status From(Gdiplus::Status status) { return static_cast<Status>(status); }

// A canvas for measuring: the graphics' own target, or one pixel of scratch when it
// has none (measuring needs no pixels, only the graphics' settings).
struct MeasuringCanvas {
    // `scratch` is declared before `canvas`, so its pixel exists when the canvas wraps it; a
    // graphics with no target is measured on a 1 x 1 canvas.
    explicit MeasuringCanvas(GpGraphics& graphics)
        : scratch(1, 0),
          canvas(graphics.Target() ? graphics.Target() : PixelView{scratch.data(), 1, 1}, graphics) {}
    std::vector<std::uint32_t> scratch;
    Canvas canvas;
};

}  // namespace

// Face names resolve through the system's font substitutes: a Chinese Windows has
// 微软雅黑 and 宋体 itself, Wine has them through resources/windows/wine-fonts*.reg.
Status GdipCreateFontFamilyFromName(const char16_t* name, GpFontCollection* collection,
                                    GpFontFamily** family) {
    // Only the installed fonts are searched, so any non-null collection is refused.
    if (!name || !family || collection) return Status::InvalidParameter;
    // Started here because a font family can be the first GDI+ object a caller makes.
    StartGdiplus();
    Gdiplus::GpFontFamily* native = nullptr;
    const auto status = gdip::GdipCreateFontFamilyFromName(Wide(name), nullptr, &native);
    if (status != Gdiplus::Ok) return From(status);
    *family = new GpFontFamily{native};
    return Status::Ok;
}

Status GdipDeleteFontFamily(GpFontFamily* family) {
    if (!family) return Status::InvalidParameter;
    gdip::GdipDeleteFontFamily(family->native);
    delete family;
    return Status::Ok;
}

Status GdipGetFamilyName(const GpFontFamily* family, char16_t name[LF_FACESIZE], LANGID language) {
    if (!family || !name) return Status::InvalidParameter;
    WCHAR native[LF_FACESIZE] = {};
    const auto status = gdip::GdipGetFamilyName(family->native, native, language);
    if (status != Gdiplus::Ok) return From(status);
    // Forces termination in case GDI+ filled the whole buffer.
    native[LF_FACESIZE - 1] = 0;
    // All LF_FACESIZE units are copied, so the caller's buffer is zero-padded after the name.
    for (int i = 0; i < LF_FACESIZE; ++i) name[i] = static_cast<char16_t>(native[i]);
    return Status::Ok;
}

Status GdipCreateFont(const GpFontFamily* family, REAL emSize, int style, Unit unit,
                      GpFont** font) {
    // !(emSize > 0) rejects NaN as well as zero and negative sizes.
    if (!family || !font || !(emSize > 0) || (unit != UnitPixel && unit != UnitWorld)) {
        return Status::InvalidParameter;
    }
    // No StartGdiplus here: a family exists only after GdipCreateFontFamilyFromName has started
    // GDI+.
    Gdiplus::GpFont* native = nullptr;
    const auto status = gdip::GdipCreateFont(family->native, emSize, style,
                                             static_cast<Gdiplus::Unit>(unit), &native);
    if (status != Gdiplus::Ok) return From(status);
    *font = new GpFont{native};
    return Status::Ok;
}

Status GdipDeleteFont(GpFont* font) {
    if (!font) return Status::InvalidParameter;
    gdip::GdipDeleteFont(font->native);
    delete font;
    return Status::Ok;
}

Status GdipCreateStringFormat(int flags, LANGID language, GpStringFormat** format) {
    if (!format) return Status::InvalidParameter;
    StartGdiplus();
    Gdiplus::GpStringFormat* native = nullptr;
    const auto status = gdip::GdipCreateStringFormat(flags, language, &native);
    if (status != Gdiplus::Ok) return From(status);
    *format = new GpStringFormat{native};
    return Status::Ok;
}

Status GdipDeleteStringFormat(GpStringFormat* format) {
    if (!format) return Status::InvalidParameter;
    gdip::GdipDeleteStringFormat(format->native);
    delete format;
    return Status::Ok;
}

Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
    // Only Near through Far are accepted.
    if (!format || align < StringAlignmentNear || align > StringAlignmentFar) {
        return Status::InvalidParameter;
    }
    return From(gdip::GdipSetStringFormatAlign(format->native,
                                               static_cast<Gdiplus::StringAlignment>(align)));
}

Status GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint) {
    if (!graphics || hint < TextRenderingHintSystemDefault ||
        hint > TextRenderingHintClearTypeGridFit) {
        return Status::InvalidParameter;
    }
    // Only recorded; the Canvas constructor applies it to each graphics it builds.
    graphics->textRenderingHint = hint;
    return Status::Ok;
}

Status GdipMeasureString(GpGraphics* graphics, const char16_t* text, int length,
                         const GpFont* font, const GpRectF* layout, const GpStringFormat* format,
                         GpRectF* bounds, int* codepointsFitted, int* linesFilled) {
    // A length of -1 means the text runs to its terminating zero.
    if (!graphics || !text || !font || !layout || !bounds || length < -1) {
        return Status::InvalidParameter;
    }
    MeasuringCanvas measuring(*graphics);
    // With the scratch fallback there is always a target, so a failed canvas means GDI+ could not
    // make its bitmap or graphics.
    if (!measuring.canvas) return Status::OutOfMemory;
    const Gdiplus::RectF area(layout->X, layout->Y, layout->Width, layout->Height);
    Gdiplus::RectF box;
    INT fitted = 0, lines = 0;
    const auto status = gdip::GdipMeasureString(measuring.canvas.Graphics(), Wide(text), length,
                                                font->native, &area,
                                                format ? format->native : nullptr, &box,
                                                &fitted, &lines);
    if (status != Gdiplus::Ok) return From(status);
    *bounds = {box.X, box.Y, box.Width, box.Height};
    // The fitted-count and line-count outputs are optional.
    if (codepointsFitted) *codepointsFitted = fitted;
    if (linesFilled) *linesFilled = lines;
    return Status::Ok;
}

Status GdipDrawString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font,
                      const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush) {
    if (!graphics || !text || !font || !layout || !brush || length < -1) {
        return Status::InvalidParameter;
    }
    // With no target the canvas is false but its Failure() is Ok, so drawing into nothing
    // succeeds.
    Canvas canvas(graphics->Target(), *graphics);
    if (!canvas) return canvas.Failure();
    Gdiplus::GpSolidFill* fill = nullptr;
    if (gdip::GdipCreateSolidFill(brush->color, &fill) != Gdiplus::Ok) return Status::OutOfMemory;
    // GDI+ clips to a layout box with a width and a height, as our contract says.
    const Gdiplus::RectF area(layout->X, layout->Y, layout->Width, layout->Height);
    const auto status = gdip::GdipDrawString(canvas.Graphics(), Wide(text), length, font->native,
                                             &area, format ? format->native : nullptr, fill);
    // The brush is deleted whatever the draw returned, and then that status is passed on.
    gdip::GdipDeleteBrush(fill);
    return From(status);
}

}  // namespace gfx
