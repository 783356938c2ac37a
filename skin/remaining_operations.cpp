// The getters, small setters and window options that complete the operation table:
// text in its other forms, picture flags, animation accelerations, names and tags,
// and window styles and states. Everything here runs on the user-interface thread.
//
// Setters compare with the stored value and do nothing when it is equal, unless a
// comment says otherwise. Element operations do nothing for a missing id; getters
// return their fixed value for it (and window getters while no window is attached).

#include <cmath>
#include <mutex>

#include "platform/text/code_page.h"
#include "platform/win/cursors.h"
#include "platform/win/input.h"
#include "platform/win/window_placement.h"
#include "skin/memory_stream.h"
#include "skin/skin_engine.h"

namespace {

// Turns a heading in degrees into radians in MoveElementForward.
constexpr double pi = 3.1415926535;

// The slices given to an element when slicing is switched on.
constexpr SliceMargins defaultSlices{0, 0, 10, 10};
// Accepted ranges.
constexpr std::int32_t maxTextAlign = 2;
// Upper bound for text hints; the per-element setter starts at 1, the all-element and default
// setters at 0.
constexpr std::int32_t maxTextHint = 4;
// Resize borders outside 1 to 10 fall back to the default instead of being ignored.
constexpr std::int32_t maxResizeBorder = 10;
constexpr std::int32_t defaultResizeBorder = 5;
// The owner handle value that keeps a window off the taskbar.
constexpr win::LONG hiddenTaskbarOwner = 0x80;
// The two zero bytes that end a UTF-16 text, and the empty text.
const std::string wideTerminator(2, '\0');

// The element `id` under the lock held by the caller; nullptr for a missing id.
SkinElement* Find(const SkinEngine& engine, ElementId id, std::int32_t* position = nullptr) {
    // A missing id gives a negative position, which ElementAt turns into nullptr; the position is
    // written out in either case.
    const std::int32_t found = engine.IndexOfElement(id);
    if (position) *position = found;
    return engine.ElementAt(found);
}

// `read` applied to the element `id` under the lock; `missing` for a missing id.
template <typename T, typename Read>
T ReadElement(const SkinEngine& engine, ElementId id, T missing, Read read) {
    std::lock_guard guard(engine.elementsLock);
    const SkinElement* element = Find(engine, id);
    // The result of `read` is cast to T, so the type of `missing` sets the return type; with -1.0F
    // the brightness getter returns float.
    return element ? static_cast<T>(read(*element)) : missing;
}

// A scaled element or one with a fixed size is re-rendered when its pixel flags change;
// at natural size the flags make no difference to the pixels.
bool IsResized(const SkinElement& element) {
    return element.scaleX != -1 || element.fixedWidth != -1;
}

// The empty text is the two zero bytes; another text is stored as given.
std::string WideOrEmpty(std::string bytes) { return bytes.empty() ? wideTerminator : bytes; }

std::u16string WideFromBytes(const std::string& bytes) {
    // Bytes are paired low byte first, and an odd last byte is dropped, so bytes 41 00 42 give the
    // single code unit 0x0041.
    std::u16string wide(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return wide;
}

// Adds or removes `bit` in the window's extended style.
void SetExtendedStyleBit(win::HWND window, win::LONG bit, std::int32_t on) {
    const win::LONG style = win::GetWindowLong(window, win::GWL_EXSTYLE);
    // Reads the live style and changes only `bit`, keeping every other extended-style bit.
    win::SetWindowLong(window, win::GWL_EXSTYLE, on ? style | bit : style & ~bit);
}

// Minimises and maximises a maximised window again, so that a new maximised placement
// takes effect.
void ReapplyMaximized(win::HWND window) {
    if (!win::IsZoomed(window)) return;
    // Minimising first forces the maximise to run again; a window that is not maximised is left
    // alone.
    win::ShowWindow(window, win::SW_MINIMIZE);
    win::ShowWindow(window, win::SW_MAXIMIZE);
}

}  // namespace

// ---- Direction ----

void SkinEngine::TurnElement(ElementId id, std::int32_t degrees) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = Find(*this, id);
    if (!element) return;
    // Summed in 64 bits so a large `degrees` cannot overflow before the range check. A turn that
    // would leave -360 to 360 is ignored: 300 plus 100 keeps 300.
    const std::int64_t turned = static_cast<std::int64_t>(element->moveDirection) + degrees;
    if (turned < -360 || turned > 360) return;
    element->moveDirection = static_cast<std::int32_t>(turned);
}

