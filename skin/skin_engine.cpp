// The engine's creation and destruction, its copy, finding, counting and ordering
// elements, and the empty operations that keep their places in the operation table.

#include "skin/skin_engine.h"

#include <chrono>
#include <cmath>
#include <utility>

// Reads `color` with red in the low byte, green in the next and blue in the third, and packs it as
// alpha, red, green, blue from the high byte down. Only the low byte of `alpha` counts, and a
// missing alpha gives 255. For example, 0x00FF8000 with no alpha gives 0xFF0080FF, and an alpha of
// 256 gives 0.
ArgbColor ArgbFromColor(std::uint32_t color, std::optional<std::int32_t> alpha) {
    const std::uint32_t red = color & 0xFF;
    const std::uint32_t green = (color >> 8) & 0xFF;
    const std::uint32_t blue = (color >> 16) & 0xFF;
    const std::uint32_t a = static_cast<std::uint32_t>(alpha.value_or(255)) & 0xFF;
    return (a << 24) | (red << 16) | (green << 8) | blue;
}

// Each missing argument takes its default: the built-in face name, size 12, and 0 for bold,
// italic, strikeout and underline.
FontSpec MakeFontSpec(std::optional<std::string> face, std::optional<std::int32_t> size,
                      std::optional<std::int32_t> bold, std::optional<std::int32_t> italic,
                      std::optional<std::int32_t> strikeout,
                      std::optional<std::int32_t> underline) {
    FontSpec font;
    font.faceName = face.value_or("宋体");
    font.size = size.value_or(12);
    font.bold = bold.value_or(0);
    font.italic = italic.value_or(0);
    font.strikeout = strikeout.value_or(0);
    font.underline = underline.value_or(0);
    return font;
}

// Only `scaleX` is tested for -1, but `scaleY` is applied with it. The product is taken in 64 bits
// so that a large size times a scale in thousandths cannot overflow: width 200 at 1500 gives 300.
// Only `fixedWidth` is tested for -1, and a fixed size wins over any scale.
void ApplyDrawnSize(SkinElement& element) {
    element.drawnWidth = element.width;
    element.drawnHeight = element.height;
    if (element.scaleX != -1) {
        element.drawnWidth = static_cast<std::int32_t>(static_cast<std::int64_t>(element.width) * element.scaleX / 1000);
        element.drawnHeight = static_cast<std::int32_t>(static_cast<std::int64_t>(element.height) * element.scaleY / 1000);
    }
    if (element.fixedWidth != -1) {
        element.drawnWidth = element.fixedWidth;
        element.drawnHeight = element.fixedHeight;
    }
}

// For a turn of 90 degrees, an unturned box of 100 x 40 becomes round(40 + 100 * cos) = 40 wide
// and 100 high. `drawnLeft` is then x - 20 + 50 = x + 30. The halves are integer divisions, so odd
// sizes can shift the box by one pixel.
UnturnedSize ApplyDrawnBox(SkinElement& element) {
    constexpr double pi = 3.1415926535;
    ApplyDrawnSize(element);
    const std::int32_t uw = element.drawnWidth;
    const std::int32_t uh = element.drawnHeight;
    if (element.rotation != 0) {
        const double theta = element.rotation * pi / 180;
        element.drawnWidth = static_cast<std::int32_t>(
            std::round(std::fabs(uh * std::sin(theta)) + std::fabs(uw * std::cos(theta))));
        element.drawnHeight = static_cast<std::int32_t>(
            std::round(std::fabs(uh * std::cos(theta)) + std::fabs(uw * std::sin(theta))));
    }
    element.drawnLeft = element.x - element.drawnWidth / 2 + uw / 2;
    element.drawnTop = element.y - element.drawnHeight / 2 + uh / 2;
    return {uw, uh};
}

// Only binds the entry points; no window, timer or element is touched.
SkinEngine::SkinEngine() { BindEntryPoints(); }

// `destroyed` makes an explicit Destroy followed by destruction run the teardown only once.
SkinEngine::~SkinEngine() {
    if (!destroyed) Destroy();
}

