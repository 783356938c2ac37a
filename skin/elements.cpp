// The element list and element geometry: creating, cloning, deleting, showing,
// placing, scaling, clipping, turning, mirroring and ordering elements, and their
// alpha, tags and names.

#include <cmath>

#include "platform/win/threads.h"
#include "skin/element_access.h"
#include "skin/skin_engine.h"

namespace {

// Used to convert the heading from degrees to radians.
constexpr double pi = 3.1415926535;
constexpr float floatTolerance = 1e-7f;

// Floats closer than 1e-7 count as equal.
bool Differs(float a, float b) { return std::fabs(a - b) > floatTolerance; }

bool HasEmptyTextOnly(const SkinElement& element) {
    // Matches an element whose text is only the two-byte UTF-16 terminator.
    return element.text.size() == 2 && element.text[0] == 0 && element.text[1] == 0;
}

// The visible part of the element box (x, y, drawn size) under a clip.
RectF VisiblePart(const SkinElement& element, const RectF& clip) {
    // Uses the element's x and y with its drawn size. For example, x 10 and width 50 under a clip
    // from 30 to 130 give left 30, right 60 and width 30.
    const float left = std::max(static_cast<float>(element.x), clip.x);
    const float top = std::max(static_cast<float>(element.y), clip.y);
    const float right = std::min(static_cast<float>(element.x + element.drawnWidth), clip.x + clip.width);
    const float bottom = std::min(static_cast<float>(element.y + element.drawnHeight), clip.y + clip.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

bool SameRect(const RectF& a, const RectF& b) {
    return !Differs(a.x, b.x) && !Differs(a.y, b.y) && !Differs(a.width, b.width) &&
           !Differs(a.height, b.height);
}

// The picture is disposed before its stream is dropped, because a GDI+ image created from a stream
// needs that stream while it lives.
void ReleasePicture(SkinElement& element) {
    gfx::GdipDisposeImage(element.image);
    element.image = nullptr;
    element.imageStream.reset();
}

}  // namespace

ElementId SkinEngine::CreateElement(std::int32_t x, std::int32_t y, std::int32_t visible,
                                    const std::string& name) {
    // Returns -1 when there is no window. Elements can only be made once a window exists.
    if (!window) return -1;
    auto element = std::make_unique<SkinElement>();
    std::lock_guard guard(elementsLock);
    // Ids only grow, and zOrder starts equal to the id, so later elements sort above earlier ones.
    ++lastElementId;
    element->id = lastElementId;
    element->zOrder = lastElementId;
    element->x = x;
    element->y = y;
    element->visible = visible;
    element->name = name;
    element->alpha = 255;
    element->textHint = defaultTextHint;
    element->hitWhenUnfocused = defaultHitWhenUnfocused;
    // -1 marks no scale and no fixed size, so the natural size applies.
    element->scaleX = element->scaleY = -1;
    element->fixedWidth = element->fixedHeight = -1;
    // The GIF delay list and move path each start with a single zero entry.
    element->gifDelays = {0};
    element->movePath = {0};
    // Appended without re-sorting: drawn last until the next re-sort.
    elements.push_back(std::move(element));
    return lastElementId;
}

void SkinEngine::DeleteElements(ElementId id1, OptionalInt id2, OptionalInt id3, OptionalInt id4,
                                OptionalInt id5, OptionalInt id6, OptionalInt id7, OptionalInt id8) {
    // id1 is always deleted. Each further id is deleted only when given.
    DeleteElement(id1);
    for (const OptionalInt& id : {id2, id3, id4, id5, id6, id7, id8}) {
        if (id) DeleteElement(*id);
    }
}

void SkinEngine::StopElementAnimations(std::int32_t position) {
    // Stops all four animation kinds for the element at this position.
    for (std::int32_t kind : {gifAnimation, fadeAnimation, spinAnimation, moveAnimation}) {
        StopAnimation(position, kind);
    }
}

std::int32_t SkinEngine::DeleteElement(ElementId id) {
    std::int32_t position;
    {
        std::lock_guard guard(elementsLock);
        // Only the lookup is locked. Animations are stopped and the event is fired with the lock
        // free.
        position = IndexOfElement(id);
    }
    // Returns -1 for an unknown id and 1 otherwise, even when the event handler removed the
    // element itself.
    if (position == -1) return -1;
    StopElementAnimations(position);
    bool redraw;
    {
        std::lock_guard guard(elementsLock);
        SkinElement& element = *ElementAt(position);
        if (element.image) {
            ReleasePicture(element);
            ReleaseElementCache(position);
        }
    }
    // The picture is already released before the handler runs.
    FireEvent(&SkinEngine::onElementDeleted, id);
    {
        // The handler may have changed the list; find the element again.
        std::lock_guard guard(elementsLock);
        position = IndexOfElement(id);
        if (position == -1) return 1;
        SkinElement& element = *ElementAt(position);
        // An element showing nothing (empty text, and hidden or fully transparent) leaves the
        // frame unchanged, so no redraw is asked for.
        redraw = !(HasEmptyTextOnly(element) && (element.visible != 1 || element.alpha == 0));
        ReleaseElementCache(position);
        if (element.image) ReleasePicture(element);
        // The erase uses position - 1 because positions are 1-based.
        elements.erase(elements.begin() + (position - 1));
    }
    if (redraw) needsRedraw = 1;
    return 1;
}

void SkinEngine::DeleteAllElements() {
    // The ids are copied first, because event handlers may add or remove elements while the loop
    // runs.
    std::vector<ElementId> ids;
    {
        std::lock_guard guard(elementsLock);
        for (const auto& element : elements) ids.push_back(element->id);
    }
    for (ElementId id : ids) {
        FireEvent(&SkinEngine::onElementDeleted, id);
        std::int32_t position;
        {
            std::lock_guard guard(elementsLock);
            position = IndexOfElement(id);
            // An element already removed by a handler is skipped.
            if (position == -1) continue;
            const SkinElement& element = *ElementAt(position);
            if (!(HasEmptyTextOnly(element) && (element.visible != 1 || element.alpha == 0))) {
                needsRedraw = 1;
            }
        }
        StopElementAnimations(position);
        std::lock_guard guard(elementsLock);
        SkinElement& element = *ElementAt(position);
        if (element.image) {
            ReleasePicture(element);
            ReleaseElementCache(position);
        }
    }
    // Whatever remains, including elements added by handlers, is released and the list is emptied.
    std::lock_guard guard(elementsLock);
    for (std::int32_t position = 1; position <= static_cast<std::int32_t>(elements.size()); ++position) {
        ReleaseElementCache(position);
        if (ElementAt(position)->image) ReleasePicture(*ElementAt(position));
    }
    elements.clear();
}

void SkinEngine::UpdateRotatedBounds(std::int32_t position) {
    // The drawn box is recomputed at once. The caller holds the lock.
    if (SkinElement* element = ElementAt(position)) ApplyDrawnBox(*element);
}

void SkinEngine::SetElementVisible(ElementId id, std::int32_t visible) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element || element->visible == visible) return;
    // Visibility changes only what is blended, so the cache stays valid and the element is not
    // marked dirty.
    element->visible = visible;
    needsRedraw = 1;
}