void SkinEngine::MoveElementForward(ElementId id, std::int32_t distance) {
    if (distance == 0) return;
    std::int32_t x = 0, y = 0;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = Find(*this, id);
        if (!element) return;
        // The step is truncated, not the new position, so that a step straight up or
        // down leaves x exactly where it was despite the rounding of the angle.
        const double a = (element->moveDirection - 90) * pi / 180;
        element->x += static_cast<std::int32_t>(distance * std::cos(a));
        element->y += static_cast<std::int32_t>(distance * std::sin(a));
        x = element->x;
        y = element->y;
    }
    // Fired after the lock is released, with the position copied while it was held.
    FireEvent(&SkinEngine::onElementMoved, id, x, y);
    needsRedraw = 1;
}

// ---- Text ----

void SkinEngine::SetElementTextWide(ElementId id, const std::string& bytes,
                                    std::optional<FontSpec> font, std::optional<ArgbColor> color) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = Find(*this, id, &position);
    if (!element) return;
    // An omitted font or colour resets to MakeFontSpec() and opaque black, not to the stored
    // values, so one call can change all three.
    const FontSpec newFont = font.value_or(MakeFontSpec());
    const ArgbColor newColor = color.value_or(0xFF000000);
    const std::string newText = WideOrEmpty(bytes);
    bool changed = false;
    if (newText != element->text) {
        element->text = newText;
        changed = true;
    }
    if (newColor != element->textColor) {
        element->textColor = newColor;
        changed = true;
    }
    if (!(newFont == element->font)) {
        element->font = newFont;
        changed = true;
    }
    // Layout runs once, however many of the three changed.
    if (changed) LayoutElementText(position);
}

void SkinEngine::SetElementTextOnly(ElementId id, std::optional<std::string> text) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = Find(*this, id, &position);
    if (!element) return;
    const std::string ansi = text.value_or(std::string());
    // Non-empty text is converted by ToWideText; empty or omitted text becomes the two zero bytes.
    const std::string wide = ansi.empty() ? wideTerminator : ToWideText(ansi);
    if (wide == element->text) return;
    element->text = wide;
    LayoutElementText(position);
}

void SkinEngine::SetElementTextWideOnly(ElementId id, std::optional<std::string> bytes) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = Find(*this, id, &position);
    if (!element) return;
    std::string wide = WideOrEmpty(bytes.value_or(std::string()));
    // The terminator is appended only to text longer than 2 bytes that does not already end in two
    // zero bytes, so 41 00 42 00 becomes 6 bytes ending 00 00.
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
    SkinElement* element = Find(*this, id, &position);
    // Equality is FontSpec's operator==; an equal font does not trigger a layout.
    if (!element || element->font == font) return;
    element->font = font;
    LayoutElementText(position);
}

void SkinEngine::SetElementTextColor(ElementId id, ArgbColor color) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = Find(*this, id, &position);
    if (!element || element->textColor == color) return;
    element->textColor = color;
    LayoutElementText(position);
}

void SkinEngine::SetElementTextAlign(ElementId id, std::int32_t align) {
    // Values outside 0 to 2 are ignored.
    if (align < 0 || align > maxTextAlign) return;
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = Find(*this, id, &position);
    if (!element || element->textAlign == align) return;
    element->textAlign = align;
    // Alignment only moves text inside a layout box.
    if (element->layoutRect.width != 0 && element->layoutRect.height != 0) {
        LayoutElementText(position);
    }
}

std::int32_t SkinEngine::GetElementTextAlign(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.textAlign; });
}

