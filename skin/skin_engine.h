#pragma once

// SkinEngine: the program's own compositor. It takes over one top-level window, keeps
// an ordered list of elements (pictures and texts with position, scale, rotation,
// clip, alpha and animations), composes them into a per-pixel-alpha frame on a frame
// timer and turns window messages into events for the application.
//
// The operations live in one source file per concern:
//   skin_engine.cpp        creation, Destroy, Clone, element lookup, counting, ordering
//   attach_present.cpp     attaching, drawing surfaces, frame timer, presenting
//   compose.cpp            frame composition, element caches, nine-slicing
//   window_proc.cpp        window procedure, hit testing and its flags, events,
//                          handler setters
//   elements.cpp           element list and geometry, alpha, tags, names
//   window_ops.cpp         window placement, resizing, blur, cursor, window styles,
//                          states and options, detaching
//   pictures.cpp           element and background pictures, their rendering flags
//   text.cpp               element text, fonts, colours, alignment, hints
//   animation_clock.cpp    the animation clock and the step of each animation kind
//   animation_control.cpp  starting and stopping element animations, accelerations,
//                          GIF frames
//   transitions.cpp        window transitions
// element_access.h holds the lookup by id these files share.
//
// Setters compare with the stored value and do nothing when it is equal, unless a
// comment says otherwise. Element operations do nothing for a missing id; getters
// return their fixed value for it (and window getters while no window is attached).
//
// Threads and the lock. The engine belongs to the user-interface thread: the window
// procedure, the frame timer and every operation the application calls run there.
// Element animations (GIF frames, fades, spins, moves) run there too, all of a window's
// from one clock (animation_clock.cpp): one timer that is set only while something
// animates, for the next moment at which some animation is due. Transition ticks come
// from a precise timer that ticks on the user-interface thread as well. Rules:
//  - `elementsLock` guards `elements`, every element record and the handler fields.
//    Every thread takes it for each access, the user-interface thread included. The
//    window size is written with it held too, and read freely
//    on the user-interface thread, its only writer.
//  - The fields are grouped by these owners below, with the lock order at the lock.
//  - Only the user-interface thread adds, removes or reorders elements. So a position
//    it found stays valid across a release of the lock until it changes the list
//    itself; an animation step finds its element by id at every tick.
//  - Operations that take a `position`, and SortElementsByZOrder and ElementAt, are
//    called with the lock held; operations that take an id, and the other public
//    operations, take it themselves. The exception is
//    StopElementAnimations, called without it.
//  - No handler is ever called while the lock is held (FireEvent takes a copy and
//    calls it after unlocking), and nothing waits for a thread while holding it.
//  - Animation steps never call handlers or delete elements: they post (PostEvent,
//    and deleteElementMessage for a delete at the end of an animation), so no handler
//    runs in the middle of a clock tick.
//  - Platform handles kept in fields (pictures, bitmaps, DCs, graphics) are plain
//    pointers owned as the field comments say and released by the operation that
//    replaces or detaches them: Clone and a copied record share them, so no one
//    holder could own them. Objects an operation makes and gives back itself sit in
//    the holders of platform/gfx/object_holder.h. MemoryStream is shared: a copied
//    record shares its stream.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/gdiplus.h"
#include "platform/win/threads.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "skin/skin_types.h"

class MemoryStream;

using OptionalInt = std::optional<std::int32_t>;

// The engine's own messages to its window.
constexpr win::UINT skinEventMessage = 11111;      // wParam an event code, lParam an ElementId
constexpr win::UINT workAreaChangedMessage = 877;  // recompute the work area
// Posted when an animation ended with its delete-at-end flag, so that the element is
// deleted outside the clock tick that ended it; lParam is the ElementId.
constexpr win::UINT deleteElementMessage = win::WM_APP + 1;
// Asks the user-interface thread for one frame; posted by FrameRequest.
constexpr win::UINT frameRequestMessage = win::WM_APP + 2;

// Event codes of skinEventMessage.
constexpr win::WPARAM gifEndedEvent = 1;
constexpr win::WPARAM gifFrameEvent = 2;
constexpr win::WPARAM fadeEndedEvent = 3;
constexpr win::WPARAM spinEndedEvent = 4;
constexpr win::WPARAM moveEndedEvent = 5;
constexpr win::WPARAM transitionDoneEvent = 6;
constexpr win::WPARAM elementDeletedEvent = 7;

// Animation kinds.
constexpr std::int32_t gifAnimation = 1;
constexpr std::int32_t fadeAnimation = 2;
constexpr std::int32_t spinAnimation = 3;
constexpr std::int32_t moveAnimation = 4;

// A window-sized memory surface: a DC with a 32-bit premultiplied DIB selected and a
// graphics object on it. All four are 0 when the surface is released.
struct DrawSurface {
    gfx::HDC dc = nullptr;
    gfx::GpGraphics* graphics = nullptr;
    gfx::HBITMAP bitmap = nullptr;
    gfx::HBITMAP previousBitmap = nullptr;
};

// The window transition to run next or running now.
struct TransitionState {
    std::int32_t mode = 0;  // 1 fade in, 2 fade out, 3 and 4 flip
    std::int32_t step = 0;  // change per tick; taken over by the running transition, then 0
};

// Nine-slice margins, in this order.
struct SliceMargins {
    float offsetY = 0;       // how far the source of the left parts is moved down
    float offsetX = 0;       // how far the source of the top parts is moved right
    float cornerWidth = 0;   // corner size, the same on both sides
    float cornerHeight = 0;
};

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
};

