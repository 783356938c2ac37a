// The engine's window procedure: hover and press tracking, events for the
// application's handlers, and the messages the engine answers itself.

#include <algorithm>
#include <cmath>

#include "platform/win/input.h"
#include "platform/win/screen.h"
#include "skin/element_access.h"
#include "skin/skin_engine.h"

namespace {

// Below this magnitude a float clip size or overlap counts as zero.
constexpr float zeroTolerance = 1e-7f;

// True when the message is either the client-area or the non-client-area form of the same mouse
// event.
bool IsMouseX(win::UINT message, win::UINT client, win::UINT nonClient) {
    return message == client || message == nonClient;
}

// Signed cursor coordinates from the low and high words of lParam, so positions left of or above
// the window come out negative; Int truncates a WPARAM to 32 bits.
std::int32_t LowX(win::LPARAM lParam) { return win::GET_X_LPARAM(lParam); }
std::int32_t HighY(win::LPARAM lParam) { return win::GET_Y_LPARAM(lParam); }
std::int32_t Int(win::WPARAM value) { return static_cast<std::int32_t>(value); }

}  // namespace

// Calls one handler field with up to three integers; arguments not passed keep the declaration's
// defaults, and any further slots of EventArguments stay 0 because the array is value-initialized.
void SkinEngine::FireEvent(EventHandler SkinEngine::*handler, std::int32_t a1, std::int32_t a2,
                           std::int32_t a3) {
    // The handler is copied under elementsLock and called after the lock is released, so a handler
    // can itself call the setters below, which take the same lock, and a setter running meanwhile
    // replaces only the field, not the copy being run.
    EventHandler call;
    {
        std::lock_guard guard(elementsLock);
        call = this->*handler;
    }
    // An unset handler means the event is dropped silently.
    if (!call) return;
    EventArguments arguments{};
    arguments[0] = a1;
    arguments[1] = a2;
    arguments[2] = a3;
    call(arguments);
}

// Half-open rectangle test: the left and top edges are inside, the right and bottom edges are not.
// Example: x=10 and width=5 hit px 10 through 14 but not 15.
std::int32_t SkinEngine::PointInRect(std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height, std::int32_t px, std::int32_t py) {
    return x <= px && px < x + width && y <= py && py < y + height ? 1 : 0;
}

// Cursor position relative to the window's top-left corner in screen pixels; it is negative when
// the cursor is left of the window.
std::int32_t SkinEngine::GetCursorX() {
    win::POINT cursor;
    win::RECT rect;
    win::GetCursorPos(&cursor);
    win::GetWindowRect(window, &rect);
    return cursor.x - rect.left;
}

std::int32_t SkinEngine::GetCursorY() {
    win::POINT cursor;
    win::RECT rect;
    win::GetCursorPos(&cursor);
    win::GetWindowRect(window, &rect);
    return cursor.y - rect.top;
}