void SkinEngine::SetElementTextHint(ElementId id, std::int32_t hint) {
    // Values outside 1 to 4 are ignored.
    if (hint < 1 || hint > maxTextHint) return;
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = Find(*this, id, &position);
    if (!element || element->textHint == hint) return;
    element->textHint = hint;
    LayoutElementText(position);
}

std::int32_t SkinEngine::GetElementTextHint(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.textHint; });
}

void SkinEngine::SetAllTextHints(std::int32_t hint) {
    // Unlike the per-element setter, 0 is accepted here.
    if (!window || hint < 0 || hint > maxTextHint) return;
    bool changed = false;
    {
        std::lock_guard guard(elementsLock);
        for (const auto& element : elements) {
            if (element->textHint == hint) continue;
            // Used the next time the text is rendered.
            element->textHint = hint;
            // Elements are marked dirty rather than laid out again, and needsRedraw is set once
            // after the lock, only if some element changed.
            element->dirty = 1;
            changed = true;
        }
    }
    if (changed) needsRedraw = 1;
}

void SkinEngine::SetDefaultTextHint(std::int32_t hint) {
    if (!window || hint < 0 || hint > maxTextHint) return;
    // Stored without comparison; elements that already exist keep their hints.
    defaultTextHint = hint;
}

std::int32_t SkinEngine::GetDefaultTextHint() { return window ? defaultTextHint : -1; }

std::string SkinEngine::GetElementText(ElementId id) {
    return ReadElement(*this, id, std::string(), [](const SkinElement& e) {
        // The stored UTF-16 bytes go through WideFromBytes, so their terminating zero bytes reach
        // the conversion as a zero code unit.
        return text::WideCharToMultiByte(text::CP_OEMCP, WideFromBytes(e.text));
    });
}

std::string SkinEngine::GetElementTextWide(ElementId id) {
    // A missing id gives the two zero bytes, the same as an element with empty text.
    return ReadElement(*this, id, wideTerminator, [](const SkinElement& e) { return e.text; });
}

FontSpec SkinEngine::GetElementFont(ElementId id) {
    return ReadElement(*this, id, FontSpec(), [](const SkinElement& e) { return e.font; });
}

std::int32_t SkinEngine::GetElementFittedChars(ElementId id) {
    // -1 for a missing id, so it cannot be confused with 0 fitted.
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.codepointsFitted; });
}

std::int32_t SkinEngine::GetElementFittedLines(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.linesFilled; });
}

ArgbColor SkinEngine::GetElementTextColor(ElementId id) {
    // -1 converted to ArgbColor has every bit set, a value a real text colour can also have.
    return ReadElement(*this, id, static_cast<ArgbColor>(-1),
                       [](const SkinElement& e) { return e.textColor; });
}

// ---- Pictures and hit testing ----

void SkinEngine::SetElementPixelHitTest(ElementId id, std::int32_t value) {
    std::lock_guard guard(elementsLock);
    // Any value other than 1 is stored as 0, without comparison and without marking anything for
    // rendering.
    if (SkinElement* element = Find(*this, id)) element->pixelHitTest = value == 1 ? 1 : 0;
}

std::int32_t SkinEngine::GetElementPixelHitTest(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.pixelHitTest; });
}

void SkinEngine::SetElementColorKey(ElementId id, ArgbColor color) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = Find(*this, id);
    if (!element || element->colorKey == color) return;
    element->colorKey = color;
    element->dirty = 1;
    needsRedraw = 1;
}

ArgbColor SkinEngine::GetElementColorKey(ElementId id) {
    // 0 for a missing id, the same as a stored colour key of 0.
    return ReadElement(*this, id, ArgbColor{0}, [](const SkinElement& e) { return e.colorKey; });
}

void SkinEngine::SetElementPixelated(ElementId id, std::int32_t value) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = Find(*this, id);
    if (!element || element->pixelated == value) return;
    element->pixelated = value;
    // The flag is stored in every case; only a resized element is marked for rendering again.
    if (IsResized(*element)) {
        element->dirty = 1;
        needsRedraw = 1;
    }
}