// Where a maximised window is placed and how far it reaches beyond the screen or the
// work area.
struct MaximizeMargins {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The part of the screen beside the taskbar.
struct WorkAreaRecord {
    float x = 0, y = 0, width = 0, height = 0;
};

// One picture property item as ReadImageProperty hands it out.
struct ImagePropertyRecord {
    std::int32_t propertyId = 0;
    std::int32_t length = 0;
    std::int32_t type = 0;
    std::string value;  // `length` bytes
};

// Process-wide, shared by every engine; zero until the first ComputeWorkArea.
// User-interface thread only.
extern WorkAreaRecord workArea;

// One drawable element. Fields are int32 unless stated. Guarded by `elementsLock` of
// its engine.
struct SkinElement {
    ElementId id = 0;
    std::int32_t x = 0, y = 0;  // top-left of the layout box, window pixels
    // Natural size: the picture's, or the measured text's rounded; 0 when nothing shows.
    std::int32_t width = 0, height = 0;
    // Where the rendered element is blended: the layout position moved so that a
    // rotated box keeps its centre.
    std::int32_t drawnLeft = 0, drawnTop = 0;
    // Size after scaling, fixed size and rotation.
    std::int32_t drawnWidth = 0, drawnHeight = 0;
    ArgbColor textColor = 0;
    FontSpec font;
    // UTF-16 text bytes ending with two zero bytes; empty (no buffer) or just the two
    // zero bytes means no text.
    std::string text;
    std::int32_t codepointsFitted = 0, linesFilled = 0;  // of the last measurement
    RectF layoutRect;  // layout rectangle given to text measurement
    RectF textBounds;  // measured text rectangle; the text is drawn into it
    std::int32_t textAlign = 0;  // 0 default; else the string alignment to set
    std::int32_t textHint = 0;   // text rendering hint, 0 to 4
    // Encoded picture bytes; null or empty for a text element.
    std::shared_ptr<MemoryStream> imageStream;
    // The decoded picture, or the picture the text was rendered into; null = none.
    gfx::GpImage* image = nullptr;
    std::int32_t pixelated = 0;  // 1: nearest-neighbour scaling, half-pixel offset
    std::int32_t sliced = 0;     // 1: drawn nine-sliced with `slices`
    SliceMargins slices;
    RectF clip;  // window coordinates; a width or height of 0 means no clipping
    std::int32_t mouseTransparent = 0;  // 1: never hit by the cursor
    std::int32_t textDirty = 0;  // 1: render the text picture before the next composition
    std::int32_t dirty = 0;      // 1: rebuild the cached rendering at the next composition
    gfx::GpBitmap* cacheBitmap = nullptr;     // drawnWidth x drawnHeight, premultiplied
    gfx::HBITMAP cacheHbitmap = nullptr;      // made from cacheBitmap, blended into the frame
    gfx::GpGraphics* cacheGraphics = nullptr; // drawing into cacheBitmap
    std::int32_t visible = 0;            // bit 0: drawn; exactly 1: also hit-testable
    std::int32_t pixelHitTest = 0;       // 1: a hit needs a non-zero cache pixel
    std::int32_t hitWhenUnfocused = 0;   // 1: hit even when the window lacks the focus
    float brightness = 0;                // -1..1 added to red, green and blue
    std::int32_t alpha = 0;              // 0..255; 0 = not drawn and not hit
    ArgbColor colorKey = 0;              // made transparent; 0 = none
    std::int32_t scaleX = 0, scaleY = 0;            // thousandths; -1 = not set
    std::int32_t fixedWidth = 0, fixedHeight = 0;   // pixels; -1 = not set
    std::int32_t zOrder = 0;         // drawing order key, higher on top; starts as `id`
    std::int32_t moveDirection = 0;  // degrees -360..360, 0 = up, 90 = right
    std::int32_t flip = 0;           // 0 none, 1 left-right, 2 top-bottom, 3 turned 180
    std::int32_t rotation = 0;       // degrees about the centre
    std::int32_t tag = 0;            // the application's own value
    std::string name;                // given at creation, GBK
    // GIF playback.
    std::int32_t gifLoopsLeft = 0;    // 0 = endless
    std::int32_t gifFrameCount = 0;   // frames along the time dimension; 0 = not animated
    std::int32_t gifRunning = 0;      // 1 while the GIF plays
    std::int32_t gifFrame = 0;        // frame to draw, from 0
    std::vector<std::int32_t> gifDelays;  // per frame, hundredths of a second
    std::int32_t gifRewind = 0;       // 1: show the first frame when the loops run out
    std::int32_t gifDeleteAtEnd = 0;
    // Fade.
    std::int32_t fadeDeleteAtEnd = 0;
    std::int32_t fadeFrom = 0, fadeTo = 0;
    std::int32_t fadeInterval = 0;        // ms between steps; 0 = not running
    std::int32_t fadeStep = 0;
    std::int32_t fadeIntervalChange = 0;  // stored negated
    std::int32_t gifFrameExtraDelay = 0;  // ms before each frame's own delay
    std::int32_t gifLoopPause = 0;        // ms at the end of each loop
    // Spin.
    std::int32_t spinStep = 0;            // degrees per tick
    std::int32_t spinInterval = 0;        // ms per tick; 0 = not running
    std::int32_t spinTotal = 0;           // degrees; 0 = endless
    std::int32_t spinDuration = 0;        // ms; 0 = endless
    std::int32_t spinIntervalChange = 0;  // stored negated
    // Move.
    std::int32_t moveSpeed = 0;           // pixels per tick
    std::int32_t moveInterval = 0;        // ms per tick; 0 = not running
    std::int32_t moveIntervalChange = 0;  // stored negated
    std::int32_t moveMaxDistance = 0;     // 0 = none
    std::int32_t moveMaxTime = 0;         // ms; 0 = none
    std::int32_t moveReserved = 0;        // stored, never read
    std::int32_t moveBound = 0;           // how leaving the window ends a pass
    std::int32_t moveDeleteAtEnd = 0;
    // None ({0} or any other length): along moveDirection; {0, x, y}: straight line;
    // {1, cx, cy, ex, ey}: quadratic curve.
    std::vector<std::int32_t> movePath;
    std::int32_t moveRepeat = 0;
};

// The engine's `needsRedraw` flag: the frame must be composed and presented again.
// Frames are drawn on demand: marking the frame dirty (from any thread) posts one
// frameRequestMessage to the window unless one is already on its way; every change
// made before the user-interface thread takes it rides along. Nothing ticks while
// nothing changes.
class FrameRequest {
public:
    // 1 marks the frame dirty and asks for it; 0 marks it clean.
    FrameRequest& operator=(std::int32_t value) {
        if (value != 0) {
            dirty.store(1);
            Post();
        } else {
            dirty.store(0);
        }
        return *this;
    }
    operator std::int32_t() const { return dirty.load(); }
    std::int32_t load() const { return dirty.load(); }
    // Where requests go; nullptr (not attached) posts nothing. User-interface thread.
    void SetTarget(win::HWND window) {
        target.store(window);
        posted.store(false);
    }
    // The posted request has arrived: the next change asks again. Called before the
    // flag is read and cleared, so that a change made while the frame is composed
    // asks for the next frame.
    void Taken() { posted.store(false); }
    // Asks again for a frame that is still pending (the window was shown again).
    void Renew() {
        if (dirty.load() != 0) Post();
    }

private:
    void Post() {
        if (posted.exchange(true)) return;
        const win::HWND to = target.load();
        if (!to || !win::PostMessage(to, frameRequestMessage, 0, 0)) posted.store(false);
    }
    std::atomic<std::int32_t> dirty{0};
    std::atomic<bool> posted{false};  // a request is on its way
    std::atomic<win::HWND> target{nullptr};
};

// A rectangle of the frame in window pixels; empty when either side is below 1.
struct FrameBox {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width < 1 || height < 1; }
    bool operator==(const FrameBox&) const = default;
    FrameBox Union(const FrameBox& other) const {
        if (other.Empty()) return *this;
        if (Empty()) return other;
        const std::int32_t left = std::min(x, other.x), top = std::min(y, other.y);
        const std::int32_t right = std::max(x + width, other.x + other.width);
        const std::int32_t bottom = std::max(y + height, other.y + other.height);
        return {left, top, right - left, bottom - top};
    }
    FrameBox Intersect(const FrameBox& other) const {
        const std::int32_t left = std::max(x, other.x), top = std::max(y, other.y);
        const std::int32_t right = std::min(x + width, other.x + other.width);
        const std::int32_t bottom = std::min(y + height, other.y + other.height);
        if (right <= left || bottom <= top) return {};
        return {left, top, right - left, bottom - top};
    }
};

