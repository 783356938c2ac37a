/*
 * Implements GDI+ font, string-format and text calls on Qt's text layout. Family names are
 * resolved to installed families. Each font carries the requested em size alongside a rounded
 * QFont pixel size. LayOut is the single place where text is broken into lines inside a layout
 * box, padded and aligned. GdipMeasureString reports its bounds and counts, and GdipDrawString
 * lays the text out again and draws each kept line at the offset LineOffset gives.
 */
#include "platform/gfx/text_drawing.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/gfx/gfx_objects.h"

namespace gfx {

struct GpFontFamily {
    QString name;  // an installed family
};

struct GpFont {
    QFont font;
    // The size as asked for. The QFont pixel size is this value rounded, at least 1, and the
    // padding is computed from it.
    REAL emSize = 0;
};

struct GpStringFormat {
    int flags = 0;
    // These defaults are used when no format is given: no flags and near alignment.
    StringAlignment align = StringAlignmentNear;
};

namespace {

// Faces every machine of the original platform has, and the installed fonts that
// stand in for them.
struct FaceStandIn {
    const char16_t* face;
    const char* family;
};
// Searched case-insensitively before the installed families are; each entry names the installed
// family used for that face.
constexpr FaceStandIn faceStandIns[] = {
    {u"微软雅黑", "WenQuanYi Micro Hei"},
    {u"Microsoft YaHei", "WenQuanYi Micro Hei"},
    {u"宋体", "WenQuanYi Micro Hei"},
    {u"SimSun", "WenQuanYi Micro Hei"},
    {u"Tahoma", "DejaVu Sans"},
};

QString FromUtf16(const char16_t* text, int length) {
    // A negative length means the text ends at its first zero.
    if (length < 0) return QString::fromUtf16(text);
    return QString::fromUtf16(text, length);
}

// The line layout both measuring and drawing use.
struct TextLines {
    QTextLayout layout;
    qreal lineSpacing = 0;
    // One sixth of the em size, or 0 for empty text.
    qreal padding = 0;         // at each end of a line
    qreal blockWidth = 0;      // widest line, padding included
    int linesFilled = 0;
    // End position of the last kept line in the prepared text, capped at the input length.
    int codepointsFitted = 0;
    GpRectF bounds;
};

void LayOut(TextLines& lines, const QString& text, const QFont& qfont, REAL emSize,
            const GpRectF& rect, const GpStringFormat& format) {
    QString prepared = text;
    // CRLF is replaced first so that it becomes one line break, not two.
    prepared.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    prepared.replace(QLatin1Char('\r'), QChar::LineSeparator);
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);

    const QFontMetricsF metrics(qfont);
    lines.lineSpacing = metrics.lineSpacing();
    lines.padding = text.isEmpty() ? 0 : emSize / 6;

    // Wrapping needs a positive box width and no NoWrap flag. For width 100 and em size 12 the
    // padding is 2 and each line may be 96.01 wide; without wrapping, lines get a quarter of the
    // largest qreal.
    const bool wrap = rect.Width > 0 && !(format.flags & StringFormatFlagsNoWrap);
    const qreal available = std::max<qreal>(rect.Width - 2 * lines.padding, 0);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    if (format.flags & StringFormatFlagsMeasureTrailingSpaces) {
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    }
    lines.layout.setText(prepared);
    lines.layout.setFont(qfont);
    lines.layout.setTextOption(option);
    lines.layout.setCacheEnabled(true);

    // A hair of slack so that a box measured earlier holds its own text again.
    const qreal lineWidth = wrap ? available + 0.01 : std::numeric_limits<qreal>::max() / 4;
    qreal widest = 0;
    int fitted = 0;
    int count = 0;
    lines.layout.beginLayout();
    for (;;) {
        QTextLine line = lines.layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        const qreal top = count * lines.lineSpacing;
        // A box height of 0 or less never cuts. With LineLimit only whole lines are kept;
        // otherwise a line is kept while its top is inside the box. With spacing 15 and height 40,
        // tops 0, 15 and 30 are kept without the flag, but with it 30 + 15 > 40.01 drops the third
        // line.
        const bool cut = rect.Height > 0 && (format.flags & StringFormatFlagsLineLimit
                                                 ? top + lines.lineSpacing > rect.Height + 0.01
                                                 : top >= rect.Height);
        if (cut) {
            // Leave the rest of the text unlaid: it does not fit.
            line.setNumColumns(0);
            line.setPosition(QPointF(0, -1e6));
            break;
        }
        line.setPosition(QPointF(0, top));
        widest = std::max(widest, line.naturalTextWidth());
        fitted = line.textStart() + line.textLength();
        ++count;
    }
    lines.layout.endLayout();