void SkinEngine::SetElementSliced(ElementId id, std::int32_t value) {
    // Values of 2 and above are ignored.
    if (value >= 2) return;
    std::lock_guard guard(elementsLock);
    SkinElement* element = Find(*this, id);
    if (!element || element->sliced == value) return;
    // Switching on from 0 gives defaultSlices; any other change gives all-zero margins.
    element->slices = element->sliced == 0 ? defaultSlices : SliceMargins{};
    element->sliced = value;
    if (IsResized(*element)) {
        element->dirty = 1;
        needsRedraw = 1;
    }
}

std::int32_t SkinEngine::GetElementSliced(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.sliced; });
}

std::int32_t SkinEngine::GetElementPixelated(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.pixelated; });
}

std::string SkinEngine::GetElementImageBytes(ElementId id) {
    std::lock_guard guard(elementsLock);
    const SkinElement* element = Find(*this, id);
    // A copy of the element's current encoded bytes; empty without a picture stream.
    return element && element->imageStream ? element->imageStream->GetBytes() : std::string();
}

float SkinEngine::GetElementBrightness(ElementId id) {
    // Truncated toward zero, so 2.7 reads as 2.0 and -2.7 as -2.0; -1.0 for a missing id.
    return ReadElement(*this, id, -1.0F,
                       [](const SkinElement& e) { return std::trunc(e.brightness); });
}

std::int32_t SkinEngine::GetElementClickThrough(ElementId id) {
    // 0 for a missing id, the same as an element that is not click-through.
    return ReadElement(*this, id, 0, [](const SkinElement& e) { return e.mouseTransparent; });
}

void SkinEngine::SetElementHitWhenUnfocused(ElementId id, std::int32_t value) {
    std::lock_guard guard(elementsLock);
    // Any value other than 1 is stored as 0, without comparison.
    if (SkinElement* element = Find(*this, id)) element->hitWhenUnfocused = value == 1 ? 1 : 0;
}

std::int32_t SkinEngine::GetElementHitWhenUnfocused(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.hitWhenUnfocused; });
}

void SkinEngine::SetDefaultHitWhenUnfocused(std::int32_t value) {
    // Any value other than 1 becomes 0; ignored while no window is attached.
    if (window) defaultHitWhenUnfocused = value == 1 ? 1 : 0;
}

std::int32_t SkinEngine::GetDefaultHitWhenUnfocused() {
    return window ? defaultHitWhenUnfocused : -1;
}

std::int32_t SkinEngine::GetElementZOrder(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.zOrder; });
}

std::int32_t SkinEngine::GetElementHeading(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.moveDirection; });
}

// ---- The six empty operations of the table ----

void SkinEngine::EmptyOperation1() {}
// These keep their places in the operation table and return fixed values without touching any
// state.
std::string SkinEngine::EmptyOperation2() { return {}; }
std::int32_t SkinEngine::EmptyOperation3() { return 0; }
std::int32_t SkinEngine::EmptyOperation4() { return 0; }
void SkinEngine::EmptyOperation5() {}
void SkinEngine::EmptyOperation6() {}

// ---- Tags, counts, alpha ----

void SkinEngine::SetElementTag(ElementId id, std::int32_t value) {
    std::lock_guard guard(elementsLock);
    // Stored without comparison; a tag causes no redraw.
    if (SkinElement* element = Find(*this, id)) element->tag = value;
}

std::int32_t SkinEngine::GetElementTag(ElementId id) {
    // -1 for a missing id, which a stored tag of -1 also gives.
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.tag; });
}

std::int32_t SkinEngine::GetElementCount() {
    std::lock_guard guard(elementsLock);
    return static_cast<std::int32_t>(elements.size());
}

ElementId SkinEngine::GetElementIdAt(std::int32_t position) {
    std::lock_guard guard(elementsLock);
    const SkinElement* element = ElementAt(position);
    // ElementAt gives nullptr for an out-of-range position, so a bad position returns -1.
    return element ? element->id : -1;
}

std::int32_t SkinEngine::ElementExists(ElementId id) {
    std::lock_guard guard(elementsLock);
    return IndexOfElement(id) >= 0 ? 1 : 0;
}

