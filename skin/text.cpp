// Element text: setting a text (ANSI or UTF-16) with its font and colour, measuring it
// at once so that its size can be read straight away, rendering it into the picture
// that composition draws, and the text's alignment, rendering hints and getters.

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/gfx/object_holder.h"
#include "platform/gfx/text_drawing.h"
#include "platform/text/code_page.h"
#include "skin/element_access.h"
#include "skin/memory_stream.h"
#include "skin/skin_engine.h"

namespace {

constexpr ArgbColor opaqueBlack = 0xFF000000;
constexpr float boxTolerance = 0.0000001f;
// Accepted ranges.
constexpr std::int32_t maxTextAlign = 2;
constexpr std::int32_t maxTextHint = 4;
// The two zero bytes that end a UTF-16 text, and the empty text.
const std::string wideTerminator(2, '\0');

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

// UTF-16 bytes as text, every unit kept.
std::u16string WideFromBytes(const std::string& bytes) {
    std::u16string wide(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return wide;
}

// The empty text is the two zero bytes; another text is stored as given.
std::string WideOrEmpty(std::string bytes) { return bytes.empty() ? wideTerminator : bytes; }

bool TextIsEmpty(const SkinElement& element) { return element.text.size() <= 2; }

bool HasPictureBytes(const SkinElement& element) {
    return element.imageStream && element.imageStream->GetSize() > 0;
}

// The font, family and format a text is measured and drawn with, made per use and
// deleted with the object (format, family, font: the reverse of the fields' order).
// The font of a FontSpec, the way text is measured and drawn with it.
struct FontTools {
    gfx::FontFamilyHolder family;
    gfx::FontHolder font;
};

struct TextTools {
    const FontTools& fontTools;
    gfx::StringFormatHolder format;

    TextTools(SkinEngine::TextCache& cache, const SkinElement& element);
    gfx::GpFont* Font() const { return fontTools.font.Get(); }
};

gfx::GpRectF ToGp(const RectF& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// Stores text, colour and font on the element; true when any of them changed, so the
// caller lays the text out only then.
bool AssignText(SkinElement& element, std::string text, ArgbColor color, const FontSpec& font) {
    bool changed = false;
    if (text != element.text) {
        element.text = std::move(text);
        changed = true;
    }
    if (color != element.textColor) {
        element.textColor = color;
        changed = true;
    }
    if (!(font == element.font)) {
        element.font = font;
        changed = true;
    }
    return changed;
}

}  // namespace

// What laying out and drawing text reuses: fonts by face, size and style (finding a
// family walks the installed faces), and the scratch surface text is measured on.
// User-interface thread, with elementsLock held like every text operation.
struct SkinEngine::TextCache {
    // A handful of faces and sizes are in use at a time; past this many the cache
    // starts again rather than growing.
    static constexpr std::size_t maxFonts = 32;
    struct Key {
        std::string face;
        std::int32_t size;
        int style;
        bool operator<(const Key& other) const {
            return std::tie(face, size, style) < std::tie(other.face, other.size, other.style);
        }
    };
    std::map<Key, FontTools> fonts;
    gfx::ImageHolder scratch;
    gfx::GraphicsHolder scratchGraphics;
    std::int32_t scratchWidth = 0, scratchHeight = 0;

    const FontTools& FontFor(const FontSpec& font) {
        Key key{font.faceName, font.size, FontStyleOf(font)};
        auto found = fonts.find(key);
        if (found != fonts.end()) return found->second;
        if (fonts.size() >= maxFonts) fonts.clear();
        FontTools& made = fonts[key];
        const std::u16string face = Utf16Of(SkinEngine::ToWideText(font.faceName));
        gfx::GdipCreateFontFamilyFromName(face.c_str(), nullptr, made.family.Receive());
        gfx::GdipCreateFont(made.family.Get(), static_cast<gfx::REAL>(font.size), key.style,
                            gfx::UnitPixel, made.font.Receive());
        return made;
    }

    // A graphics on a window-sized scratch bitmap, made again only when the size changed.
    gfx::GpGraphics* MeasureGraphics(std::int32_t width, std::int32_t height) {
        if (!scratchGraphics.Get() || width != scratchWidth || height != scratchHeight) {
            scratchGraphics.Reset();
            scratch.Reset();
            gfx::GdipCreateBitmapFromScan0(width, height, 0, gfx::PixelFormat32bppPARGB, nullptr,
                                           scratch.Receive());
            gfx::GdipGetImageGraphicsContext(scratch.Get(), scratchGraphics.Receive());
            scratchWidth = width;
            scratchHeight = height;
        }
        return scratchGraphics.Get();
    }
};

namespace {

TextTools::TextTools(SkinEngine::TextCache& cache, const SkinElement& element)
    : fontTools(cache.FontFor(element.font)) {
    gfx::GdipCreateStringFormat(textFormatFlags, 0, format.Receive());
    if (element.textAlign != 0) {
        gfx::GdipSetStringFormatAlign(format.Get(), static_cast<gfx::StringAlignment>(element.textAlign));
    }
}


}  // namespace

SkinEngine::TextCache& SkinEngine::Texts() {
    if (!textCache) textCache = std::make_shared<TextCache>();
    return *textCache;
}

void SkinEngine::ReleaseTextCache() { textCache.reset(); }

void SkinEngine::SetElementText(ElementId id, const std::string& text, std::optional<FontSpec> font,
                                std::optional<ArgbColor> color) {
    std::lock_guard guard(elementsLock);
    const std::int32_t position = IndexOfElement(id);
    SkinElement* element = ElementAt(position);
    if (!element) return;
    if (AssignText(*element, ToWideText(text), color.value_or(opaqueBlack),
                   font.value_or(MakeFontSpec())))
        LayoutElementText(position);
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
        TextTools tools(Texts(), *element);
        // Measuring needs a graphics; one on a window-sized scratch bitmap, without any
        // text rendering hint.
        gfx::GpGraphics* graphics = Texts().MeasureGraphics(windowWidth, windowHeight);
        const std::u16string text = Utf16Of(element->text);
        const gfx::GpRectF layout = ToGp(element->layoutRect);
        gfx::GpRectF bounds;
        int fitted = 0, lines = 0;
        // A failed measurement (an unknown face) keeps the previous box and counts.
        if (gfx::GdipMeasureString(graphics, text.c_str(), static_cast<int>(text.size()),
                                   tools.Font(), &layout, tools.format.Get(), &bounds,
                                   &fitted, &lines) == gfx::Status::Ok) {
            element->textBounds = {bounds.X, bounds.Y, bounds.Width, bounds.Height};
            element->codepointsFitted = fitted;
            element->linesFilled = lines;
        }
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

    gfx::BrushHolder brush;
    gfx::GdipCreateSolidFill(element->textColor, brush.Receive());
    TextTools tools(Texts(), *element);
    // A text measured to nothing gives no bitmap; the element then shows nothing.
    gfx::GpBitmap* bitmap = nullptr;
    if (gfx::GdipCreateBitmapFromScan0(element->width, element->height, 0,
                                       gfx::PixelFormat32bppPARGB, nullptr,
                                       &bitmap) == gfx::Status::Ok) {
        element->image = bitmap;
        gfx::GraphicsHolder graphics;
        gfx::GdipGetImageGraphicsContext(bitmap, graphics.Receive());
        gfx::GdipSetTextRenderingHint(graphics.Get(),
                                      static_cast<gfx::TextRenderingHint>(element->textHint));
        const std::u16string text = Utf16Of(element->text);
        const gfx::GpRectF box = ToGp(element->textBounds);
        gfx::GdipDrawString(graphics.Get(), text.c_str(), static_cast<int>(text.size()),
                            tools.Font(), &box, tools.format.Get(), brush.Get());
    }
}

// ---- Text in its other forms, font, colour, alignment, hints and getters ----

void SkinEngine::SetElementTextWide(ElementId id, const std::string& bytes,
                                    std::optional<FontSpec> font, std::optional<ArgbColor> color) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = FindElement(id, &position);
    if (!element) return;
    if (AssignText(*element, WideOrEmpty(bytes), color.value_or(opaqueBlack),
                   font.value_or(MakeFontSpec())))
        LayoutElementText(position);
}

void SkinEngine::SetElementTextOnly(ElementId id, std::optional<std::string> text) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = FindElement(id, &position);
    if (!element) return;
    const std::string ansi = text.value_or(std::string());
    const std::string wide = ansi.empty() ? wideTerminator : ToWideText(ansi);
    if (wide == element->text) return;
    element->text = wide;
    LayoutElementText(position);
}