void SkinEngine::SetElementPosition(ElementId id, OptionalInt x, OptionalInt y) {
    std::int32_t newX, newY;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = ElementAt(IndexOfElement(id));
        if (!element) return;
        // A coordinate not given keeps its current value, and an unchanged position fires no
        // event.
        newX = x.value_or(element->x);
        newY = y.value_or(element->y);
        if (newX == element->x && newY == element->y) return;
        // Moving does not re-render: the element is not marked dirty.
        element->x = newX;
        element->y = newY;
    }
    // The event carries the new coordinates and is fired outside the lock.
    FireEvent(&SkinEngine::onElementMoved, id, newX, newY);
    needsRedraw = 1;
}

std::int32_t SkinEngine::GetElementX(ElementId id) {
    std::lock_guard guard(elementsLock);
    const SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element) return -1;
    // A turned element reports the corner of its turned box instead of its own position.
    return element->rotation != 0 ? element->drawnLeft : element->x;
}

std::int32_t SkinEngine::GetElementY(ElementId id) {
    std::lock_guard guard(elementsLock);
    const SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element) return -1;
    return element->rotation != 0 ? element->drawnTop : element->y;
}

std::int32_t SkinEngine::GetElementWidth(ElementId id) {
    std::lock_guard guard(elementsLock);
    const SkinElement* element = ElementAt(IndexOfElement(id));
    // The drawn size, after scale, fixed size and turning; -1 when the id is unknown.
    return element ? element->drawnWidth : -1;
}