void SkinEngine::SetElementAlpha(ElementId id, std::int32_t alpha) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = Find(*this, id);
    if (!element || element->alpha == alpha) return;
    element->alpha = alpha;
    // Sets needsRedraw without marking the element dirty.
    needsRedraw = 1;
}

std::int32_t SkinEngine::GetElementAlpha(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.alpha; });
}

// ---- Animation accelerations: stored negated, as the threads add them ----

void SkinEngine::SetMoveAcceleration(ElementId id, std::int32_t milliseconds) {
    std::lock_guard guard(elementsLock);
    // Stored without comparison and negated, so an acceleration of 5 ms is stored as -5, and the
    // getters negate again to read back 5.
    if (SkinElement* element = Find(*this, id)) element->moveIntervalChange = -milliseconds;
}

void SkinEngine::SetSpinAcceleration(ElementId id, std::int32_t milliseconds) {
    std::lock_guard guard(elementsLock);
    if (SkinElement* element = Find(*this, id)) element->spinIntervalChange = -milliseconds;
}

void SkinEngine::SetFadeAcceleration(ElementId id, std::int32_t milliseconds) {
    std::lock_guard guard(elementsLock);
    if (SkinElement* element = Find(*this, id)) element->fadeIntervalChange = -milliseconds;
}

std::int32_t SkinEngine::GetMoveAcceleration(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return -e.moveIntervalChange; });
}

std::int32_t SkinEngine::GetSpinAcceleration(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return -e.spinIntervalChange; });
}

std::int32_t SkinEngine::GetFadeAcceleration(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return -e.fadeIntervalChange; });
}

// ---- GIF frames ----

std::int32_t SkinEngine::GetGifFrame(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.gifFrame; });
}

std::int32_t SkinEngine::GetGifFrameCount(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.gifFrameCount; });
}

std::int32_t SkinEngine::IsGifPlaying(ElementId id) {
    // Reported as 1 or 0; 0 also for a missing id.
    return ReadElement(*this, id, 0, [](const SkinElement& e) { return e.gifRunning ? 1 : 0; });
}

void SkinEngine::SetGifFrame(ElementId id, std::int32_t frame) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = Find(*this, id);
    if (!element) return;
    // A picture with 0 or 1 frames stays at frame 0, and a frame past the end becomes the last, so
    // 7 with 5 frames gives 4; a negative frame passes unchanged.
    if (element->gifFrameCount <= 1) {
        frame = 0;
    } else if (frame >= element->gifFrameCount) {
        frame = element->gifFrameCount - 1;
    }
    if (element->gifFrame == frame) return;
    element->gifFrame = frame;
    element->dirty = 1;
    needsRedraw = 1;
}

// ---- Names, flip, rotation, visibility ----

ElementId SkinEngine::FindElementByName(const std::string& name) {
    std::lock_guard guard(elementsLock);
    // The first element in list order with an exactly equal name wins; -1 when none matches.
    for (const auto& element : elements) {
        if (element->name == name) return element->id;
    }
    return -1;
}

void SkinEngine::SetElementFlip(ElementId id, std::int32_t flip) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = Find(*this, id);
    if (!element || element->flip == flip) return;
    element->flip = flip;
    element->dirty = 1;
    needsRedraw = 1;
}

std::int32_t SkinEngine::GetElementFlip(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.flip; });
}

void SkinEngine::SetElementRotation(ElementId id, std::int32_t degrees) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = Find(*this, id, &position);
    if (!element || element->rotation == degrees) return;
    element->rotation = degrees;
    // Bounds are recomputed for the new angle before the element is marked for rendering.
    UpdateRotatedBounds(position);
    element->dirty = 1;
    needsRedraw = 1;
}

std::int32_t SkinEngine::GetElementRotation(ElementId id) {
    return ReadElement(*this, id, -1, [](const SkinElement& e) { return e.rotation; });
}

std::int32_t SkinEngine::GetElementVisible(ElementId id) {
    // 0 for a missing id, the same as a hidden element.
    return ReadElement(*this, id, 0, [](const SkinElement& e) { return e.visible; });
}