void SkinEngine::SetElementTextWideOnly(ElementId id, std::optional<std::string> bytes) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = FindElement(id, &position);
    if (!element) return;
    std::string wide = WideOrEmpty(bytes.value_or(std::string()));
    if (wide.size() > 2 && wide.compare(wide.size() - 2, 2, wideTerminator) != 0) {
        wide += wideTerminator;
    }
    if (wide == element->text) return;
    element->text = wide;
    LayoutElementText(position);
}

void SkinEngine::SetElementFont(ElementId id, const FontSpec& font) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = FindElement(id, &position);
    if (!element || element->font == font) return;
    element->font = font;
    LayoutElementText(position);
}

void SkinEngine::SetElementTextColor(ElementId id, ArgbColor color) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = FindElement(id, &position);
    if (!element || element->textColor == color) return;
    element->textColor = color;
    LayoutElementText(position);
}

void SkinEngine::SetElementTextAlign(ElementId id, std::int32_t align) {
    if (align < 0 || align > maxTextAlign) return;
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = FindElement(id, &position);
    if (!element || element->textAlign == align) return;
    element->textAlign = align;
    // Alignment only moves text inside a layout box.
    if (element->layoutRect.width != 0 && element->layoutRect.height != 0) {
        LayoutElementText(position);
    }
}