// Sets the drawn size from the natural size: scaled when a scale is set, the fixed
// size when one is set.
void ApplyDrawnSize(SkinElement& element);

// The element's drawn box, by one rule for composition and for the operations that
// turn or size an element, so that it reads the same before a frame as after it: the
// unturned size (ApplyDrawnSize), then, while `rotation` is not 0, the bounding box of
// the turned picture (rounded), placed so that it keeps the unturned box's centre.
// Returns the unturned size.
struct UnturnedSize {
    std::int32_t width = 0, height = 0;
};
UnturnedSize ApplyDrawnBox(SkinElement& element);

// Where a move is in its path, kept across its ticks.
struct MoveProgress {
    enum class Mode { direction, line, curve };
    // The start point each pass returns to.
    std::int32_t x0 = 0, y0 = 0;
    bool endless = false;
    // Travelled and spent in the current pass.
    double distance = 0;
    std::int32_t elapsed = 0;
    // Ticks into the current curve pass; the curve parameter is a tenth of it, counted
    // rather than summed so that the tenth tick lands exactly on the end point.
    std::int32_t curveTick = 0;
    // The kind of path, and the heading of a straight one.
    std::vector<std::int32_t> path;
    Mode mode = Mode::direction;
    double theta = 0;
};

// One running animation of one element on the engine's clock: when it is next due and
// where its step resumes. User-interface thread only.
struct AnimationRun {
    ElementId id = 0;
    std::int32_t kind = 0;
    std::int64_t due = 0;       // clock milliseconds
    std::int32_t phase = 0;     // which part of its step comes next (animation_clock.cpp)
    std::int32_t extra = 0;     // the acceleration's change of the interval so far
    std::int32_t interval = 0;  // the interval the wait in progress was taken from
    // Fade: the fixed ends, and the level reached. Fade and spin: the step.
    std::int32_t from = 0, to = 0, step = 0, level = 0;
    // Spin: the angle now, where it started, its total and how far it turned towards
    // it, and the time spent of its duration.
    std::int32_t angle = 0, start = 0, total = 0, turned = 0, spent = 0;
    // Move: where it is in its path, and whether the step in progress ended a pass.
    MoveProgress move;
    bool passEnded = false;
};

class SkinEngine {
public:
    // Creation: every field empty, the sub-records made, the eight entry points bound
    // to this engine. No window is touched and nothing starts.
    SkinEngine();
    // Runs Destroy when it has not run yet.
    ~SkinEngine();
    SkinEngine(const SkinEngine&) = delete;
    SkinEngine& operator=(const SkinEngine&) = delete;

    // ---- Operations, in the order of the class's operation table ----