// Returns the id of the topmost eligible element under the cursor, or 0 for none.
ElementId SkinEngine::HitTest() {
    // While a transition timer runs nothing is hit, so hover and presses during a transition
    // report element 0.
    if (transitionTimerId != 0) return 0;
    const std::int32_t px = GetCursorX();
    const std::int32_t py = GetCursorY();
    if (px < 0 || py < 0 || px > windowWidth || py > windowHeight) return 0;
    // Focus is read before the lock is taken and holds for the whole scan.
    const bool focused = window && win::GetFocus() == window;
    std::lock_guard guard(elementsLock);
    const SkinElement* best = nullptr;
    // bestZOrder starts at 0 and an element passes only with a zOrder not below the current best,
    // so an element with a negative zOrder is never chosen, and among equal zOrders the later one
    // in elements wins.
    std::int32_t bestZOrder = 0;
    for (const auto& record : elements) {
        const SkinElement& element = *record;
        std::int32_t left = element.drawnLeft, top = element.drawnTop;
        std::int32_t width = element.drawnWidth, height = element.drawnHeight;
        // A clip with either side counts here, unlike in composition.
        if (std::fabs(element.clip.width) > zeroTolerance || std::fabs(element.clip.height) > zeroTolerance) {
            // The hit rectangle becomes the intersection of the drawn rectangle and the clip.
            // Example: drawn at 10,10 size 100x50 with clip at 50,0 size 100x40 gives ix 50, iy
            // 10, right 110, bottom 40, so 50,10 size 60x30; an empty or negative overlap skips
            // the element.
            const float ix = std::max(static_cast<float>(left), element.clip.x);
            const float iy = std::max(static_cast<float>(top), element.clip.y);
            const float right = std::min(static_cast<float>(left + width), element.clip.x + element.clip.width);
            const float bottom = std::min(static_cast<float>(top + height), element.clip.y + element.clip.height);
            if (right - ix <= zeroTolerance || bottom - iy <= zeroTolerance) continue;
            // The float-to-int casts truncate toward zero.
            left = static_cast<std::int32_t>(ix);
            top = static_cast<std::int32_t>(iy);
            width = static_cast<std::int32_t>(right - ix);
            height = static_cast<std::int32_t>(bottom - iy);
        }
        if (!PointInRect(left, top, width, height, px, py)) continue;
        // Hidden, fully transparent and mouse-transparent elements never take the hit, and a lower
        // z-order than the current best cannot replace it.
        if (element.zOrder < bestZOrder || element.visible != 1 || element.alpha == 0 ||
            element.mouseTransparent != 0) {
            continue;
        }
        // With hitWhenUnfocused at 0 the element is only hit while this window has keyboard focus.
        if (element.hitWhenUnfocused == 0 && !focused) continue;
        // Pixel testing reads the element's cached bitmap at the cursor's offset from its
        // unclipped drawn corner; no bitmap, a failed read or a pixel value of 0 counts as a miss.
        if (element.pixelHitTest == 1) {
            gfx::ARGB pixel = 0;
            if (!element.cacheBitmap ||
                gfx::GdipBitmapGetPixel(element.cacheBitmap, px - element.drawnLeft,
                                        py - element.drawnTop, &pixel) != gfx::Status::Ok ||
                pixel == 0) {
                continue;
            }
        }
        best = &element;
        bestZOrder = element.zOrder;
    }
    return best ? best->id : 0;
}

// Subclass procedure: every message first updates hover and fires button events, then a few are
// handled here, and most go on to previousWindowProc.
win::LRESULT SkinEngine::WindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                    win::LPARAM lParam) {
    using namespace win;
    // A frame request is the engine's own, standing in for a frame-timer tick: no hit
    // test, no hover, and the window's procedure never sees it.
    if (message == frameRequestMessage) {
        if (entryFrameTimer) entryFrameTimer(hwnd, WM_TIMER, frameTimerId, 0);
        return 0;
    }
    // Hover runs before the button events so a press records the element under the cursor for this
    // very message; hit is kept for WM_SIZE.
    const ElementId hit = UpdateHover(hwnd, message);
    FireButtonEvents(message, wParam, lParam);
    switch (message) {
        case WM_MOUSEMOVE:
            HandleMouseMove(hwnd, wParam, lParam);
            break;
        case WM_MOUSELEAVE:
            HandleMouseLeave(hwnd);
            break;
        case WM_MOVE:
            HandleMove(hwnd);
            break;
        case WM_KEYDOWN:
            // The second argument is lParam's high 16 bits, the keystroke's scan code and flags;
            // the shift is on a signed value, so for WM_KEYUP, where bit 31 is always set, it
            // comes out negative.
            FireEvent(&SkinEngine::onKeyDown, Int(wParam), static_cast<std::int32_t>(lParam) >> 16);
            break;
        case WM_KEYUP:
            FireEvent(&SkinEngine::onKeyUp, Int(wParam), static_cast<std::int32_t>(lParam) >> 16);
            break;
        case WM_MOUSEWHEEL:
            // The wheel delta is the signed high word of wParam; the low word carries the key and
            // button state flags.
            FireEvent(&SkinEngine::onWheel, GET_WHEEL_DELTA_WPARAM(wParam), LOWORD(wParam));
            break;
        case WM_CHAR:
            FireEvent(&SkinEngine::onChar, Int(wParam));
            break;
        case WM_SETFOCUS:
            FireEvent(&SkinEngine::onFocus);
            break;
        case WM_KILLFOCUS:
            FireEvent(&SkinEngine::onBlur);
            break;
        case WM_SETCURSOR:
            // Only over the engine's own resize border is the message answered here and kept from
            // the previous procedure; otherwise lParam may have been rewritten in place before it
            // is forwarded.
            if (HandleSetCursor(lParam)) return 0;
            break;
        case WM_SYSCOMMAND:
            // A sizing command is answered with 1 and not forwarded.
            if (HandleSysCommand(hwnd, wParam)) return 1;
            break;
        case WM_NCPAINT:
            // No frame is painted: the layered window is all content.
            return 1;
        case workAreaChangedMessage:
            ComputeWorkArea();
            break;
        case WM_GETMINMAXINFO:
            HandleGetMinMaxInfo(lParam);
            break;
        case WM_SHOWWINDOW:
            // A frame held back while the window was hidden is asked for again.
            if (wParam != 0) needsRedraw.Renew();
            break;
        case WM_SIZE:
            // hit is the element UpdateHover found for this same message.
            HandleSize(hwnd, wParam, hit);
            break;
        case WM_DESTROY: {
            // Detaching hands the window its own procedure back and forgets it; this
            // message still goes on to that procedure.
            const WNDPROC previous = previousWindowProc;
            DetachWindow();
            return CallWindowProc(previous, hwnd, message, wParam, lParam);
        }
        case skinEventMessage:
            FireSkinEvent(wParam, lParam);
            break;
        case deleteElementMessage:
            // The element id travels in lParam; wParam is not used.
            DeleteElement(static_cast<ElementId>(lParam));
            break;
        default:
            break;
    }
    // Everything else, and what was only watched above, goes on to the procedure the
    // engine replaced.
    return CallWindowProc(previousWindowProc, hwnd, message, wParam, lParam);
}