std::int32_t SkinEngine::GetElementHeight(ElementId id) {
    std::lock_guard guard(elementsLock);
    const SkinElement* element = ElementAt(IndexOfElement(id));
    return element ? element->drawnHeight : -1;
}

void SkinEngine::SetElementScale(ElementId id, std::int32_t scaleX, OptionalInt scaleY) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element) return;
    // Scale is per mille. For example, width 200 at scale 1500 draws 300 wide. A new scaleX also
    // sets scaleY, to the given value or else to scaleX.
    if (scaleX != element->scaleX) {
        element->scaleX = scaleX;
        element->scaleY = scaleY.value_or(scaleX);
        // Scale and fixed size exclude each other, so the fixed size is dropped.
        element->fixedWidth = element->fixedHeight = -1;
        element->dirty = 1;
        needsRedraw = 1;
    }
    if (scaleY && *scaleY != element->scaleY) {
        element->scaleY = *scaleY;
        element->fixedWidth = element->fixedHeight = -1;
        element->dirty = 1;
        needsRedraw = 1;
    }
    if (element->dirty) {
        // The 64-bit product avoids overflow. This recomputes whenever the element is dirty, not
        // only after a change here.
        element->drawnWidth = static_cast<std::int32_t>(static_cast<std::int64_t>(element->width) * element->scaleX / 1000);
        element->drawnHeight = static_cast<std::int32_t>(static_cast<std::int64_t>(element->height) * element->scaleY / 1000);
    }
}

void SkinEngine::SetElementSize(ElementId id, OptionalInt width, OptionalInt height) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(IndexOfElement(id));
    // A width of 0 means no natural size has been measured yet, and the call is ignored.
    if (!element || element->width == 0) return;
    // Arguments not given count as the natural size.
    const std::int32_t newWidth = width.value_or(element->width);
    const std::int32_t newHeight = height.value_or(element->height);
    if (newWidth == element->drawnWidth && newHeight == element->drawnHeight) return;
    // A fixed size replaces any scale.
    element->scaleX = element->scaleY = -1;
    element->fixedWidth = newWidth;
    element->fixedHeight = newHeight;
    element->drawnWidth = newWidth;
    element->drawnHeight = newHeight;
    element->dirty = 1;
    needsRedraw = 1;
}

void SkinEngine::SetElementBrightness(ElementId id, float brightness) {
    // Brightness outside -1 to 1 is ignored. It is added to the colour channels at the next
    // rebuild.
    if (brightness < -1 || brightness > 1) return;
    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element || element->brightness == brightness) return;
    element->brightness = brightness;
    element->dirty = 1;
    needsRedraw = 1;
}

