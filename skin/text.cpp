// Element text: setting a text with its font and colour, measuring it at once so that
// its size can be read straight away, and rendering it into the picture that
// composition draws.

#include <cmath>
#include <string>

#include "platform/gfx/text_drawing.h"
#include "skin/memory_stream.h"
#include "skin/skin_engine.h"

namespace {

constexpr ArgbColor opaqueBlack = 0xFF000000;
constexpr float boxTolerance = 0.0000001f;

// Measuring and drawing keep trailing spaces, so a title ending in spaces scrolls with
// its gap.
constexpr int textFormatFlags = gfx::StringFormatFlagsMeasureTrailingSpaces;

// The font style of a FontSpec. Underline wins over everything and strikeout over bold
// only, as the text of the player has always been drawn.
int FontStyleOf(const FontSpec& font) {
    if (font.underline) return gfx::FontStyleUnderline;
    if (font.italic) return font.bold ? gfx::FontStyleBoldItalic : gfx::FontStyleItalic;
    if (font.strikeout) return gfx::FontStyleStrikeout;
    if (font.bold) return gfx::FontStyleBold;
    return gfx::FontStyleRegular;
}

// UTF-16 bytes (ending with a zero character) as text up to the first zero character.
std::u16string Utf16Of(const std::string& bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

bool TextIsEmpty(const SkinElement& element) { return element.text.size() <= 2; }

bool HasPictureBytes(const SkinElement& element) {
    return element.imageStream && element.imageStream->GetSize() > 0;
}

// The font, family and format a text is measured and drawn with, made per use and
// disposed with the object.
struct TextTools {
    gfx::GpFontFamily* family = nullptr;
    gfx::GpFont* font = nullptr;
    gfx::GpStringFormat* format = nullptr;

    TextTools(const SkinElement& element) {
        const std::u16string face = Utf16Of(SkinEngine::ToWideText(element.font.faceName));
        gfx::GdipCreateFontFamilyFromName(face.c_str(), nullptr, &family);
        gfx::GdipCreateFont(family, static_cast<gfx::REAL>(element.font.size),
                            FontStyleOf(element.font), gfx::UnitPixel, &font);
        gfx::GdipCreateStringFormat(textFormatFlags, 0, &format);
        if (element.textAlign != 0) {
            gfx::GdipSetStringFormatAlign(format,
                                          static_cast<gfx::StringAlignment>(element.textAlign));
        }
    }
    ~TextTools() {
        if (format) gfx::GdipDeleteStringFormat(format);
        if (family) gfx::GdipDeleteFontFamily(family);
        if (font) gfx::GdipDeleteFont(font);
    }
    TextTools(const TextTools&) = delete;
    TextTools& operator=(const TextTools&) = delete;
};

gfx::GpRectF ToGp(const RectF& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

void SkinEngine::SetElementText(ElementId id, const std::string& text, std::optional<FontSpec> font,
                                std::optional<ArgbColor> color) {
    std::lock_guard guard(elementsLock);
    const std::int32_t position = IndexOfElement(id);
    SkinElement* element = ElementAt(position);
    if (!element) return;
    const FontSpec newFont = font.value_or(MakeFontSpec());
    bool changed = false;
    std::string wide = ToWideText(text);
    if (wide != element->text) {
        element->text = std::move(wide);
        changed = true;
    }
    const ArgbColor newColor = color.value_or(opaqueBlack);
    if (newColor != element->textColor) {
        element->textColor = newColor;
        changed = true;
    }
    if (!(newFont == element->font)) {
        element->font = newFont;
        changed = true;
    }
    if (changed) LayoutElementText(position);
}

std::int32_t SkinEngine::SetElementTextBox(ElementId id, std::int32_t boxWidth,
                                           std::int32_t boxHeight) {
    std::lock_guard guard(elementsLock);
    const std::int32_t position = IndexOfElement(id);
    SkinElement* element = ElementAt(position);
    if (!element) return -1;
    if (std::fabs(element->layoutRect.width - static_cast<float>(boxWidth)) <= boxTolerance &&
        std::fabs(element->layoutRect.height - static_cast<float>(boxHeight)) <= boxTolerance) {
        return 0;
    }
    if (boxWidth == 0 || boxHeight == 0) {
        element->layoutRect = {};
    } else {
        element->layoutRect.width = static_cast<float>(boxWidth);
        element->layoutRect.height = static_cast<float>(boxHeight);
    }
    LayoutElementText(position);
    return 0;
}

void SkinEngine::LayoutElementText(std::int32_t position) {
    SkinElement* element = ElementAt(position);
    if (!element || HasPictureBytes(*element)) return;
    if (TextIsEmpty(*element)) {
        // The old text picture goes at the next composition.
        if (element->image) {
            element->textDirty = 1;
            needsRedraw = 1;
        }
        element->width = element->height = 0;
        element->drawnWidth = element->drawnHeight = 0;
        return;
    }

    {
        TextTools tools(*element);
        // Measuring needs a graphics; one on a window-sized scratch bitmap, without any
        // text rendering hint.
        gfx::GpBitmap* scratch = nullptr;
        gfx::GpGraphics* graphics = nullptr;
        gfx::GdipCreateBitmapFromScan0(windowWidth, windowHeight, 0, gfx::PixelFormat32bppPARGB,
                                       nullptr, &scratch);
        gfx::GdipGetImageGraphicsContext(scratch, &graphics);
        const std::u16string text = Utf16Of(element->text);
        const gfx::GpRectF layout = ToGp(element->layoutRect);
        gfx::GpRectF bounds;
        int fitted = 0, lines = 0;
        // A failed measurement (an unknown face) keeps the previous box and counts.
        if (gfx::GdipMeasureString(graphics, text.c_str(), static_cast<int>(text.size()),
                                   tools.font, &layout, tools.format, &bounds, &fitted,
                                   &lines) == gfx::Status::Ok) {
            element->textBounds = {bounds.X, bounds.Y, bounds.Width, bounds.Height};
            element->codepointsFitted = fitted;
            element->linesFilled = lines;
        }
        if (graphics) gfx::GdipDeleteGraphics(graphics);
        if (scratch) gfx::GdipDisposeImage(scratch);
    }

    element->width = static_cast<std::int32_t>(std::lround(element->textBounds.width));
    element->height = static_cast<std::int32_t>(std::lround(element->textBounds.height));
    ApplyDrawnSize(*element);
    UpdateRotatedBounds(position);
    element->textDirty = 1;
    element->dirty = 1;
    needsRedraw = 1;
}

void SkinEngine::RenderElementText(std::int32_t position) {
    SkinElement* element = ElementAt(position);
    if (!element || HasPictureBytes(*element)) return;
    if (element->image) {
        gfx::GdipDisposeImage(element->image);
        element->image = nullptr;
    }
    if (TextIsEmpty(*element)) return;

    gfx::GpSolidFill* brush = nullptr;
    gfx::GdipCreateSolidFill(element->textColor, &brush);
    TextTools tools(*element);
    // A text measured to nothing gives no bitmap; the element then shows nothing.
    gfx::GpBitmap* bitmap = nullptr;
    if (gfx::GdipCreateBitmapFromScan0(element->width, element->height, 0,
                                       gfx::PixelFormat32bppPARGB, nullptr,
                                       &bitmap) == gfx::Status::Ok) {
        element->image = bitmap;
        gfx::GpGraphics* graphics = nullptr;
        gfx::GdipGetImageGraphicsContext(bitmap, &graphics);
        gfx::GdipSetTextRenderingHint(graphics,
                                      static_cast<gfx::TextRenderingHint>(element->textHint));
        const std::u16string text = Utf16Of(element->text);
        const gfx::GpRectF box = ToGp(element->textBounds);
        gfx::GdipDrawString(graphics, text.c_str(), static_cast<int>(text.size()), tools.font,
                            &box, tools.format, brush);
        if (graphics) gfx::GdipDeleteGraphics(graphics);
    }
    if (brush) gfx::GdipDeleteBrush(brush);
}