    lines.linesFilled = count;
    lines.codepointsFitted = std::min(fitted, static_cast<int>(text.size()));
    lines.blockWidth = count > 0 ? widest + 2 * lines.padding : 0;
    // A space kept at the end of a wrapped line never widens the box beyond its width.
    if (wrap) lines.blockWidth = std::min<qreal>(lines.blockWidth, rect.Width);
    qreal height = count * lines.lineSpacing;
    // So the three 15-pixel lines above, 45 in all, report a height of 40.
    if (rect.Height > 0) height = std::min<qreal>(height, rect.Height);

    // Where the block sits: inside a box with a width, or about the box's left edge
    // when it has none.
    qreal x = rect.X;
    // Centre alignment with no box width puts the block's middle on rect.X, so a block 50 wide
    // starts at X − 25; Far alignment puts the block's right edge there.
    if (format.align == StringAlignmentCenter) {
        x += rect.Width > 0 ? (rect.Width - lines.blockWidth) / 2 : -lines.blockWidth / 2;
    } else if (format.align == StringAlignmentFar) {
        x += rect.Width > 0 ? rect.Width - lines.blockWidth : -lines.blockWidth;
    }
    // With no lines, the bounds are an empty rectangle at the box's origin.
    lines.bounds = {static_cast<REAL>(count > 0 ? x : rect.X), rect.Y,
                    static_cast<REAL>(lines.blockWidth), static_cast<REAL>(count > 0 ? height : 0)};
}

// Where a line starts inside the block.
qreal LineOffset(const TextLines& lines, const QTextLine& line, StringAlignment align) {
    // Aligns each line inside the block's inner width, which the widest line fills.
    const qreal room = lines.blockWidth - 2 * lines.padding - line.naturalTextWidth();
    if (align == StringAlignmentCenter) return room / 2;
    if (align == StringAlignmentFar) return room;
    return 0;
}

}  // namespace

Status GdipCreateFontFamilyFromName(const char16_t* name, GpFontCollection* collection,
                                    GpFontFamily** family) {
    // A non-null font collection is refused. The face table is tried first, then any installed
    // family of the same name ignoring case, and hasFamily confirms the choice.
    if (!name || !family || collection) return Status::InvalidParameter;
    const QString face = QString::fromUtf16(name);
    QString installed;
    for (const auto& standIn : faceStandIns) {
        if (face.compare(QString::fromUtf16(standIn.face), Qt::CaseInsensitive) == 0) {
            installed = QString::fromLatin1(standIn.family);
            break;
        }
    }
    if (installed.isEmpty()) {
        for (const QString& candidate : QFontDatabase::families()) {
            if (candidate.compare(face, Qt::CaseInsensitive) == 0) {
                installed = candidate;
                break;
            }
        }
    }
    if (installed.isEmpty() || !QFontDatabase::hasFamily(installed)) {
        return Status::FontFamilyNotFound;
    }
    *family = new GpFontFamily{installed};
    return Status::Ok;
}

Status GdipDeleteFontFamily(GpFontFamily* family) {
    if (!family) return Status::InvalidParameter;
    delete family;
    return Status::Ok;
}

Status GdipGetFamilyName(const GpFontFamily* family, char16_t name[LF_FACESIZE], LANGID) {
    if (!family || !name) return Status::InvalidParameter;
    // At most LF_FACESIZE − 1 UTF-16 units are copied, followed by a terminating zero.
    const QString cut = family->name.left(LF_FACESIZE - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(cut.utf16()), cut.size(), name);
    name[cut.size()] = 0;
    return Status::Ok;
}

Status GdipCreateFont(const GpFontFamily* family, REAL emSize, int style, Unit unit,
                      GpFont** font) {
    // The !(emSize > 0) test also refuses NaN. Only pixel and world units are accepted, and they
    // are treated alike.
    if (!family || !font || !(emSize > 0) || (unit != UnitPixel && unit != UnitWorld)) {
        return Status::InvalidParameter;
    }
    auto* made = new GpFont;
    made->emSize = emSize;
    made->font.setFamilies({family->name});
    // An em size of 12.6 gives 13 pixels, and 0.3 gives 1.
    made->font.setPixelSize(std::max(1, static_cast<int>(std::lround(emSize))));
    made->font.setBold(style & FontStyleBold);
    made->font.setItalic(style & FontStyleItalic);
    made->font.setUnderline(style & FontStyleUnderline);
    made->font.setStrikeOut(style & FontStyleStrikeout);
    // Sizes must not depend on the screen's hinting settings.
    made->font.setHintingPreference(QFont::PreferNoHinting);
    *font = made;
    return Status::Ok;
}