// Finds the hovered element, lets the resize-border tracking override it, and fires leave and
// enter when it changes; returns the element finally hovered.
ElementId SkinEngine::UpdateHover(win::HWND hwnd, win::UINT message) {
    using namespace win;
    // What is under the cursor, unless a resize border has it.
    ElementId hit = HitTest();
    // Border tracking runs when the engine was made resizable or the window has a sizing frame
    // style; overResizeBorder is read after it.
    if (resizable || (GetWindowLong(hwnd, GWL_STYLE) & WS_THICKFRAME)) {
        TrackResizeBorder(hwnd, message);
    }
    if (overResizeBorder) hit = 0;
    // Hover follows every message.
    if (hit != hoverId) {
        // Leave fires only for a real previous element, but enter fires even when hit is 0; both
        // carry the pressed element as second argument.
        if (hoverId != 0) FireEvent(&SkinEngine::onElementLeave, hoverId, pressedId);
        hoverId = hit;
        FireEvent(&SkinEngine::onElementEnter, hit, pressedId);
    }
    return hit;
}

void SkinEngine::FireButtonEvents(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    using namespace win;
    // Client and non-client buttons alike; a press remembers its element until release.
    if (IsMouseX(message, WM_LBUTTONDOWN, WM_NCLBUTTONDOWN)) {
        FireEvent(&SkinEngine::onLeftDown, LowX(lParam), HighY(lParam), Int(wParam));
        // The pressed element is taken from hoverId, which UpdateHover has already set for this
        // message.
        pressedId = hoverId;
        FireEvent(&SkinEngine::onElementLeftDown, pressedId);
    } else if (IsMouseX(message, WM_RBUTTONDOWN, WM_NCRBUTTONDOWN)) {
        FireEvent(&SkinEngine::onRightDown, LowX(lParam), HighY(lParam), Int(wParam));
        pressedId = hoverId;
        FireEvent(&SkinEngine::onElementRightDown, pressedId);
    } else if (IsMouseX(message, WM_LBUTTONUP, WM_NCLBUTTONUP)) {
        FireEvent(&SkinEngine::onLeftUp, LowX(lParam), HighY(lParam), Int(wParam));
        // Release reports the element under the cursor and the one pressed, and pressedId is
        // cleared only after both events have fired, so handlers still see it.
        FireEvent(&SkinEngine::onElementLeftUp, hoverId, pressedId);
        pressedId = 0;
    } else if (IsMouseX(message, WM_RBUTTONUP, WM_NCRBUTTONUP)) {
        FireEvent(&SkinEngine::onRightUp, LowX(lParam), HighY(lParam), Int(wParam));
        FireEvent(&SkinEngine::onElementRightUp, hoverId, pressedId);
        pressedId = 0;
    } else if (IsMouseX(message, WM_LBUTTONDBLCLK, WM_NCLBUTTONDBLCLK)) {
        // A double click neither sets nor clears pressedId.
        FireEvent(&SkinEngine::onLeftDoubleClick, LowX(lParam), HighY(lParam), Int(wParam));
        FireEvent(&SkinEngine::onElementDoubleClick, hoverId);
    }
}