// Every entry point captures `this`, so each engine, a Clone included, routes its window, timer
// and clock callbacks to itself.
void SkinEngine::BindEntryPoints() {
    entryWindowProc = [this](win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam) {
        return WindowProc(hwnd, message, wParam, lParam);
    };
    entryFrameTimer = [this](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { OnFrameTimer(); };
    // A steady clock, so the animation clock's milliseconds never go back when the wall time
    // changes.
    entryClockNow = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // One thread timer, set again only when the wait changes: a steady pace keeps the
    // timer it has.
    entryClockWake = [this](std::int32_t milliseconds) {
        // Negative waits and waits below the platform minimum both become USER_TIMER_MINIMUM. The
        // period is only used for a wait of 0 or more.
        const auto period = static_cast<std::int32_t>(std::max<win::UINT>(
            static_cast<win::UINT>(std::max(milliseconds, 0)), win::USER_TIMER_MINIMUM));
        // The timer is kept only when the call comes from inside its own tick and asks for the
        // same period. Any other call kills and re-sets it, which restarts the countdown.
        if (milliseconds >= 0 && clockTimerId != 0 && clockTimerFiring &&
            period == clockTimerPeriod)
            return;
        if (clockTimerId != 0) win::KillTimer(nullptr, clockTimerId);
        clockTimerId = 0;
        clockTimerPeriod = 0;
        // -1 stops the clock: the old timer is already killed and no new one is set.
        if (milliseconds < 0) return;
        clockTimerId = win::SetTimer(nullptr, 0, static_cast<win::UINT>(period),
                                     [this](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
                                         // Marks wake calls made during this tick, so that a
                                         // steady pace keeps its timer.
                                         clockTimerFiring = true;
                                         OnAnimationClock();
                                         clockTimerFiring = false;
                                     });
        clockTimerPeriod = period;
    };
    entryTransitionTimer = [this](win::UINT, win::UINT, win::DWORD_PTR, win::DWORD_PTR,
                                  win::DWORD_PTR) { OnTransitionTimer(); };
}

void SkinEngine::Destroy() {
    if (destroyed) return;
    destroyed = true;
    DetachWindow();
    entryWindowProc = nullptr;
    entryFrameTimer = nullptr;
    // Records left without a window (never attached) go off the clock too.
    animationRuns.clear();
    ScheduleAnimationClock();
    entryClockNow = nullptr;
    entryClockWake = nullptr;
    entryTransitionTimer = nullptr;
    // Pictures, caches and surfaces went with DetachWindow; what is left are the
    // records and blocks themselves.
    std::lock_guard guard(elementsLock);
    backgroundStream.reset();
    elements.clear();
    transition = {};
    backgroundSlices = {};
    maximizeMargins = {};
}

std::unique_ptr<SkinEngine> SkinEngine::Clone() const {
    // The new engine's constructor has already bound its entry points to the copy.
    // `animationRuns`, the clock timer fields, `textCache` and `destroyed` are not copied, so
    // nothing of the copy is on its clock.
    auto copy = std::make_unique<SkinEngine>();
    // Only the source is locked; the copy is not yet reachable by any other thread.
    std::lock_guard guard(elementsLock);
    copy->window = window;
    copy->windowLeft = windowLeft;
    copy->windowTop = windowTop;
    copy->windowWidth = windowWidth;
    copy->windowHeight = windowHeight;
    copy->transition = transition;
    copy->transitionTimerId = transitionTimerId;
    copy->transitionInterval = transitionInterval;
    copy->imageAttributes = imageAttributes;
    copy->surface = surface;
    copy->backgroundColor = backgroundColor;
    copy->backgroundAlpha = backgroundAlpha;
    copy->backgroundStream = backgroundStream;
    copy->backgroundSurface = backgroundSurface;
    copy->transitionSurface = transitionSurface;
    copy->onTransitionDone = onTransitionDone;
    copy->onTransitionMidpoint = onTransitionMidpoint;
    copy->backgroundImage = backgroundImage;
    copy->windowAlpha = windowAlpha;
    copy->backgroundSlices = backgroundSlices;
    copy->backgroundSliced = backgroundSliced;
    copy->resizable = resizable;
    copy->resizeBorder = resizeBorder;
    copy->maximizeFullScreen = maximizeFullScreen;
    copy->maximizeMargins = maximizeMargins;
    copy->showInTaskbar = showInTaskbar;
    copy->overResizeBorder = overResizeBorder;
    // This goes through FrameRequest's assignment. A dirty flag would post a request, but the copy
    // has no target, so nothing is posted and only the flag is set.
    copy->needsRedraw = needsRedraw.load();
    copy->blurBehind = blurBehind;
    copy->defaultTextHint = defaultTextHint;
    copy->defaultHitWhenUnfocused = defaultHitWhenUnfocused;
    copy->lastElementId = lastElementId;
    copy->elements.reserve(elements.size());
    for (const auto& element : elements) {
        // Each record is duplicated, but its stream is shared and its picture and cache handles
        // point to the same objects as the source's.
        copy->elements.push_back(std::make_unique<SkinElement>(*element));
    }
    copy->previousWindowProc = previousWindowProc;
    copy->frameTimerId = frameTimerId;
    // The copy keeps its own entry points, bound to itself.
    copy->onLeftDown = onLeftDown;
    copy->onLeftUp = onLeftUp;
    copy->onLeftDoubleClick = onLeftDoubleClick;
    copy->onRightDown = onRightDown;
    copy->onRightUp = onRightUp;
    copy->onMouseMove = onMouseMove;
    copy->onFocus = onFocus;
    copy->onBlur = onBlur;
    copy->onKeyDown = onKeyDown;
    copy->onKeyUp = onKeyUp;
    copy->onChar = onChar;
    copy->onWheel = onWheel;
    copy->onElementLeftDown = onElementLeftDown;
    copy->onElementRightDown = onElementRightDown;
    copy->onElementLeftUp = onElementLeftUp;
    copy->onElementRightUp = onElementRightUp;
    copy->onElementDoubleClick = onElementDoubleClick;
    copy->onElementEnter = onElementEnter;
    copy->onElementLeave = onElementLeave;
    copy->onElementMouseMove = onElementMouseMove;
    copy->onElementMoved = onElementMoved;
    copy->onElementDeleted = onElementDeleted;
    copy->onSpareEvent1 = onSpareEvent1;
    copy->onSpareEvent2 = onSpareEvent2;
    copy->onSpareEvent3 = onSpareEvent3;
    copy->onMoveEnded = onMoveEnded;
    copy->onSpinEnded = onSpinEnded;
    copy->onGifEnded = onGifEnded;
    copy->onFadeEnded = onFadeEnded;
    copy->onSpareEvent4 = onSpareEvent4;
    copy->onGifFrame = onGifFrame;
    copy->onWindowResized = onWindowResized;
    copy->onWindowMoved = onWindowMoved;
    copy->hoverId = hoverId;
    copy->pressedId = pressedId;
    return copy;
}

SkinElement* SkinEngine::ElementAt(std::int32_t position) const {
    // Positions count from 1; 0, negative values and anything past the end give nullptr.
    if (position < 1 || static_cast<std::size_t>(position) > elements.size()) return nullptr;
    return elements[static_cast<std::size_t>(position) - 1].get();
}

// A linear scan in drawing order that returns a position from 1, or -1 when no record has the id.
std::int32_t SkinEngine::IndexOfElement(ElementId id) const {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->id == id) return static_cast<std::int32_t>(i + 1);
    }
    return -1;
}

