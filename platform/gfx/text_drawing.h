#pragma once

// Fonts and strings: font families by face name, fonts by style and em size in pixels,
// string formats, measuring a string's bounding box and drawing it into a graphics.
// User-interface thread only (a QGuiApplication must exist).
//
// The face names the program's texts use are always present: "微软雅黑" and "宋体"
// resolve to WenQuanYi Micro Hei and "Tahoma" to DejaVu Sans. Any other name must be
// an installed family; an unknown one is FontFamilyNotFound.

#include <cstdint>

#include "platform/gfx/gdiplus.h"

namespace gfx {

struct GpFontFamily;
struct GpFont;
struct GpStringFormat;
struct GpFontCollection;  // only the system's collection (nullptr) is offered

using LANGID = std::uint16_t;

enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

enum StringAlignment {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

constexpr int StringFormatFlagsMeasureTrailingSpaces = 0x00000800;
constexpr int StringFormatFlagsNoWrap = 0x00001000;
constexpr int StringFormatFlagsLineLimit = 0x00002000;

enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

// The longest family name GdipGetFamilyName writes, its zero included.
constexpr int LF_FACESIZE = 32;

Status GdipCreateFontFamilyFromName(const char16_t* name, GpFontCollection* collection,
                                    GpFontFamily** family);
Status GdipDeleteFontFamily(GpFontFamily* family);
// The installed family's name, cut to LF_FACESIZE - 1 characters.
Status GdipGetFamilyName(const GpFontFamily* family, char16_t name[LF_FACESIZE], LANGID language);

// `style` is a FontStyle combination; `emSize` is in pixels (UnitPixel or UnitWorld).
Status GdipCreateFont(const GpFontFamily* family, REAL emSize, int style, Unit unit,
                      GpFont** font);
Status GdipDeleteFont(GpFont* font);

Status GdipCreateStringFormat(int flags, LANGID language, GpStringFormat** format);
Status GdipDeleteStringFormat(GpStringFormat* format);
Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);

// Smoothing of drawn text: the single-bit hints draw without anti-aliasing.
Status GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);

// Lays `length` UTF-16 units of `text` out (-1: up to its first zero) in `layout` and
// gives the box of the laid-out text, padded by a sixth of the em size at both ends of
// each line, and how many units and lines fit. A layout width of 0 never wraps; a
// height of 0 never cuts lines off. CR LF, CR and LF break lines.
Status GdipMeasureString(GpGraphics* graphics, const char16_t* text, int length,
                         const GpFont* font, const GpRectF* layout, const GpStringFormat* format,
                         GpRectF* bounds, int* codepointsFitted, int* linesFilled);
// Draws the text laid out as GdipMeasureString lays it, inside `layout` (clipped to it
// when it has a width and a height), through the world transform, with the brush's
// colour and the graphics' text rendering hint.
Status GdipDrawString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font,
                      const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush);

}  // namespace gfx