void SkinEngine::SetElementName(ElementId id, const std::string& name) {
    std::lock_guard guard(elementsLock);
    // Stored without comparison; duplicate names are accepted, and FindElementByName then returns
    // the first.
    if (SkinElement* element = Find(*this, id)) element->name = name;
}

std::string SkinEngine::GetElementName(ElementId id) {
    return ReadElement(*this, id, std::string(), [](const SkinElement& e) { return e.name; });
}

// ---- Window options ----

void SkinEngine::SetBackgroundColor(std::optional<ArgbColor> color) {
    // An omitted colour means 0, and the comparison uses the same default, so omitting it while 0
    // is stored does nothing.
    if (!window || backgroundColor == color.value_or(0)) return;
    backgroundColor = color.value_or(0);
    needsRedraw = 1;
}

ArgbColor SkinEngine::GetBackgroundColor() {
    return window ? backgroundColor : static_cast<ArgbColor>(-1);
}

void SkinEngine::SetWindowMouseTransparent(std::int32_t on) {
    // Works on the live window style; no copy of the setting is kept.
    if (window) SetExtendedStyleBit(window, win::WS_EX_TRANSPARENT, on);
}

std::int32_t SkinEngine::IsWindowMouseTransparent() {
    if (!window) return 0;
    return (win::GetWindowLong(window, win::GWL_EXSTYLE) & win::WS_EX_TRANSPARENT) ? 1 : 0;
}

void SkinEngine::SetWindowNoActivate(std::int32_t on) {
    if (window) SetExtendedStyleBit(window, win::WS_EX_NOACTIVATE, on);
}

std::int32_t SkinEngine::IsWindowNoActivate() {
    if (!window) return 0;
    return (win::GetWindowLong(window, win::GWL_EXSTYLE) & win::WS_EX_NOACTIVATE) ? 1 : 0;
}

void SkinEngine::SetResizeBorder(std::int32_t pixels) {
    if (!window) return;
    // Stored without comparison; 0 or 11 become 5, while 7 is stored as given.
    resizeBorder = pixels >= 1 && pixels <= maxResizeBorder ? pixels : defaultResizeBorder;
}

std::int32_t SkinEngine::GetResizeBorder() { return window ? resizeBorder : -1; }

void SkinEngine::SetTopmost(std::int32_t on) {
    if (!window) return;
    // Only the z-order changes, since SWP_NOSIZE and SWP_NOMOVE keep size and position; no state
    // is stored.
    win::SetWindowPos(window, on ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE);
}

void SkinEngine::EnableResizeFrame() {
    // Only Windows 7 (code 9) needs a frame for resizing to work.
    constexpr std::int32_t windows7 = 9;
    if (!window || WindowsVersionCode() != windows7) return;
    const win::LONG style = win::GetWindowLong(window, win::GWL_STYLE);
    // The overlapped-window bits bring a sizing frame, and the caption is removed again so no
    // title bar appears.
    win::SetWindowLong(window, win::GWL_STYLE,
                       (style | win::WS_OVERLAPPEDWINDOW) & ~win::WS_CAPTION);
    // SWP_FRAMECHANGED makes the new frame style take effect without moving, sizing or reordering
    // the window.
    win::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                      win::SWP_FRAMECHANGED | win::SWP_NOZORDER | win::SWP_NOSIZE |
                          win::SWP_NOMOVE);
    // Set only when the frame was added; on other versions resizable keeps its value.
    resizable = 1;
}

void SkinEngine::SetShowInTaskbar(std::int32_t on) {
    if (!window) return;
    if (on) {
        // The app-window bit is set and the owner cleared, so the window can appear on the
        // taskbar.
        showInTaskbar = 1;
        SetExtendedStyleBit(window, win::WS_EX_APPWINDOW, 1);
        win::SetWindowLong(window, win::GWL_HWNDPARENT, 0);
    } else {
        showInTaskbar = 0;
        // The owner is cleared before the new one is set; the app-window bit is left as it was.
        win::SetWindowLong(window, win::GWL_HWNDPARENT, 0);
        win::SetWindowLong(window, win::GWL_HWNDPARENT, hiddenTaskbarOwner);
    }
}