void SkinEngine::SetElementClipRect(ElementId id, float x, float y, float width, float height) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element) return;
    const RectF clip{x, y, width, height};
    // A stored clip is one with both a width and a height.
    const bool stored = Differs(element->clip.width, 0) && Differs(element->clip.height, 0);
    if (!Differs(width, 0) || !Differs(height, 0)) {
        // No size: remove the clip.
        if (stored) {
            element->clip = {};
            needsRedraw = 1;
        }
        return;
    }
    if (stored) {
        // Replacing a clip: redraw when what shows changes.
        const RectF before = VisiblePart(*element, element->clip);
        element->clip = clip;
        if (!SameRect(before, VisiblePart(*element, clip))) needsRedraw = 1;
        return;
    }
    // A first clip: redraw when it actually cuts the element.
    element->clip = clip;
    const RectF part = VisiblePart(*element, clip);
    // For example, a 100 by 40 element whose first clip covers it entirely shows 100 by 40, so no
    // redraw is needed.
    if (Differs(part.width, static_cast<float>(element->drawnWidth)) ||
        Differs(part.height, static_cast<float>(element->drawnHeight))) {
        needsRedraw = 1;
    }
}

void SkinEngine::SetElementClickThrough(ElementId id, std::int32_t value) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element) return;
    if (element->mouseTransparent == 0) {
        // No leave event: the element simply stops being under the cursor.
        if (hoverId == id) hoverId = 0;
        if (pressedId == id) pressedId = 0;
    }
    // Stored as given. Only the value it replaces decides whether hover and press state are
    // cleared above.
    element->mouseTransparent = value;
}

void SkinEngine::SetElementZOrder(ElementId id, std::int32_t zOrder) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element || element->zOrder == zOrder) return;
    element->zOrder = zOrder;
    // The list is re-sorted, so the drawing order follows zOrder. An unchanged zOrder skips the
    // sort.
    SortElementsByZOrder();
    needsRedraw = 1;
}

void SkinEngine::SetElementHeading(ElementId id, std::int32_t degrees) {
    // The heading must lie between -360 and 360. It steers MoveElementForward.
    if (degrees < -360 || degrees > 360) return;
    std::lock_guard guard(elementsLock);
    SkinElement* element = ElementAt(IndexOfElement(id));
    if (!element || element->moveDirection == degrees) return;
    element->moveDirection = degrees;
    needsRedraw = 1;
}

ElementId SkinEngine::CloneElement(ElementId sourceId, OptionalInt x, OptionalInt y,
                                   OptionalInt visible, std::optional<std::string> name) {
    ElementId id;
    bool hasPicture;
    bool hasText;
    std::int32_t pixelated;
    ArgbColor colorKey;
    {
        std::lock_guard guard(elementsLock);
        const SkinElement* source = ElementAt(IndexOfElement(sourceId));
        if (!source) return -1;
        ++lastElementId;
        id = lastElementId;
        // The copy constructor copies every field. The lines below then undo what must not be
        // shared.
        auto copy = std::make_unique<SkinElement>(*source);
        copy->id = id;
        copy->zOrder = id;
        copy->x = x.value_or(source->x);
        copy->y = y.value_or(source->y);
        copy->visible = visible.value_or(source->visible);
        copy->name = name.value_or(source->name);
        // The copy shares no picture, cache, stream or animation with its source.
        copy->imageStream.reset();
        copy->image = nullptr;
        copy->cacheBitmap = nullptr;
        copy->cacheHbitmap = nullptr;
        copy->cacheGraphics = nullptr;
        copy->gifRunning = copy->gifFrame = 0;
        copy->fadeInterval = copy->spinInterval = copy->moveInterval = 0;
        copy->dirty = 1;
        // A picture is recreated only when the source has both an image and its stream.
        hasPicture = source->image != nullptr && source->imageStream != nullptr;
        hasText = source->text.size() > 2;
        pixelated = source->pixelated;
        colorKey = source->colorKey;
        elements.push_back(std::move(copy));
        // A text-only copy is laid out at its position, which is the list's last entry.
        if (!hasPicture && hasText) LayoutElementText(static_cast<std::int32_t>(elements.size()));
    }
    // Its own picture, decoded from its own copy of the source's bytes.
    if (hasPicture) SetElementImage(id, GetElementImageBytes(sourceId), pixelated, colorKey);
    needsRedraw = 1;
    return id;
}

// ---- Heading, turning, mirroring, alpha, tags and names ----