// Each move renews the hover and leave requests, since the system ends a TrackMouseEvent request
// once its notice has been posted.
void SkinEngine::HandleMouseMove(win::HWND hwnd, win::WPARAM wParam, win::LPARAM lParam) {
    using namespace win;
    // Ask to hear when the cursor rests and when it leaves.
    TRACKMOUSEEVENT request;
    request.cbSize = 16;
    request.hwndTrack = hwnd;
    request.dwHoverTime = 0;
    request.dwFlags = TME_HOVER;
    TrackMouseEvent(&request);
    request.dwFlags = TME_LEAVE;
    TrackMouseEvent(&request);
    FireEvent(&SkinEngine::onMouseMove, LowX(lParam), HighY(lParam), Int(wParam));
    // The element move event carries the pressed element, not the hovered one.
    FireEvent(&SkinEngine::onElementMouseMove, LowX(lParam), HighY(lParam), pressedId);
}

void SkinEngine::HandleMouseLeave(win::HWND hwnd) {
    using namespace win;
    // Only a real leave: outside the window rectangle, or focus elsewhere.
    if (hoverId == 0) return;
    POINT cursor;
    GetCursorPos(&cursor);
    // windowLeft and windowTop are the ones HandleMove keeps; the right and bottom edges count as
    // outside.
    const bool left = cursor.x < windowLeft || cursor.x >= windowLeft + windowWidth ||
                      cursor.y < windowTop || cursor.y >= windowTop + windowHeight ||
                      GetFocus() != hwnd;
    if (left) {
        FireEvent(&SkinEngine::onElementLeave, hoverId, pressedId);
        hoverId = 0;
    }
}

// Stores the outer window's position in screen coordinates; HandleMouseLeave depends on it.
void SkinEngine::HandleMove(win::HWND hwnd) {
    using namespace win;
    // Keep the window's position and tell the application.
    RECT rect;
    GetWindowRect(hwnd, &rect);
    windowLeft = rect.left;
    windowTop = rect.top;
    FireEvent(&SkinEngine::onWindowMoved);
}

// lParam is WindowProc's own parameter taken by reference, so a rewrite here changes what is
// forwarded to the previous procedure.
bool SkinEngine::HandleSetCursor(win::LPARAM& lParam) {
    using namespace win;
    // The normal cursor over sizing borders unless the engine offers sizing.
    const LRESULT code = LOWORD(static_cast<std::uintptr_t>(lParam));
    // For the sizing-edge hit codes HTLEFT through HTBOTTOMRIGHT, while the cursor is not on the
    // engine's border, the low word becomes HTCLIENT and the high word, the mouse message, is
    // kept, so the previous procedure shows the normal cursor.
    if (code >= HTLEFT && code <= HTBOTTOMRIGHT && overResizeBorder == 0) {
        lParam =
            static_cast<LPARAM>((static_cast<std::uintptr_t>(lParam) & ~std::uintptr_t{0xFFFF}) |
                                static_cast<std::uintptr_t>(HTCLIENT));
    }
    // True tells WindowProc to answer 0 itself without forwarding.
    return overResizeBorder != 0;
}