Status GdipDeleteFont(GpFont* font) {
    if (!font) return Status::InvalidParameter;
    delete font;
    return Status::Ok;
}

Status GdipCreateStringFormat(int flags, LANGID, GpStringFormat** format) {
    if (!format) return Status::InvalidParameter;
    *format = new GpStringFormat{flags, StringAlignmentNear};
    return Status::Ok;
}

Status GdipDeleteStringFormat(GpStringFormat* format) {
    if (!format) return Status::InvalidParameter;
    delete format;
    return Status::Ok;
}

Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
    if (!format || align < StringAlignmentNear || align > StringAlignmentFar) {
        return Status::InvalidParameter;
    }
    format->align = align;
    return Status::Ok;
}

Status GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint) {
    if (!graphics || hint < TextRenderingHintSystemDefault ||
        hint > TextRenderingHintClearTypeGridFit) {
        return Status::InvalidParameter;
    }
    graphics->textRenderingHint = hint;
    return Status::Ok;
}

Status GdipMeasureString(GpGraphics* graphics, const char16_t* text, int length,
                         const GpFont* font, const GpRectF* layout, const GpStringFormat* format,
                         GpRectF* bounds, int* codepointsFitted, int* linesFilled) {
    if (!graphics || !text || !font || !layout || !bounds || length < -1) {
        return Status::InvalidParameter;
    }
    // Only measures, so no target is needed and graphics is only checked for null; the counts are
    // written only when asked for.
    const GpStringFormat defaultFormat;
    TextLines lines;
    LayOut(lines, FromUtf16(text, length), font->font, font->emSize, *layout,
           format ? *format : defaultFormat);
    *bounds = lines.bounds;
    if (codepointsFitted) *codepointsFitted = lines.codepointsFitted;
    if (linesFilled) *linesFilled = lines.linesFilled;
    return Status::Ok;
}

Status GdipDrawString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font,
                      const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush) {
    if (!graphics || !text || !font || !layout || !brush || length < -1) {
        return Status::InvalidParameter;
    }
    const GpStringFormat defaultFormat;
    const GpStringFormat& used = format ? *format : defaultFormat;
    const int hint = graphics->textRenderingHint;
    const bool singleBit = hint == TextRenderingHintSingleBitPerPixelGridFit ||
                           hint == TextRenderingHintSingleBitPerPixel;
    QFont drawn = font->font;
    // Single-bit hints turn antialiasing off both in the font used for layout and in the painter.
    if (singleBit) drawn.setStyleStrategy(QFont::NoAntialias);
    TextLines lines;
    LayOut(lines, FromUtf16(text, length), drawn, font->emSize, *layout, used);
    QImage* target = graphics->Target();
    // With no target or no kept lines nothing is drawn, yet the call returns Ok.
    if (!target || lines.linesFilled == 0) return Status::Ok;

    QPainter painter(target);
    painter.setTransform(graphics->world);
    painter.setRenderHint(QPainter::TextAntialiasing, !singleBit);
    painter.setRenderHint(QPainter::Antialiasing, !singleBit);
    // Drawing is clipped to the layout box only when the box has both a width and a height.
    if (layout->Width > 0 && layout->Height > 0) {
        painter.setClipRect(QRectF(layout->X, layout->Y, layout->Width, layout->Height));
    }
    const ARGB color = brush->color;
    // ARGB has QRgb's 0xAARRGGBB layout, so the value passes straight through.
    painter.setPen(QColor::fromRgba(color));
    for (int i = 0; i < lines.linesFilled; ++i) {
        const QTextLine line = lines.layout.lineAt(i);
        // Line tops were set during layout, so the origin only adds the block's position, the
        // padding and the line's alignment offset.
        const QPointF origin(lines.bounds.X + lines.padding + LineOffset(lines, line, used.align),
                             lines.bounds.Y);
        line.draw(&painter, origin);
    }
    return Status::Ok;
}

}  // namespace gfx