void SkinEngine::RefreshElementIndex(ElementId id, std::int32_t& position) const {
    const SkinElement* element = ElementAt(position);
    // A position still holding `id` is kept without a scan. Otherwise it is looked up again, and a
    // missing id leaves -1.
    if (!element || element->id != id) position = IndexOfElement(id);
}

void SkinEngine::SortElementsByZOrder() {
    // A stable exchange sort: neighbours swap only when the later one is strictly
    // lower, so equal z-orders keep their creation order.
    const std::size_t count = elements.size();
    for (std::size_t pass = 0; pass + 1 < count; ++pass) {
        bool exchanged = false;
        for (std::size_t i = 0; i + 1 < count - pass; ++i) {
            // Strictly lower only, so equal z-orders never swap.
            if (elements[i + 1]->zOrder < elements[i]->zOrder) {
                std::swap(elements[i], elements[i + 1]);
                exchanged = true;
            }
        }
        // A pass without a swap means the list is already ordered.
        if (!exchanged) break;
    }
}

std::int32_t SkinEngine::GetElementCount() {
    std::lock_guard guard(elementsLock);
    return static_cast<std::int32_t>(elements.size());
}

ElementId SkinEngine::GetElementIdAt(std::int32_t position) {
    std::lock_guard guard(elementsLock);
    const SkinElement* element = ElementAt(position);
    // -1 for a position outside the list.
    return element ? element->id : -1;
}

std::int32_t SkinEngine::ElementExists(ElementId id) {
    std::lock_guard guard(elementsLock);
    return IndexOfElement(id) >= 0 ? 1 : 0;
}

ElementId SkinEngine::FindElementByName(const std::string& name) {
    std::lock_guard guard(elementsLock);
    // The first record in drawing order with the name wins, so a duplicate name finds the lowest
    // drawn element.
    for (const auto& element : elements) {
        if (element->name == name) return element->id;
    }
    return -1;
}

// ---- The six empty operations of the table ----

void SkinEngine::EmptyOperation1() {}
// An empty string, so an empty byte buffer.
std::string SkinEngine::EmptyOperation2() { return {}; }
// Returns 0 and touches nothing.
std::int32_t SkinEngine::EmptyOperation3() { return 0; }
// Returns 0 and touches nothing.
std::int32_t SkinEngine::EmptyOperation4() { return 0; }
void SkinEngine::EmptyOperation5() {}
void SkinEngine::EmptyOperation6() {}