bool SkinEngine::HandleSysCommand(win::HWND hwnd, win::WPARAM wParam) {
    using namespace win;
    // The system's own sizing loop never runs; the engine sizes, or moves.
    if (wParam < SC_SIZE + 1 || wParam > SC_SIZE + 8) return false;
    TrackResizeBorder(hwnd, WM_SYSCOMMAND);
    // Off the border, a synthetic non-client press on the caption makes the system drag the window
    // instead.
    if (overResizeBorder == 0) SendMessage(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return true;
}

// Rewrites the maximized size and position from the screen or the work area, adjusted by
// maximizeMargins.
void SkinEngine::HandleGetMinMaxInfo(win::LPARAM lParam) {
    using namespace win;
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (!info) return;
    const MaximizeMargins& m = maximizeMargins;
    MINMAXINFO answer = *info;
    if (maximizeFullScreen) {
        // Size is the screen size plus the right or bottom margin minus the left or top one, and
        // the position is the left and top margins. Example: a 1920x1080 screen with left and top
        // -8 and right and bottom 8 gives 1936x1096 at -8,-8.
        answer.ptMaxSize.x =
            static_cast<LONG>(static_cast<float>(GetSystemMetrics(SM_CXSCREEN)) + m.right - m.left);
        answer.ptMaxSize.y =
            static_cast<LONG>(static_cast<float>(GetSystemMetrics(SM_CYSCREEN)) + m.bottom - m.top);
        answer.ptMaxPosition.x = static_cast<LONG>(m.left);
        answer.ptMaxPosition.y = static_cast<LONG>(m.top);
    } else {
        // The same rule against the work area kept by ComputeWorkArea, with the position offset by
        // its corner.
        answer.ptMaxSize.x = static_cast<LONG>(workArea.width + m.right - m.left);
        answer.ptMaxSize.y = static_cast<LONG>(workArea.height + m.bottom - m.top);
        answer.ptMaxPosition.x = static_cast<LONG>(workArea.x + m.left);
        answer.ptMaxPosition.y = static_cast<LONG>(workArea.y + m.top);
    }
    // The answer is written back only when both sizes are at least 1; otherwise the system's
    // values stay.
    if (answer.ptMaxSize.x >= 1 && answer.ptMaxSize.y >= 1) *info = answer;
}

void SkinEngine::HandleSize(win::HWND hwnd, win::WPARAM wParam, ElementId hit) {
    using namespace win;
    // Minimizing ends the hover: leave fires for the old element, hoverId is cleared and enter
    // fires with this message's hit, so the next UpdateHover sees a change again whenever hit is
    // not 0.
    if (wParam == SIZE_MINIMIZED) {
        if (hoverId != 0) FireEvent(&SkinEngine::onElementLeave, hoverId, pressedId);
        hoverId = 0;
        FireEvent(&SkinEngine::onElementEnter, hit, pressedId);
    } else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
        // Shown again after minimising: a held-back frame is asked for again.
        needsRedraw.Renew();
        RECT rect;
        GetWindowRect(hwnd, &rect);
        const std::int32_t width = rect.right - rect.left;
        const std::int32_t height = rect.bottom - rect.top;
        // Bounds are stored and applied only when the outer size actually changed.
        if (width != windowWidth || height != windowHeight) {
            StoreWindowSize(width, height);
            ApplyWindowBounds();
        }
    }
}

// Turns an engine event code in wParam into a call of its handler, with lParam as the single
// argument.
void SkinEngine::FireSkinEvent(win::WPARAM code, win::LPARAM lParam) {
    // The end of a transition concerns no element.
    if (code == transitionDoneEvent) {
        FireEvent(&SkinEngine::onTransitionDone);
        return;
    }
    struct CodeHandler {
        win::WPARAM code;
        EventHandler SkinEngine::*handler;
    };
    // Every entry whose code matches fires, and a code with no entry fires nothing.
    static constexpr CodeHandler handlers[] = {
        {gifEndedEvent, &SkinEngine::onGifEnded},
        {gifFrameEvent, &SkinEngine::onGifFrame},
        {fadeEndedEvent, &SkinEngine::onFadeEnded},
        {spinEndedEvent, &SkinEngine::onSpinEnded},
        {moveEndedEvent, &SkinEngine::onMoveEnded},
        {elementDeletedEvent, &SkinEngine::onElementDeleted},
    };
    for (const CodeHandler& entry : handlers) {
        if (entry.code == code) FireEvent(entry.handler, static_cast<std::int32_t>(lParam));
    }
}

// Each setter replaces its handler under elementsLock, the lock FireEvent holds while copying, so
// a handler is never read half-written.
#define SKIN_HANDLER_SETTER(Setter, field)                 \
    void SkinEngine::Setter(EventHandler handler) {        \
        std::lock_guard guard(elementsLock);               \
        field = std::move(handler);                        \
    }