std::int32_t SkinEngine::GetShowInTaskbar() { return window ? showInTaskbar : 0; }

void SkinEngine::SetMaximizeFullScreen(std::int32_t on) {
    // Any non-zero value counts as 1, so passing 2 after 1 changes nothing.
    const std::int32_t value = on ? 1 : 0;
    if (!window || maximizeFullScreen == value) return;
    maximizeFullScreen = value;
    ReapplyMaximized(window);
}

std::int32_t SkinEngine::GetMaximizeFullScreen() { return window ? maximizeFullScreen : -1; }

void SkinEngine::SetMaximizeMargins(std::optional<float> left, std::optional<float> top,
                                    std::optional<float> right, std::optional<float> bottom) {
    if (!window) return;
    // Omitted margins keep their stored values, so a single side can be changed alone.
    const MaximizeMargins updated{left.value_or(maximizeMargins.left),
                                  top.value_or(maximizeMargins.top),
                                  right.value_or(maximizeMargins.right),
                                  bottom.value_or(maximizeMargins.bottom)};
    const bool changed = updated.left != maximizeMargins.left ||
                         updated.top != maximizeMargins.top ||
                         updated.right != maximizeMargins.right ||
                         updated.bottom != maximizeMargins.bottom;
    if (!changed) return;
    maximizeMargins = updated;
    // Only a maximised window is placed again; otherwise the margins are just stored.
    ReapplyMaximized(window);
}

std::intptr_t SkinEngine::GetWindowCursor() {
    if (!window) return -1;
    // The class cursor, shared by every window of the class, returned as an integer.
    return static_cast<std::intptr_t>(win::GetClassLongPtr(window, win::GCL_HCURSOR));
}

void SkinEngine::SetResizable(std::int32_t value) {
    // Stored as given, without comparison.
    if (window) resizable = value;
}

std::int32_t SkinEngine::GetResizable() { return window ? resizable : 0; }

void SkinEngine::SetWindowAlpha(std::int32_t alpha) {
    if (!window || windowAlpha == alpha) return;
    windowAlpha = alpha;
    needsRedraw = 1;
}

std::int32_t SkinEngine::GetWindowAlpha() { return window ? windowAlpha : -1; }

void SkinEngine::SetWindowShown(std::int32_t on) {
    // SW_SHOWNORMAL also restores a minimised or maximised window to its normal placement.
    if (window) win::ShowWindow(window, on ? win::SW_SHOWNORMAL : win::SW_HIDE);
}

std::int32_t SkinEngine::IsWindowShown() {
    // IsWindowVisible tests the visible style, so a window covered by others still reads 1.
    return window && win::IsWindowVisible(window) ? 1 : 0;
}

std::int32_t SkinEngine::GetWindowShowState() {
    win::WINDOWPLACEMENT placement;
    // -1 without a window or when the placement cannot be read; otherwise the window's show
    // command.
    if (!window || !win::GetWindowPlacement(window, &placement)) return -1;
    return static_cast<std::int32_t>(placement.showCmd);
}

std::string SkinEngine::GetBackgroundImageBytes() {
    // Read without taking elementsLock.
    return backgroundStream ? backgroundStream->GetBytes() : std::string();
}

void SkinEngine::SetBackgroundAlpha(std::int32_t alpha) {
    if (!window) return;
    // Stored without comparison; only a picture is drawn with it.
    backgroundAlpha = alpha;
    // Marks a redraw only when a background picture exists.
    if (backgroundImage) needsRedraw = 1;
}

std::int32_t SkinEngine::GetBackgroundAlpha() { return window ? backgroundAlpha : -1; }

void SkinEngine::SetMouseCapture(std::int32_t on) {
    if (!window) return;
    if (on) {
        // Capture is released only while this window holds it, so another window's capture is left
        // alone.
        win::SetCapture(window);
    } else if (win::GetCapture() == window) {
        win::ReleaseCapture();
    }
}