    // Lifecycle.
    void Destroy();
    // A copy with every record duplicated; picture, surface and stream handles shared.
    std::unique_ptr<SkinEngine> Clone() const;
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam);
    void OnFrameTimer();
    // One tick of the animation clock: every animation that is due takes its step, then
    // the clock is set for the next one, or stopped when nothing animates any more.
    void OnAnimationClock();
    // 1 when the animation of `kind` on `id` is not running (or the element is gone).
    std::int32_t IsAnimationStopped(ElementId id, std::int32_t position, std::int32_t kind);
    // One tick of the running transition; user-interface thread.
    void OnTransitionTimer();

    // Window attachment and placement.
    void AttachWindow(win::HWND hwnd, OptionalInt left = {}, OptionalInt top = {},
                      OptionalInt width = {}, OptionalInt height = {},
                      std::optional<ArgbColor> backgroundColor = {},
                      OptionalInt windowAlpha = {});
    void SetWindowBounds(OptionalInt x = {}, OptionalInt y = {}, OptionalInt width = {},
                         OptionalInt height = {});
    void SetWindowLeft(std::int32_t x);
    void SetWindowTop(std::int32_t y);
    void SetWindowWidth(std::int32_t width);
    void SetWindowHeight(std::int32_t height);
    std::int32_t GetWindowLeft();
    std::int32_t GetWindowTop();
    std::int32_t GetWindowWidth();
    std::int32_t GetWindowHeight();
    win::HWND GetWindowHandle();
    void ApplyWindowBounds(OptionalInt x = {}, OptionalInt y = {}, OptionalInt width = {},
                           OptionalInt height = {});
    std::int32_t TrackResizeBorder(win::HWND hwnd, win::UINT message);

    // Input.
    static std::int32_t PointInRect(std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height, std::int32_t px, std::int32_t py);
    ElementId HitTest();
    std::int32_t GetCursorX();
    std::int32_t GetCursorY();

    // Handler setters: each stores the handler (an empty one removes it), nothing else.
    void SetOnWindowMoved(EventHandler handler);
    void SetOnWindowResized(EventHandler handler);
    void SetOnLeftDown(EventHandler handler);
    void SetOnLeftUp(EventHandler handler);
    void SetOnLeftDoubleClick(EventHandler handler);
    void SetOnRightDown(EventHandler handler);
    void SetOnRightUp(EventHandler handler);
    void SetOnMouseMove(EventHandler handler);
    void SetOnFocus(EventHandler handler);
    void SetOnBlur(EventHandler handler);
    void SetOnKeyDown(EventHandler handler);
    void SetOnKeyUp(EventHandler handler);
    void SetOnChar(EventHandler handler);
    void SetOnWheel(EventHandler handler);
    void SetOnElementLeftDown(EventHandler handler);
    void SetOnElementRightDown(EventHandler handler);
    void SetOnElementLeftUp(EventHandler handler);
    void SetOnElementRightUp(EventHandler handler);
    void SetOnElementDoubleClick(EventHandler handler);
    void SetOnElementEnter(EventHandler handler);
    void SetOnElementLeave(EventHandler handler);
    void SetOnElementMouseMove(EventHandler handler);
    void SetOnElementMoved(EventHandler handler);
    void SetOnElementDeleted(EventHandler handler);
    void SetOnSpareEvent1(EventHandler handler);
    void SetOnSpareEvent2(EventHandler handler);
    void SetOnSpareEvent3(EventHandler handler);
    void SetOnMoveEnded(EventHandler handler);
    void SetOnSpinEnded(EventHandler handler);
    void SetOnFadeEnded(EventHandler handler);
    void SetOnGifEnded(EventHandler handler);
    void SetOnGifFrame(EventHandler handler);
    void SetOnSpareEvent4(EventHandler handler);

    // Frames.
    void PresentFrame();
    void ComposeFrame();
    std::int32_t ReadImageProperty(gfx::GpImage* image, std::int32_t propertyId,
                                   ImagePropertyRecord& record);

    // Element list (lock held for the position-based ones).
    std::int32_t IndexOfElement(ElementId id) const;
    void RefreshElementIndex(ElementId id, std::int32_t& position) const;
    void SortElementsByZOrder();
    ElementId CreateElement(std::int32_t x, std::int32_t y, std::int32_t visible = 0,
                            const std::string& name = {});
    void DeleteElements(ElementId id1, OptionalInt id2 = {}, OptionalInt id3 = {},
                        OptionalInt id4 = {}, OptionalInt id5 = {}, OptionalInt id6 = {},
                        OptionalInt id7 = {}, OptionalInt id8 = {});
    // Called without the lock (see the rules above).
    void StopElementAnimations(std::int32_t position);
    std::int32_t DeleteElement(ElementId id);
    void LayoutElementText(std::int32_t position);
    void RenderElementText(std::int32_t position);
    void UpdateRotatedBounds(std::int32_t position);
    void DeleteAllElements();
    void SetElementVisible(ElementId id, std::int32_t visible);
    void TurnElement(ElementId id, std::int32_t degrees);
    void MoveElementForward(ElementId id, std::int32_t distance);
    void SetElementPosition(ElementId id, OptionalInt x = {}, OptionalInt y = {});
    std::int32_t GetElementX(ElementId id);
    std::int32_t GetElementY(ElementId id);
    std::int32_t GetElementWidth(ElementId id);
    std::int32_t GetElementHeight(ElementId id);
    void SetElementScale(ElementId id, std::int32_t scaleX, OptionalInt scaleY = {});
    void SetElementSize(ElementId id, OptionalInt width = {}, OptionalInt height = {});

    // Text (ANSI text is GBK; wide text is UTF-16 bytes).
    void SetElementText(ElementId id, const std::string& text,
                        std::optional<FontSpec> font = {}, std::optional<ArgbColor> color = {});
    void SetElementTextWide(ElementId id, const std::string& bytes,
                            std::optional<FontSpec> font = {},
                            std::optional<ArgbColor> color = {});
    void SetElementTextOnly(ElementId id, std::optional<std::string> text = {});
    void SetElementTextWideOnly(ElementId id, std::optional<std::string> bytes = {});
    void SetElementFont(ElementId id, const FontSpec& font);
    void SetElementTextColor(ElementId id, ArgbColor color);
    std::int32_t SetElementTextBox(ElementId id, std::int32_t boxWidth, std::int32_t boxHeight);
    void SetElementTextAlign(ElementId id, std::int32_t align);
    std::int32_t GetElementTextAlign(ElementId id);
    void SetElementTextHint(ElementId id, std::int32_t hint);
    std::int32_t GetElementTextHint(ElementId id);
    void SetAllTextHints(std::int32_t hint);
    void SetDefaultTextHint(std::int32_t hint);
    std::int32_t GetDefaultTextHint();
    std::string GetElementText(ElementId id);
    std::string GetElementTextWide(ElementId id);
    FontSpec GetElementFont(ElementId id);
    std::int32_t GetElementFittedChars(ElementId id);
    std::int32_t GetElementFittedLines(ElementId id);
    ArgbColor GetElementTextColor(ElementId id);

    // Pictures and their rendering.
    void SetElementPixelHitTest(ElementId id, std::int32_t value);
    std::int32_t GetElementPixelHitTest(ElementId id);
    std::int32_t SetElementImage(ElementId id, const std::string& bytes,
                                 std::int32_t pixelated = 0, ArgbColor colorKey = 0);
    void SetElementColorKey(ElementId id, ArgbColor color);
    ArgbColor GetElementColorKey(ElementId id);
    void SetElementPixelated(ElementId id, std::int32_t value);
    void SetElementSliced(ElementId id, std::int32_t value);
    void SetElementSlices(ElementId id, std::int32_t offsetY, std::int32_t offsetX,
                          std::int32_t cornerWidth, std::int32_t cornerHeight);
    std::int32_t GetElementSliced(ElementId id);
    std::int32_t GetElementPixelated(ElementId id);
    std::string GetElementImageBytes(ElementId id);
    void SetElementBrightness(ElementId id, float brightness);
    float GetElementBrightness(ElementId id);
    void SetElementClipRect(ElementId id, float x, float y, float width, float height);
    void SetElementClickThrough(ElementId id, std::int32_t value);
    std::int32_t GetElementClickThrough(ElementId id);
    void SetElementHitWhenUnfocused(ElementId id, std::int32_t value);
    std::int32_t GetElementHitWhenUnfocused(ElementId id);
    void SetDefaultHitWhenUnfocused(std::int32_t value);
    std::int32_t GetDefaultHitWhenUnfocused();
    void SetElementZOrder(ElementId id, std::int32_t zOrder);
    std::int32_t GetElementZOrder(ElementId id);
    void SetElementHeading(ElementId id, std::int32_t degrees);
    std::int32_t GetElementHeading(ElementId id);
    void EmptyOperation1();               // does nothing
    std::string EmptyOperation2();        // an empty byte buffer
    void SetElementTag(ElementId id, std::int32_t value);
    std::int32_t GetElementTag(ElementId id);
    std::int32_t GetElementCount();
    ElementId GetElementIdAt(std::int32_t position);
    std::int32_t ElementExists(ElementId id);
    void SetElementAlpha(ElementId id, std::int32_t alpha);
    std::int32_t GetElementAlpha(ElementId id);

    // Animations.
    void SetMoveAcceleration(ElementId id, std::int32_t milliseconds);
    void SetSpinAcceleration(ElementId id, std::int32_t milliseconds);
    void SetFadeAcceleration(ElementId id, std::int32_t milliseconds);
    std::int32_t GetMoveAcceleration(ElementId id);
    std::int32_t GetSpinAcceleration(ElementId id);
    std::int32_t GetFadeAcceleration(ElementId id);
    void FadeElement(ElementId id, OptionalInt from = {}, OptionalInt to = {},
                     OptionalInt interval = {}, OptionalInt step = {},
                     std::int32_t deleteAtEnd = 0);
    void MoveElement(ElementId id, std::int32_t speed, std::int32_t interval,
                     std::int32_t maxDistance = 0, std::int32_t maxTime = 0,
                     std::int32_t reserved = 0, std::int32_t bound = 0,
                     std::int32_t deleteAtEnd = 0,
                     std::optional<std::vector<std::int32_t>> path = {},
                     OptionalInt repeat = {});
    void SpinElement(ElementId id, std::int32_t step, std::int32_t interval,
                     std::int32_t total = 0, std::int32_t duration = 0);
    void StopFade(ElementId id);
    void StopMove(ElementId id);
    void StopSpin(ElementId id);
    std::int32_t PlayGif(ElementId id, std::int32_t loops, std::int32_t deleteAtEnd = 0,
                         OptionalInt frameExtraDelay = {}, OptionalInt loopPause = {},
                         std::int32_t rewind = 0);
    std::int32_t ReadGifFrames(std::int32_t position);
    std::int32_t GetGifFrame(ElementId id);
    std::int32_t GetGifFrameCount(ElementId id);
    std::int32_t IsGifPlaying(ElementId id);
    void SetGifFrame(ElementId id, std::int32_t frame);
    std::int32_t EmptyOperation3();  // 0
    std::int32_t EmptyOperation4();  // 0
    void EmptyOperation5();          // does nothing
    void EmptyOperation6();          // does nothing

    // More element properties.
    ElementId CloneElement(ElementId sourceId, OptionalInt x = {}, OptionalInt y = {},
                           OptionalInt visible = {}, std::optional<std::string> name = {});
    ElementId FindElementByName(const std::string& name);
    void SetElementFlip(ElementId id, std::int32_t flip);
    std::int32_t GetElementFlip(ElementId id);
    void SetElementRotation(ElementId id, std::int32_t degrees);
    std::int32_t GetElementRotation(ElementId id);
    std::int32_t GetElementVisible(ElementId id);
    void SetElementName(ElementId id, const std::string& name);
    std::string GetElementName(ElementId id);

    // Window options.
    void SetBackgroundColor(std::optional<ArgbColor> color = {});
    void SetWindowMouseTransparent(std::int32_t on);
    std::int32_t IsWindowMouseTransparent();
    void SetWindowNoActivate(std::int32_t on);
    std::int32_t IsWindowNoActivate();
    void SetResizeBorder(std::int32_t pixels);
    std::int32_t GetResizeBorder();
    void SetTopmost(std::int32_t on);
    void SetBlurBehind(std::int32_t on);
    void EnableResizeFrame();
    void SetShowInTaskbar(std::int32_t on);
    std::int32_t GetShowInTaskbar();
    void SetMaximizeFullScreen(std::int32_t on);
    std::int32_t GetMaximizeFullScreen();
    void SetMaximizeMargins(std::optional<float> left = {}, std::optional<float> top = {},
                            std::optional<float> right = {}, std::optional<float> bottom = {});
    // kind 0..14; handle is a platform cursor handle; fileBytes an ICO/CUR file;
    // filePath a cursor file. The first one given wins.
    void SetWindowCursor(OptionalInt kind = {}, std::optional<std::intptr_t> handle = {},
                         std::optional<std::string> fileBytes = {},
                         std::optional<std::string> filePath = {});
    std::intptr_t GetWindowCursor();
    void SetResizable(std::int32_t value);
    std::int32_t GetResizable();
    ArgbColor GetBackgroundColor();
    void SetWindowAlpha(std::int32_t alpha);
    std::int32_t GetWindowAlpha();
    void SetWindowShown(std::int32_t on);
    std::int32_t IsWindowShown();
    void ShowWindowCommand(std::int32_t command);
    std::int32_t GetWindowShowState();

    // Background picture.
    void SetBackgroundImage(const std::string& bytes, OptionalInt alpha = {},
                            std::int32_t sliced = 0);
    void SetBackgroundSlices(std::int32_t offsetY, std::int32_t offsetX,
                             OptionalInt cornerWidth = {}, OptionalInt cornerHeight = {});
    std::string GetBackgroundImageBytes();
    void SetBackgroundAlpha(std::int32_t alpha);
    std::int32_t GetBackgroundAlpha();
    void SetMouseCapture(std::int32_t on);

    // Window transitions.
    void StartTransition();
    void EndTransition();
    void FadeInWindow(EventHandler doneHandler, OptionalInt step = {}, OptionalInt interval = {});
    void FadeOutWindow(EventHandler doneHandler, OptionalInt step = {},
                       OptionalInt interval = {});
    void FlipWindow(EventHandler doneHandler, EventHandler midpointHandler, std::int32_t kind,
                    OptionalInt step = {}, OptionalInt interval = {});
    void StepFadeTransition();
    void StepFlipTransition();
    void DetachWindow();

    // ---- State the application reads ----
    // User-interface thread only, like the private fields under that heading below. The
    // player reads whether a transition runs and which element the cursor is over.

    TransitionState transition;
    std::uint32_t transitionTimerId = 0;  // precise timer of the running transition; 0 = none
    ElementId hoverId = 0;    // the element under the cursor; 0 = none
    ElementId pressedId = 0;  // the element a button went down on; 0 after release

    // Fonts and the measuring surface that text operations reuse (text.cpp).
    struct TextCache;

    // One element as the last composition blended it: from which bitmap, where on the
    // frame (after its clip; empty when nothing showed) and how strongly.
    struct ElementBlend {
        ElementId id = 0;
        gfx::HBITMAP bitmap = nullptr;
        FrameBox box;
        std::int32_t sourceX = 0, sourceY = 0;
        std::int32_t alpha = 0;
        bool rebuilt = false;  // its cache was rebuilt for this composition
        bool SameAs(const ElementBlend& other) const {
            return bitmap == other.bitmap && box == other.box && sourceX == other.sourceX &&
                   sourceY == other.sourceY && alpha == other.alpha;
        }
    };
    // Where and how the last frame was presented.
    struct PresentedState {
        std::int32_t left = 0, top = 0, width = 0, height = 0, alpha = -1;
        bool operator==(const PresentedState&) const = default;
    };
    // What besides the elements a composition depends on.
    struct FrameState {
        std::int32_t width = 0, height = 0;
        ArgbColor backgroundColor = 0;
        gfx::GpImage* backgroundImage = nullptr;
        std::int32_t backgroundAlpha = 0;
        gfx::HBITMAP surfaceBitmap = nullptr;
        bool operator==(const FrameState&) const = default;
    };