SKIN_HANDLER_SETTER(SetOnWindowMoved, onWindowMoved)
SKIN_HANDLER_SETTER(SetOnWindowResized, onWindowResized)
SKIN_HANDLER_SETTER(SetOnLeftDown, onLeftDown)
SKIN_HANDLER_SETTER(SetOnLeftUp, onLeftUp)
SKIN_HANDLER_SETTER(SetOnLeftDoubleClick, onLeftDoubleClick)
SKIN_HANDLER_SETTER(SetOnRightDown, onRightDown)
SKIN_HANDLER_SETTER(SetOnRightUp, onRightUp)
SKIN_HANDLER_SETTER(SetOnMouseMove, onMouseMove)
SKIN_HANDLER_SETTER(SetOnFocus, onFocus)
SKIN_HANDLER_SETTER(SetOnBlur, onBlur)
SKIN_HANDLER_SETTER(SetOnKeyDown, onKeyDown)
SKIN_HANDLER_SETTER(SetOnKeyUp, onKeyUp)
SKIN_HANDLER_SETTER(SetOnChar, onChar)
SKIN_HANDLER_SETTER(SetOnWheel, onWheel)
SKIN_HANDLER_SETTER(SetOnElementLeftDown, onElementLeftDown)
SKIN_HANDLER_SETTER(SetOnElementRightDown, onElementRightDown)
SKIN_HANDLER_SETTER(SetOnElementLeftUp, onElementLeftUp)
SKIN_HANDLER_SETTER(SetOnElementRightUp, onElementRightUp)
SKIN_HANDLER_SETTER(SetOnElementDoubleClick, onElementDoubleClick)
SKIN_HANDLER_SETTER(SetOnElementEnter, onElementEnter)
SKIN_HANDLER_SETTER(SetOnElementLeave, onElementLeave)
SKIN_HANDLER_SETTER(SetOnElementMouseMove, onElementMouseMove)
SKIN_HANDLER_SETTER(SetOnElementMoved, onElementMoved)
SKIN_HANDLER_SETTER(SetOnElementDeleted, onElementDeleted)
SKIN_HANDLER_SETTER(SetOnSpareEvent1, onSpareEvent1)
SKIN_HANDLER_SETTER(SetOnSpareEvent2, onSpareEvent2)
SKIN_HANDLER_SETTER(SetOnSpareEvent3, onSpareEvent3)
SKIN_HANDLER_SETTER(SetOnMoveEnded, onMoveEnded)
SKIN_HANDLER_SETTER(SetOnSpinEnded, onSpinEnded)
SKIN_HANDLER_SETTER(SetOnFadeEnded, onFadeEnded)
SKIN_HANDLER_SETTER(SetOnGifEnded, onGifEnded)
SKIN_HANDLER_SETTER(SetOnGifFrame, onGifFrame)
SKIN_HANDLER_SETTER(SetOnSpareEvent4, onSpareEvent4)

#undef SKIN_HANDLER_SETTER

// ---- Hit-testing flags ----

void SkinEngine::SetElementPixelHitTest(ElementId id, std::int32_t value) {
    std::lock_guard guard(elementsLock);
    // Any value but 1 stores 0; an id FindElement doesn't find changes nothing.
    if (SkinElement* element = FindElement(id)) element->pixelHitTest = value == 1 ? 1 : 0;
}

std::int32_t SkinEngine::GetElementPixelHitTest(ElementId id) {
    // -1 is handed to ReadElement as the fallback, set apart from the 0 and 1 the setter stores.
    return ReadElement(id, -1, [](const SkinElement& e) { return e.pixelHitTest; });
}

void SkinEngine::SetElementHitWhenUnfocused(ElementId id, std::int32_t value) {
    std::lock_guard guard(elementsLock);
    if (SkinElement* element = FindElement(id)) element->hitWhenUnfocused = value == 1 ? 1 : 0;
}

std::int32_t SkinEngine::GetElementHitWhenUnfocused(ElementId id) {
    return ReadElement(id, -1, [](const SkinElement& e) { return e.hitWhenUnfocused; });
}

void SkinEngine::SetDefaultHitWhenUnfocused(std::int32_t value) {
    // Ignored until a window is attached; any value but 1 stores 0.
    if (window) defaultHitWhenUnfocused = value == 1 ? 1 : 0;
}

std::int32_t SkinEngine::GetDefaultHitWhenUnfocused() {
    // -1 when no window is attached.
    return window ? defaultHitWhenUnfocused : -1;
}