void SkinEngine::TurnElement(ElementId id, std::int32_t degrees) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = FindElement(id);
    if (!element) return;
    // The 64-bit sum cannot overflow. A result outside -360 to 360 is ignored, not wrapped; for
    // example, 300 plus 90 leaves the heading at 300.
    const std::int64_t turned = static_cast<std::int64_t>(element->moveDirection) + degrees;
    if (turned < -360 || turned > 360) return;
    element->moveDirection = static_cast<std::int32_t>(turned);
}

void SkinEngine::MoveElementForward(ElementId id, std::int32_t distance) {
    if (distance == 0) return;
    std::int32_t x = 0, y = 0;
    {
        std::lock_guard guard(elementsLock);
        SkinElement* element = FindElement(id);
        if (!element) return;
        // The step is truncated, not the new position, so that a step straight up or
        // down leaves x exactly where it was despite the rounding of the angle.
        const double a = (element->moveDirection - 90) * pi / 180;
        element->x += static_cast<std::int32_t>(distance * std::cos(a));
        element->y += static_cast<std::int32_t>(distance * std::sin(a));
        x = element->x;
        y = element->y;
    }
    FireEvent(&SkinEngine::onElementMoved, id, x, y);
    needsRedraw = 1;
}

float SkinEngine::GetElementBrightness(ElementId id) {
    return ReadElement(id, -1.0F,
                       [](const SkinElement& e) { return std::trunc(e.brightness); });
}

std::int32_t SkinEngine::GetElementClickThrough(ElementId id) {
    // An unknown id reads as 0, the same as an element that takes clicks.
    return ReadElement(id, 0, [](const SkinElement& e) { return e.mouseTransparent; });
}

std::int32_t SkinEngine::GetElementZOrder(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.zOrder; });
}

std::int32_t SkinEngine::GetElementHeading(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.moveDirection; });
}

void SkinEngine::SetElementTag(ElementId id, std::int32_t value) {
    std::lock_guard guard(elementsLock);
    if (SkinElement* element = FindElement(id)) element->tag = value;
}

std::int32_t SkinEngine::GetElementTag(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.tag; });
}

void SkinEngine::SetElementAlpha(ElementId id, std::int32_t alpha) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = FindElement(id);
    if (!element || element->alpha == alpha) return;
    // Alpha is applied when blending, so no rebuild is needed and dirty stays as it was.
    element->alpha = alpha;
    needsRedraw = 1;
}

std::int32_t SkinEngine::GetElementAlpha(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.alpha; });
}

void SkinEngine::SetElementFlip(ElementId id, std::int32_t flip) {
    std::lock_guard guard(elementsLock);
    SkinElement* element = FindElement(id);
    if (!element || element->flip == flip) return;
    element->flip = flip;
    // Mirroring is baked into the cache bitmap, so it needs a rebuild.
    element->dirty = 1;
    needsRedraw = 1;
}

std::int32_t SkinEngine::GetElementFlip(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.flip; });
}

void SkinEngine::SetElementRotation(ElementId id, std::int32_t degrees) {
    std::lock_guard guard(elementsLock);
    std::int32_t position = -1;
    SkinElement* element = FindElement(id, &position);
    if (!element || element->rotation == degrees) return;
    element->rotation = degrees;
    // The turned box is recomputed at once, so the getters report turned bounds before the next
    // compose.
    UpdateRotatedBounds(position);
    element->dirty = 1;
    needsRedraw = 1;
}

std::int32_t SkinEngine::GetElementRotation(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.rotation; });
}

std::int32_t SkinEngine::GetElementVisible(ElementId id) {
    // An unknown id reads as 0, the same as hidden.
    return ReadElement(id, 0, [](const SkinElement& e) { return e.visible; });
}

void SkinEngine::SetElementName(ElementId id, const std::string& name) {
    std::lock_guard guard(elementsLock);
    if (SkinElement* element = FindElement(id)) element->name = name;
}

std::string SkinEngine::GetElementName(ElementId id) {
    // An unknown id reads as an empty string.
    return ReadElement(id, std::string(), [](const SkinElement& e) { return e.name; });
}