private:
    // What only the engine uses. Tests reach it through SkinEngineProbe
    // (tests/support/skin_engine_probe.h), nothing else does.
    friend class SkinEngineProbe;

    // The shared start of FadeInWindow and FadeOutWindow.
    void StartFadeTransition(std::int32_t mode, EventHandler doneHandler, OptionalInt step,
                             OptionalInt interval);

    // ---- Routines behind the operations ----

    // Drawing surfaces (attach_present.cpp).
    static DrawSurface CreateDrawSurface(std::int32_t width, std::int32_t height);
    static void ResizeDrawSurface(DrawSurface& surface, std::int32_t width, std::int32_t height);
    static void ReleaseDrawSurface(DrawSurface& surface);
    static void ComputeWorkArea();
    // BlendOp AC_SRC_OVER, flags 0, the given constant alpha, AC_SRC_ALPHA.
    static gfx::BLENDFUNCTION MakeBlend(std::int32_t alpha);

    // Composition (compose.cpp). ComposeChanges redraws only what changed since the
    // last composition (the old and new places of each changed element, from the
    // background up) and returns that area, empty when nothing changed; the whole frame
    // after RedrawWholeFrame, a resize, a background change or a new drawing order.
    FrameBox ComposeChanges();
    // needsRedraw for a change that concerns the whole frame (background, window alpha).
    void RedrawWholeFrame() {
        wholeFrameDamaged = true;
        needsRedraw = 1;
    }
    // The cache routines with the lock held.
    void ReleaseElementCache(std::int32_t position);
    void CreateElementCache(std::int32_t position);
    static void DrawNineSlice(gfx::GpImage* image, gfx::GpGraphics* graphics, float width,
                              float height, const SliceMargins& slices,
                              const gfx::GpImageAttributes* attributes);
    // ANSI (GBK) text as UTF-16 bytes with the terminating zero character.
    static std::string ToWideText(const std::string& text);

    // Events (window_proc.cpp). FireEvent calls the handler held in `handler` (a
    // handler field of this engine) after taking a copy under the lock; it must be
    // called without the lock.
    void FireEvent(EventHandler SkinEngine::*handler, std::int32_t a1 = 0, std::int32_t a2 = 0,
                   std::int32_t a3 = 0);
    // The steps of WindowProc, each without the lock (FireEvent and HitTest take it).
    // UpdateHover: the element under the cursor, with leave and enter fired when it
    // changed; returns it. FireButtonEvents: the press and release events of a mouse
    // button message. The Handle routines answer one message each; HandleSetCursor may
    // rewrite `lParam` for the replaced procedure and returns true when the message
    // ends there, as HandleSysCommand does. FireSkinEvent: the handler of an event
    // posted by an animation step or a transition.
    ElementId UpdateHover(win::HWND hwnd, win::UINT message);
    void FireButtonEvents(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void HandleMouseMove(win::HWND hwnd, win::WPARAM wParam, win::LPARAM lParam);
    void HandleMouseLeave(win::HWND hwnd);
    void HandleMove(win::HWND hwnd);
    bool HandleSetCursor(win::LPARAM& lParam);
    bool HandleSysCommand(win::HWND hwnd, win::WPARAM wParam);
    void HandleGetMinMaxInfo(win::LPARAM lParam);
    void HandleSize(win::HWND hwnd, win::WPARAM wParam, ElementId hit);
    void FireSkinEvent(win::WPARAM code, win::LPARAM lParam);

    // Window options (window_ops.cpp).
    // The one writer of `windowWidth` and `windowHeight`: both at once, under
    // elementsLock. User-interface thread, lock not held.
    void StoreWindowSize(std::int32_t width, std::int32_t height);
    std::int32_t ApplyBlur(win::HWND hwnd, std::int32_t on);
    static std::int32_t WindowsVersionCode();

    // The animation clock (animation_clock.cpp). PostEvent posts skinEventMessage with
    // `code` and `id` when the handler of that code is set; safe from any thread.
    void PostEvent(win::WPARAM code, ElementId id);
    // IsAnimationStopped with the lock held.
    std::int32_t IsAnimationStoppedLocked(ElementId id, std::int32_t position, std::int32_t kind);
    // The step of one kind, lock held, at clock time `now`: what is due of `run` is
    // done and `run.due` set for its next part; false when the animation is over.
    bool StepGif(AnimationRun& run, std::int64_t now);
    bool StepFade(AnimationRun& run, std::int64_t now);
    bool StepSpin(AnimationRun& run, std::int64_t now);
    bool StepMove(AnimationRun& run, std::int64_t now);
    bool StepRun(AnimationRun& run, std::int64_t now);
    // Sets the clock's one timer for the earliest due animation, or stops it.
    void ScheduleAnimationClock();

    // Element records (skin_engine.cpp), lock held: the record at a position counted
    // from 1, or nullptr outside the list.
    SkinElement* ElementAt(std::int32_t position) const;
    // Finding a record by id (element_access.h). FindElement: the element `id` with the
    // lock held by the caller, nullptr for a missing id; `position`, when given,
    // receives its position (-1 for a missing id). ReadElement: `read` applied to the
    // element `id` under the lock, `missing` for a missing id.
    SkinElement* FindElement(ElementId id, std::int32_t* position = nullptr) const;
    template <typename T, typename Read>
    T ReadElement(ElementId id, T missing, Read read) const;

    // Starting and stopping one animation (animation_control.cpp), called without the
    // lock. StopAnimation stops the animation of `kind` on the element at `position`
    // and takes it off the clock; true when it was running. StartAnimation puts the
    // animation of `kind` for the element at `position`, whose fields are already set,
    // on the clock and takes its first step now.
    bool StopAnimation(std::int32_t position, std::int32_t kind);
    void StartAnimation(std::int32_t position, std::int32_t kind);
    // The position of `id`, or -1; takes the lock for the look-up.
    std::int32_t PositionOf(ElementId id) const;

    // Events of the animations (animation_clock.cpp), lock held: the handler
    // that skinEventMessage with `code` calls; PostEvent; and the end of an animation
    // with its delete-at-end flag (the deleted event, then the deletion handed to the
    // user-interface thread).
    const EventHandler* HandlerOfCode(win::WPARAM code) const;
    void PostEventLocked(win::WPARAM code, ElementId id) const;
    void DeleteAtEndLocked(ElementId id) const;

    // ---- Fields, grouped by who may touch them ----
    //
    // Four owners, each a heading below; a field follows its heading's rule.

    // -- Set while nothing animates --
    // Written at creation, by AttachWindow before any element exists and by DetachWindow
    // and Destroy after every element is gone; in between, read by any thread without
    // a lock.

    // The attached top-level window; 0 while not attached. Animation events go to it.
    win::HWND window = nullptr;
    // Entry points bound to this engine, made at creation. A test may put its own in
    // place before it starts what calls them: the animation clock's time and its timer
    // (entryClockNow: milliseconds, never going back; entryClockWake: tick once in that
    // many milliseconds, in place of any tick asked for before, or never for -1).
    win::WNDPROC entryWindowProc;
    win::TIMERPROC entryFrameTimer;
    std::function<std::int64_t()> entryClockNow;
    std::function<void(std::int32_t)> entryClockWake;
    win::LPTIMECALLBACK entryTransitionTimer;

    // -- Guarded by elementsLock --

    // Guards `elements`, every element record, the handler fields and the writes of
    // `windowWidth`/`windowHeight` (rules at the top of this file).
    // Lock order: elementsLock first. While holding it an engine thread may take, one at
    // a time and each released before the next, the platform's window registry (IsWindow,
    // and PostMessage's check of the window) and then its message hand-over (PostMessage
    // queueing the message, with Qt's own queue lock inside it); the two platform locks
    // are never held together and nothing of the engine is taken while either is held.
    mutable std::mutex elementsLock;
    // The element records in drawing and hit-testing order; positions count from 1.
    std::vector<std::unique_ptr<SkinElement>> elements;
    // Window and frame size, kept on WM_SIZE. Written only by the user-interface thread
    // and only with elementsLock held (StoreWindowSize, both together); the
    // user-interface thread reads them without the lock.
    std::int32_t windowWidth = 0, windowHeight = 0;
    // The application's event handlers; read by FireEvent, and by animation steps
    // deciding whether to post, with the lock held.
    EventHandler onTransitionDone;      // a window transition ended
    EventHandler onTransitionMidpoint;  // the middle of a flip
    EventHandler onLeftDown;
    EventHandler onLeftUp;
    EventHandler onLeftDoubleClick;
    EventHandler onRightDown;
    EventHandler onRightUp;
    EventHandler onMouseMove;
    EventHandler onFocus;
    EventHandler onBlur;
    EventHandler onKeyDown;
    EventHandler onKeyUp;
    EventHandler onChar;
    EventHandler onWheel;
    EventHandler onElementLeftDown;
    EventHandler onElementRightDown;
    EventHandler onElementLeftUp;
    EventHandler onElementRightUp;
    EventHandler onElementDoubleClick;
    EventHandler onElementEnter;
    EventHandler onElementLeave;
    EventHandler onElementMouseMove;
    EventHandler onElementMoved;
    EventHandler onElementDeleted;
    EventHandler onSpareEvent1;
    EventHandler onSpareEvent2;
    EventHandler onSpareEvent3;
    EventHandler onMoveEnded;
    EventHandler onSpinEnded;
    EventHandler onGifEnded;
    EventHandler onFadeEnded;
    EventHandler onSpareEvent4;
    EventHandler onGifFrame;
    EventHandler onWindowResized;
    EventHandler onWindowMoved;

    // -- Atomics: any thread, no lock --

    // The next frame must be composed and presented. Set from any thread; asks for
    // the frame itself (FrameRequest).
    FrameRequest needsRedraw;
    // (`wholeFrameDamaged`, with the composition state below, is one too.)

    // -- User-interface thread only --
    // Window procedure, frame requests, transition ticks (a precise timer that ticks on
    // that thread) and every operation the application calls.

    std::int32_t windowLeft = 0, windowTop = 0;  // screen position, kept on WM_MOVE
    std::int32_t transitionInterval = 0;  // ms for the next transition timer
    gfx::GpImageAttributes* imageAttributes = nullptr;  // shared while rendering a picture
    DrawSurface surface;  // the frame, window-sized, presented with UpdateLayeredWindow
    ArgbColor backgroundColor = 0;     // filled under everything; 0 = no fill
    std::int32_t backgroundAlpha = 0;  // constant alpha of the background picture
    std::shared_ptr<MemoryStream> backgroundStream;  // encoded background picture; null = empty
    DrawSurface backgroundSurface;   // the background picture at window size
    DrawSurface transitionSurface;   // snapshot used by a running transition
    gfx::GpImage* backgroundImage = nullptr;  // decoded background picture; null = none
    std::int32_t windowAlpha = 0;             // constant alpha of the whole window
    SliceMargins backgroundSlices;
    std::int32_t backgroundSliced = 0;   // 1: nine-sliced with backgroundSlices; 0: stretched
    std::int32_t resizable = 0;          // resizable from its borders
    std::int32_t resizeBorder = 0;       // width of the resize zone, 1..10
    std::int32_t maximizeFullScreen = 0; // 1: maximised covers the screen, 0: the work area
    MaximizeMargins maximizeMargins;
    std::int32_t showInTaskbar = 0;
    std::int32_t overResizeBorder = 0;   // the cursor is in a resize zone
    std::int32_t blurBehind = 0;
    std::int32_t defaultTextHint = 0;          // given to new elements
    std::int32_t defaultHitWhenUnfocused = 0;  // given to new elements
    std::int32_t lastElementId = 0;            // the last id handed out; 0 before the first
    win::WNDPROC previousWindowProc;  // the procedure AttachWindow replaced
    // Non-zero while frames are delivered (attached): the message that asks for one.
    // Frames come on demand (FrameRequest), so there is no periodic timer behind it.
    win::UINT_PTR frameTimerId = 0;
    // The animation clock: the running animations in the order they started, the
    // clock time its timer was set to tick at (-1: not set), the default timer, its
    // period and whether it is the one ticking now, and whether a tick is running.
    std::vector<AnimationRun> animationRuns;
    std::int64_t clockWakeAt = -1;
    win::UINT_PTR clockTimerId = 0;
    std::int32_t clockTimerPeriod = 0;
    bool clockTimerFiring = false;
    bool clockTicking = false;

    // Composition steps, lock held: bring every element's cache and place up to date
    // into `blends`; draw the area from the background up.
    void PrepareElements();
    // The steps of PrepareElements for the element at `position`. PrepareContent
    // renders a pending text and tells whether there is anything to draw (an element
    // with neither picture nor text loses its cache and size). RebuildElementCache
    // draws the picture into a new cache (turned, mirrored) and makes the bitmap that
    // is blended; DrawTurnedCache and DrawCachePicture are its drawing.
    bool PrepareContent(std::int32_t position);
    void RebuildElementCache(std::int32_t position, const UnturnedSize& unturned,
                             const gfx::GpImageAttributes* attributes);
    static void DrawTurnedCache(SkinElement& element, const UnturnedSize& unturned,
                                const gfx::GpImageAttributes* attributes);
    static void DrawCachePicture(SkinElement& element, float width, float height,
                                 const gfx::GpImageAttributes* attributes);
    void DrawArea(const FrameBox& area);
    FrameState CurrentFrameState() const;
    void BindEntryPoints();
    TextCache& Texts();
    // Composition state; user-interface thread (and transition ticks, which run there),
    // except the atomic `wholeFrameDamaged`, which any thread may set.
    std::vector<ElementBlend> blends;  // the elements as last composed, in drawing order
    FrameState composedState;          // what the last composition depended on
    PresentedState presentedState;     // where the last frame went
    // The next composition must redraw everything.
    std::atomic<bool> wholeFrameDamaged{true};
    // Frees the cached fonts and surface; DetachWindow, while the platform still runs.
    void ReleaseTextCache();
    std::shared_ptr<TextCache> textCache;
    bool destroyed = false;
};