std::int32_t SkinEngine::GetElementTextAlign(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.textAlign; });
}

void SkinEngine::SetElementTextHint(ElementId id, std::int32_t hint) {
    if (hint < 1 || hint > maxTextHint) return;
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = FindElement(id, &position);
    if (!element || element->textHint == hint) return;
    element->textHint = hint;
    LayoutElementText(position);
}

std::int32_t SkinEngine::GetElementTextHint(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.textHint; });
}

void SkinEngine::SetAllTextHints(std::int32_t hint) {
    if (!window || hint < 0 || hint > maxTextHint) return;
    bool changed = false;
    {
        std::lock_guard guard(elementsLock);
        for (const auto& element : elements) {
            if (element->textHint == hint) continue;
            // Used the next time the text is rendered.
            element->textHint = hint;
            element->dirty = 1;
            changed = true;
        }
    }
    if (changed) needsRedraw = 1;
}

void SkinEngine::SetDefaultTextHint(std::int32_t hint) {
    if (!window || hint < 0 || hint > maxTextHint) return;
    defaultTextHint = hint;
}

std::int32_t SkinEngine::GetDefaultTextHint() { return window ? defaultTextHint : -1; }

std::string SkinEngine::GetElementText(ElementId id) {
    return ReadElement(id, std::string(), [](const SkinElement& e) {
        return text::WideCharToMultiByte(text::CP_OEMCP, WideFromBytes(e.text));
    });
}

std::string SkinEngine::GetElementTextWide(ElementId id) {
    return ReadElement(id, wideTerminator, [](const SkinElement& e) { return e.text; });
}

FontSpec SkinEngine::GetElementFont(ElementId id) {
    return ReadElement(id, FontSpec(), [](const SkinElement& e) { return e.font; });
}

std::int32_t SkinEngine::GetElementFittedChars(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.codepointsFitted; });
}

std::int32_t SkinEngine::GetElementFittedLines(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.linesFilled; });
}

ArgbColor SkinEngine::GetElementTextColor(ElementId id) {
    return ReadElement(id, static_cast<ArgbColor>(-1),
                       [](const SkinElement& e) { return e.textColor; });
}
