// Window placement and size, resizing from the borders, blur behind the window, the
// window cursor, the show command, the window's styles, states and options, and
// handing the window back on detach. Window getters return their fixed value while no
// window is attached.

#include <cstring>

#include "platform/win/cursors.h"
#include "platform/win/desktop_composition.h"
#include "platform/win/input.h"
#include "platform/win/precise_timer.h"
#include "platform/win/window_placement.h"
#include "skin/memory_stream.h"
#include "skin/skin_engine.h"

namespace {

// The sizing command of each border (SC_SIZE combined with the edge), by resize edge.
constexpr std::int32_t sizingCommands[9] = {0, 0xF001, 0xF002, 0xF003, 0xF006,
                                            0xF004, 0xF007, 0xF005, 0xF008};
// The values index sizingCommands, so an edge's number and its place in that table must stay in
// step; noEdge picks the table's 0, which means no sizing command.
enum ResizeEdge {
    noEdge = 0,
    leftEdge = 1,
    rightEdge = 2,
    topEdge = 3,
    bottomEdge = 4,
    topLeftEdge = 5,
    bottomLeftEdge = 6,
    topRightEdge = 7,
    bottomRightEdge = 8,
};
// How much further than the border a corner reaches.
constexpr std::int32_t cornerExtra = 3;

// SetResizeBorder accepts widths from 1 to this value and uses the default for anything else, 0
// and negatives included.
constexpr std::int32_t maxResizeBorder = 10;
constexpr std::int32_t defaultResizeBorder = 5;
// The owner handle value that keeps a window off the taskbar.
constexpr win::LONG hiddenTaskbarOwner = 0x80;

// Resizing from the borders, for the whole process. User-interface thread.
struct ResizeState {
    // Set by a press that hits no border and cleared by the next hover or release message, so
    // moving onto a border with the button held starts no drag.
    std::int32_t suppressed = 0;  // a press began away from the borders
    std::int32_t active = 0;      // a border drag holds the capture
    // One of ResizeEdge; it stays noEdge except from a press on a border until the release that
    // ends the drag.
    std::int32_t edge = noEdge;
    // Offset of the cursor from the grabbed edge at the press, taken away from each later cursor
    // position.
    std::int32_t grabX = 0, grabY = 0;
    // The sizing command that TrackResizeBorder returns for the whole drag.
    std::int32_t command = 0;
};
// One instance for the process, so only one border drag can run at a time, whatever the number of
// windows.
ResizeState resize;

// The cursor the last SetWindowCursor made, and the class cursor the first call found.
// Process-wide, user-interface thread.
win::HCURSOR createdCursor = nullptr;
// Taken from the window class on the first SetWindowCursor and set back whenever a call picks no
// cursor or its cursor fails to load.
win::HCURSOR initialClassCursor = nullptr;

// Cursor kinds 0 to 14; 0 is no cursor.
constexpr int cursorKinds[15] = {
    0,           win::IDC_ARROW,  win::IDC_CROSS,       win::IDC_IBEAM,   win::IDC_WAIT,
    win::IDC_HELP, win::IDC_APPSTARTING, win::IDC_NO,   win::IDC_SIZEALL, win::IDC_SIZENESW,
    win::IDC_SIZENS, win::IDC_SIZENWSE, win::IDC_SIZEWE, win::IDC_UPARROW, win::IDC_HAND,
};

// Byte sizes of the file's directory header and of each directory entry; the entry count sits at
// byte 4 of the header, and an entry's first byte is its image width.
constexpr std::size_t iconDirectorySize = 6;
constexpr std::size_t iconEntrySize = 16;
constexpr std::uint8_t preferredIconWidth = 16;
constexpr win::DWORD iconFormatVersion = 0x30000;

// Builds the value from its highest byte down, so the byte at `at` ends up least significant:
// bytes 0x34, 0x12 with count 2 give 0x1234. The caller must keep at + count inside bytes, and
// count must be at most 4.
std::uint32_t ReadLittleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// A cursor from the bytes of an icon or cursor file: its first 16 x 16 image, or its
// first image when it has none, made as an icon so that the hot spot is the centre.
// A file whose directory or image lies outside the bytes is refused.
win::HCURSOR CursorFromFileBytes(const std::string& bytes) {
    // Fewer bytes than a directory header cannot even hold the count.
    if (bytes.size() < iconDirectorySize) return nullptr;
    const std::size_t count = ReadLittleEndian(bytes, 4, 2);
    // Refusing here also keeps every entry whole inside the bytes, including the size read at +8
    // and the offset read at +12.
    if (count == 0 || iconDirectorySize + count * iconEntrySize > bytes.size()) return nullptr;
    // With no 16-pixel entry, the first entry, which sits right after the header, is used.
    std::size_t chosen = iconDirectorySize;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = iconDirectorySize + i * iconEntrySize;
        if (static_cast<unsigned char>(bytes[entry]) == preferredIconWidth) {
            chosen = entry;
            break;
        }
    }
    const std::size_t imageSize = ReadLittleEndian(bytes, chosen + 8, 4);
    const std::size_t imageOffset = ReadLittleEndian(bytes, chosen + 12, 4);
    // Compares the size with the bytes left after the offset instead of adding the two, so a huge
    // offset or size cannot wrap around and pass.
    if (imageOffset > bytes.size() || imageSize > bytes.size() - imageOffset) return nullptr;
    return win::CreateIconFromResource(
        reinterpret_cast<const win::BYTE*>(bytes.data()) + imageOffset,
        static_cast<win::DWORD>(imageSize), 1, iconFormatVersion);
}

// A left press in the client or non-client area; both can start a border drag.
bool IsPress(win::UINT message) {
    return message == win::WM_LBUTTONDOWN || message == win::WM_NCLBUTTONDOWN;
}

// The shape is a system cursor id; it stays shown until the next SetCursor.
void ShowSizingCursor(int shape) { win::SetCursor(win::LoadCursor(nullptr, shape)); }

// A window rectangle as position and size.
struct WindowBox {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// Where the window goes while the grabbed edge follows the cursor.
WindowBox DraggedBounds(const win::RECT& rect, const win::POINT& cursor) {
    // Screen coordinates of the window before this move.
    const std::int32_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // Where the grabbed edge must go: the cursor less the offset kept at the press. With the right
    // edge grabbed 2 px inside, grabX is -2, so a cursor at x = 500 puts the right edge at 502 and
    // nw = 502 - L.
    const std::int32_t mx = cursor.x - resize.grabX;
    const std::int32_t my = cursor.y - resize.grabY;
    std::int32_t nx = L, ny = T, nw = R - L, nh = B - T;
    // Left and top edges move the origin and keep the opposite edge fixed; right and bottom edges
    // keep the origin and change only the size.
    switch (resize.edge) {
        case leftEdge: nx = mx; nw = R - mx; break;
        case rightEdge: nw = mx - L; break;
        case topEdge: ny = my; nh = B - my; break;
        case bottomEdge: nh = my - T; break;
        case topLeftEdge: nx = mx; ny = my; nw = R - mx; nh = B - my; break;
        case bottomLeftEdge: nx = mx; nw = R - mx; nh = my - T; break;
        case topRightEdge: ny = my; nw = mx - L; nh = B - my; break;
        case bottomRightEdge: nw = mx - L; nh = my - T; break;
        default: break;
    }
    return {nx, ny, nw, nh};
}

// Which border, if any, is under the cursor, with its sizing cursor shown. Later tests
// win, so corners win over edges; the bottom zone is one pixel narrower than the others.
struct BorderHit {
    bool over = false;
    ResizeEdge edge = noEdge;
};

// The four distances are measured inward from each edge of the window rectangle; a negative one
// means the cursor is outside that edge.
BorderHit BorderUnderCursor(const win::RECT& rect, const win::POINT& cursor, std::int32_t border) {
    BorderHit hit;
    const std::int32_t b = border;
    // Corners reach further than edges: with a border of 5, an edge zone is 5 px deep (4 at the
    // bottom) and a corner zone covers 8 px from both edges.
    const std::int32_t c = b + cornerExtra;
    const std::int32_t dl = cursor.x - rect.left, dr = rect.right - cursor.x;
    const std::int32_t dt = cursor.y - rect.top, db = rect.bottom - cursor.y;
    // Each match shows its cursor at once, so the cursor left on screen is that of the last test
    // that matched.
    auto offer = [&](int shape, ResizeEdge edge) {
        ShowSizingCursor(shape);
        hit = {true, edge};
    };
    // Side edges count only outside the corner zones vertically, so they never overlap the corner
    // tests below.
    if (dt > c && db > c) {
        if (0 <= dl && dl <= b) offer(win::IDC_SIZEWE, leftEdge);
        if (0 <= dr && dr <= b) offer(win::IDC_SIZEWE, rightEdge);
    }
    if (dl > c && dr > c) {
        if (0 <= dt && dt <= b) offer(win::IDC_SIZENS, topEdge);
        // A strict test, so with a border of 5 only db from 0 to 4 hits the bottom edge.
        if (0 <= db && db < b) offer(win::IDC_SIZENS, bottomEdge);
    }
    if (0 <= dl && dl <= c) {
        if (0 <= dt && dt <= c) offer(win::IDC_SIZENWSE, topLeftEdge);
        if (0 <= db && db <= c) offer(win::IDC_SIZENESW, bottomLeftEdge);
    }
    if (0 <= dr && dr <= c) {
        if (0 <= dt && dt <= c) offer(win::IDC_SIZENESW, topRightEdge);
        if (0 <= db && db <= c) offer(win::IDC_SIZENWSE, bottomRightEdge);
    }
    return hit;
}

// The grabbed edge keeps its distance to the cursor during the drag.
void StoreGrabOffset(const win::RECT& rect, const win::POINT& cursor) {
    // Distances from the window's top-left corner; for right and bottom edges the width or height
    // is taken away below, giving a zero or negative offset from that edge.
    const std::int32_t dl = cursor.x - rect.left, dt = cursor.y - rect.top;
    const std::int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // noEdge leaves the offsets as TrackResizeBorder just reset them, at 0.
    switch (resize.edge) {
        case leftEdge:
        case topEdge:
        case topLeftEdge: resize.grabX = dl; resize.grabY = dt; break;
        case rightEdge:
        case bottomEdge:
        case bottomRightEdge: resize.grabX = dl - w; resize.grabY = dt - h; break;
        case bottomLeftEdge: resize.grabX = dl; resize.grabY = dt - h; break;
        case topRightEdge: resize.grabX = dl - w; resize.grabY = dt; break;
        default: break;
    }
}

// Adds or removes `bit` in the window's extended style.
void SetExtendedStyleBit(win::HWND window, win::LONG bit, std::int32_t on) {
    // Read, change one bit, write back: every other extended style bit is kept.
    const win::LONG style = win::GetWindowLong(window, win::GWL_EXSTYLE);
    win::SetWindowLong(window, win::GWL_EXSTYLE, on ? style | bit : style & ~bit);
}

// Minimises and maximises a maximised window again, so that a new maximised placement
// takes effect.
void ReapplyMaximized(win::HWND window) {
    // A window that is not maximised is left alone.
    if (!win::IsZoomed(window)) return;
    win::ShowWindow(window, win::SW_MINIMIZE);
    win::ShowWindow(window, win::SW_MAXIMIZE);
}

}  // namespace

// Missing coordinates come from the window's current screen rectangle, not from the cached
// windowLeft and windowTop.
void SkinEngine::SetWindowBounds(OptionalInt x, OptionalInt y, OptionalInt width,
                                 OptionalInt height) {
    if (!window) return;
    win::RECT rect;
    win::GetWindowRect(window, &rect);
    const std::int32_t left = x.value_or(rect.left);
    const std::int32_t top = y.value_or(rect.top);
    // A fade keeps the size it started with.
    const bool fading = transitionTimerId != 0 && (transition.mode == 1 || transition.mode == 2);
    // The whole call is dropped, so a position given together with a size does not move the window
    // either.
    if (fading && (width || height)) return;
    const std::int32_t w = width.value_or(rect.right - rect.left);
    const std::int32_t h = height.value_or(rect.bottom - rect.top);
    // A pure move needs no new surface or frame, so MoveWindow is asked not to repaint.
    if (!width && !height) {
        // WM_MOVE brings windowLeft and windowTop up to date.
        win::MoveWindow(window, left, top, w, h, 0);
        return;
    }
    // Any size change goes through ApplyWindowBounds, which also redraws and presents.
    ApplyWindowBounds(left, top, w, h);
}

// Each setter passes one value; SetWindowBounds fills the rest from the window rectangle.
void SkinEngine::SetWindowLeft(std::int32_t x) { SetWindowBounds(x); }
void SkinEngine::SetWindowTop(std::int32_t y) { SetWindowBounds({}, y); }
void SkinEngine::SetWindowWidth(std::int32_t width) { SetWindowBounds({}, {}, width); }
void SkinEngine::SetWindowHeight(std::int32_t height) { SetWindowBounds({}, {}, {}, height); }

// Cached values kept up to date by ApplyWindowBounds and window moves; DetachWindow sets them to
// 0.
std::int32_t SkinEngine::GetWindowLeft() { return windowLeft; }
std::int32_t SkinEngine::GetWindowTop() { return windowTop; }
std::int32_t SkinEngine::GetWindowWidth() { return windowWidth; }
std::int32_t SkinEngine::GetWindowHeight() { return windowHeight; }
win::HWND SkinEngine::GetWindowHandle() { return window; }

// The cache is updated first, then the surfaces, then the resize handler runs and the frame is
// presented, so the handler already sees the new size.
void SkinEngine::ApplyWindowBounds(OptionalInt x, OptionalInt y, OptionalInt width,
                                   OptionalInt height) {
    if (!window) return;
    if (x) windowLeft = *x;
    if (y) windowTop = *y;
    // A missing size keeps the cached width or height.
    StoreWindowSize(width.value_or(windowWidth), height.value_or(windowHeight));
    ResizeDrawSurface(surface, windowWidth, windowHeight);
    // The background is drawn again at the new size, nine-sliced or stretched whole, before any
    // element is composed on top of it.
    if (backgroundImage) {
        ResizeDrawSurface(backgroundSurface, windowWidth, windowHeight);
        if (backgroundSliced) {
            DrawNineSlice(backgroundImage, backgroundSurface.graphics,
                          static_cast<float>(windowWidth), static_cast<float>(windowHeight),
                          backgroundSlices, nullptr);
        } else {
            gfx::GdipDrawImageRect(backgroundSurface.graphics, backgroundImage, 0, 0,
                                   static_cast<float>(windowWidth),
                                   static_cast<float>(windowHeight));
        }
    }
    FireEvent(&SkinEngine::onWindowResized);
    // One presented frame moves and sizes the window together with its new content,
    // all of it composed afresh on the new surface.
    wholeFrameDamaged = true;
    PresentFrame();
    // ApplyBlur reads the window rectangle, so it runs after the present that gave the window its
    // new size and the blur region covers all of it.
    if (blurBehind) ApplyBlur(window, 1);
    // SWP_FRAMECHANGED has the system recalculate the frame without moving, sizing or reordering
    // the window.
    win::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER |
                          win::SWP_FRAMECHANGED);
}

// Width and height change together under elementsLock, so code holding that lock never sees one
// new value beside one old one.
void SkinEngine::StoreWindowSize(std::int32_t width, std::int32_t height) {
    std::lock_guard guard(elementsLock);
    windowWidth = width;
    windowHeight = height;
}

// Returns -1 when border handling is off (maximised, or paused after a press away from the
// borders); otherwise the sizing command of the drag, or 0 when no drag runs.
std::int32_t SkinEngine::TrackResizeBorder(win::HWND hwnd, win::UINT message) {
    if (win::IsZoomed(hwnd)) return -1;
    // Hover and release messages end a pause, so it lasts only until the button is let go or the
    // cursor is over the non-client area.
    if (message == win::WM_NCHITTEST || message == win::WM_NCMOUSEMOVE ||
        message == win::WM_NCLBUTTONUP || message == win::WM_LBUTTONUP) {
        resize.suppressed = 0;
    }
    if (resize.suppressed) return -1;

    win::RECT rect;
    win::GetWindowRect(hwnd, &rect);
    win::POINT cursor;
    win::GetCursorPos(&cursor);
    const bool release = message == win::WM_LBUTTONUP || message == win::WM_NCLBUTTONUP;

    // A release ends the drag; this message then falls through to the hover test below.
    if (resize.active && release) {
        win::ReleaseCapture();
        resize.active = 0;
        resize.edge = noEdge;
    }
    // With the capture held, mouse moves arrive as client WM_MOUSEMOVE messages, so only that
    // message resizes.
    if (resize.active && message == win::WM_MOUSEMOVE) {
        // One presented frame per move.
        const WindowBox to = DraggedBounds(rect, cursor);
        ApplyWindowBounds(to.x, to.y, to.width, to.height);
    }
    // While dragging, every message returns the same command.
    if (resize.active) return resize.command;

    // Not dragging: a press on a border starts a drag of that edge.
    overResizeBorder = 0;
    resize.edge = noEdge;
    resize.grabX = resize.grabY = 0;
    resize.command = 0;
    const bool press = IsPress(message);
    const BorderHit hit = BorderUnderCursor(rect, cursor, resizeBorder);
    if (hit.over) overResizeBorder = 1;
    if (hit.over && press) {
        resize.edge = hit.edge;
        // The command is chosen only on a press; hovering over a border only shows the sizing
        // cursor.
        resize.command = sizingCommands[hit.edge];
    }
    StoreGrabOffset(rect, cursor);
    // The capture keeps the mouse messages coming to this window when the cursor leaves it during
    // the drag.
    if (resize.edge != noEdge) {
        win::SetCapture(hwnd);
        resize.active = 1;
    }
    // A press away from the borders pauses border handling until the release.
    if (!resize.active && press) resize.suppressed = 1;
    return resize.command;
}

// Returns 1 only when the system accepted the change; 0 when composition is off, the version is
// too old, or the call failed.
std::int32_t SkinEngine::ApplyBlur(win::HWND hwnd, std::int32_t on) {
    win::BOOL composition = 0;
    // Code 0, which WindowsVersionCode returns for versions it does not list, also counts as too
    // old here.
    if (WindowsVersionCode() <= 7 || win::DwmIsCompositionEnabled(&composition) != win::S_OK ||
        !composition) {
        return 0;
    }
    win::RECT rect;
    win::GetWindowRect(hwnd, &rect);
    win::DWM_BLURBEHIND blur;
    if (on) {
        blur.dwFlags = win::DWM_BB_ENABLE | win::DWM_BB_BLURREGION;
        blur.fEnable = 1;
        // The region is in window coordinates and covers the whole window rectangle.
        blur.hRgnBlur = win::CreateRectRgn(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    } else {
        blur.dwFlags = win::DWM_BB_ENABLE;
    }
    const win::HRESULT result = win::DwmEnableBlurBehindWindow(hwnd, &blur);
    if (blur.hRgnBlur) win::DeleteRgn(blur.hRgnBlur);
    return result == win::S_OK ? 1 : 0;
}

// Codes rise with the version: 1 to 3 for the 9x line, 4 for NT 4 and older, 5 to 7 for 5.0 to
// 5.2, 8 to 10 for 6.0 to 6.2, and 0 for anything else or a failed query.
std::int32_t SkinEngine::WindowsVersionCode() {
    win::OSVERSIONINFO version;
    if (!win::GetVersionEx(&version)) return 0;
    const win::DWORD major = version.dwMajorVersion, minor = version.dwMinorVersion;
    if (version.dwPlatformId == win::VER_PLATFORM_WIN32_WINDOWS) {
        // 95, 98 and Me.
        if (minor < 10) return 1;
        // Minor below 10 gives 1, below 90 gives 2, otherwise 3.
        return minor < 90 ? 2 : 3;
    }
    if (major <= 4) return 4;
    if (major == 5) {
        // 5.0 gives 5, 5.1 gives 6, 5.2 gives 7.
        if (minor <= 2) return static_cast<std::int32_t>(5 + minor);
        return 0;
    }
    // 6.0 gives 8, 6.1 gives 9, 6.2 gives 10; EnableResizeFrame looks for 9.
    if (major == 6 && minor <= 2) return static_cast<std::int32_t>(8 + minor);
    return 0;
}

void SkinEngine::SetBlurBehind(std::int32_t on) {
    if (!window) return;
    blurBehind = on;
    // Cleared when the blur was refused, so ApplyWindowBounds and DetachWindow do not apply or
    // remove it later.
    if (ApplyBlur(window, on) == 0) blurBehind = 0;
}

// Only the first argument present is used, tried in the order kind, handle, bytes, path; with
// none, the class cursor found on the first call comes back.
void SkinEngine::SetWindowCursor(OptionalInt kind, std::optional<std::intptr_t> handle,
                                 std::optional<std::string> fileBytes,
                                 std::optional<std::string> filePath) {
    if (!window) return;
    // A cursor made by an earlier call is destroyed on every call, whichever source the new one
    // uses.
    if (createdCursor) {
        win::DestroyCursor(createdCursor);
        // Forgotten at once, so that no later call destroys it a second time.
        createdCursor = nullptr;
    }
    win::HCURSOR chosen = nullptr;
    if (kind) {
        // A kind outside 0 to 14 acts as 0 and restores the class cursor.
        const std::int32_t k = (*kind >= 0 && *kind <= 14) ? *kind : 0;
        if (k != 0) chosen = win::LoadCursor(nullptr, cursorKinds[k]);
    } else if (handle) {
        // A handle given by the caller is not recorded in createdCursor, so it is never destroyed
        // here.
        chosen = reinterpret_cast<win::HCURSOR>(*handle);
    } else if (fileBytes) {
        // Cursors made here are recorded so the next call destroys them.
        chosen = createdCursor = CursorFromFileBytes(*fileBytes);
    } else if (filePath) {
        chosen = createdCursor = win::LoadCursorFromFile(*filePath);
    }
    if (!initialClassCursor) {
        initialClassCursor =
            reinterpret_cast<win::HCURSOR>(win::GetClassLongPtr(window, win::GCL_HCURSOR));
    }
    // A cursor that failed to load falls back to the class cursor as well.
    if (!chosen) chosen = initialClassCursor;
    win::SetClassLongPtr(window, win::GCL_HCURSOR, reinterpret_cast<std::uintptr_t>(chosen));
}

// The command goes to ShowWindow unchanged, so it takes the system's show values.
void SkinEngine::ShowWindowCommand(std::int32_t command) {
    if (!window) return;
    win::ShowWindow(window, command);
}

// The order matters: everything that needs the window handle runs before window is cleared at the
// end.
void SkinEngine::DetachWindow() {
    if (!window) return;
    if (backgroundImage) {
        gfx::GdipDisposeImage(backgroundImage);
        backgroundImage = nullptr;
    }
    // Bytes that did not decode leave a surface and bytes without a picture; they go too.
    if (backgroundStream) backgroundStream->Release();
    ReleaseDrawSurface(backgroundSurface);
    DeleteAllElements();
    ReleaseTextCache();
    // Blur is removed only if it was applied, while the handle is still set.
    if (blurBehind) ApplyBlur(window, 0);
    // With no arguments this destroys a created cursor and restores the class cursor; it must run
    // before window is cleared, as it does nothing without a window.
    SetWindowCursor();
    // The window gets its own procedure and ordinary painting back.
    win::SetWindowProc(window, previousWindowProc);
    previousWindowProc = nullptr;
    // Only the layered bit is removed; the other extended style bits stay.
    win::SetWindowLong(window, win::GWL_EXSTYLE,
                       win::GetWindowLong(window, win::GWL_EXSTYLE) & ~win::WS_EX_LAYERED);
    ReleaseDrawSurface(surface);
    if (imageAttributes) {
        gfx::GdipDisposeImageAttributes(imageAttributes);
        imageAttributes = nullptr;
    }
    // A queued tick of this timer finds a different id once transitionTimerId is cleared below and
    // stops itself.
    if (transitionTimerId != 0) {
        win::KillPreciseTimer(transitionTimerId);
        ReleaseDrawSurface(transitionSurface);
    }
    needsRedraw.SetTarget(nullptr);
    frameTimerId = 0;
    // SWP_NOCOPYBITS drops the old client contents, so the window repaints itself with its own
    // procedure.
    win::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER |
                          win::SWP_FRAMECHANGED | win::SWP_NOCOPYBITS);

    backgroundSlices = {};
    maximizeMargins = {};
    blurBehind = 0;
    backgroundSliced = 0;
    resizable = 0;
    overResizeBorder = 0;
    window = nullptr;
    windowLeft = windowTop = 0;
    // Through StoreWindowSize, so the size is cleared under elementsLock.
    StoreWindowSize(0, 0);
    backgroundColor = 0;
    lastElementId = 0;
    maximizeFullScreen = 0;
    defaultTextHint = 0;
    defaultHitWhenUnfocused = 0;
    transitionTimerId = 0;
    transitionInterval = 0;
    // Every handler but the window's moved and resized ones.
    std::lock_guard guard(elementsLock);
    onTransitionDone = nullptr;
    onTransitionMidpoint = nullptr;
    for (EventHandler SkinEngine::*handler :
         {&SkinEngine::onLeftDown, &SkinEngine::onLeftUp, &SkinEngine::onLeftDoubleClick,
          &SkinEngine::onRightDown, &SkinEngine::onRightUp, &SkinEngine::onMouseMove,
          &SkinEngine::onFocus, &SkinEngine::onBlur, &SkinEngine::onKeyDown,
          &SkinEngine::onKeyUp, &SkinEngine::onChar, &SkinEngine::onWheel,
          &SkinEngine::onElementLeftDown, &SkinEngine::onElementRightDown,
          &SkinEngine::onElementLeftUp, &SkinEngine::onElementRightUp,
          &SkinEngine::onElementDoubleClick, &SkinEngine::onElementEnter,
          &SkinEngine::onElementLeave, &SkinEngine::onElementMouseMove,
          &SkinEngine::onElementMoved, &SkinEngine::onElementDeleted,
          &SkinEngine::onSpareEvent1, &SkinEngine::onSpareEvent2, &SkinEngine::onSpareEvent3,
          &SkinEngine::onMoveEnded, &SkinEngine::onSpinEnded, &SkinEngine::onGifEnded,
          &SkinEngine::onFadeEnded, &SkinEngine::onSpareEvent4, &SkinEngine::onGifFrame}) {
        this->*handler = nullptr;
    }
}

// ---- Window options, styles and states ----

void SkinEngine::SetBackgroundColor(std::optional<ArgbColor> color) {
    // A missing colour means 0; an unchanged colour causes no redraw.
    if (!window || backgroundColor == color.value_or(0)) return;
    backgroundColor = color.value_or(0);
    RedrawWholeFrame();
}

ArgbColor SkinEngine::GetBackgroundColor() {
    // Without a window the answer is -1 cast to ArgbColor.
    return window ? backgroundColor : static_cast<ArgbColor>(-1);
}

void SkinEngine::SetWindowMouseTransparent(std::int32_t on) {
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
    // With the defaults, 0 or 11 becomes 5 and 1 to 10 is kept.
    resizeBorder = pixels >= 1 && pixels <= maxResizeBorder ? pixels : defaultResizeBorder;
}

std::int32_t SkinEngine::GetResizeBorder() { return window ? resizeBorder : -1; }

void SkinEngine::SetTopmost(std::int32_t on) {
    if (!window) return;
    // HWND_TOPMOST keeps the window above all non-topmost windows; the flags leave its position
    // and size as they are.
    win::SetWindowPos(window, on ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE);
}

void SkinEngine::EnableResizeFrame() {
    // Only Windows 7 (code 9) needs a frame for resizing to work.
    constexpr std::int32_t windows7 = 9;
    if (!window || WindowsVersionCode() != windows7) return;
    const win::LONG style = win::GetWindowLong(window, win::GWL_STYLE);
    // Adds the overlapped window bits, sizing frame included, and then takes the caption away
    // again.
    win::SetWindowLong(window, win::GWL_STYLE,
                       (style | win::WS_OVERLAPPEDWINDOW) & ~win::WS_CAPTION);
    // Style changes take effect only after this frame change.
    win::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                      win::SWP_FRAMECHANGED | win::SWP_NOZORDER | win::SWP_NOSIZE |
                          win::SWP_NOMOVE);
    resizable = 1;
}

void SkinEngine::SetShowInTaskbar(std::int32_t on) {
    if (!window) return;
    // Shown: the app-window bit and no owner. Hidden: the owner is cleared and then set to
    // hiddenTaskbarOwner.
    if (on) {
        showInTaskbar = 1;
        SetExtendedStyleBit(window, win::WS_EX_APPWINDOW, 1);
        win::SetWindowLong(window, win::GWL_HWNDPARENT, 0);
    } else {
        showInTaskbar = 0;
        win::SetWindowLong(window, win::GWL_HWNDPARENT, 0);
        win::SetWindowLong(window, win::GWL_HWNDPARENT, hiddenTaskbarOwner);
    }
}

std::int32_t SkinEngine::GetShowInTaskbar() { return window ? showInTaskbar : 0; }

void SkinEngine::SetMaximizeFullScreen(std::int32_t on) {
    // Any non-zero value becomes 1, so 1 and 2 count as the same setting.
    const std::int32_t value = on ? 1 : 0;
    if (!window || maximizeFullScreen == value) return;
    maximizeFullScreen = value;
    // Only a window already maximised is minimised and maximised again.
    ReapplyMaximized(window);
}

std::int32_t SkinEngine::GetMaximizeFullScreen() { return window ? maximizeFullScreen : -1; }

void SkinEngine::SetMaximizeMargins(std::optional<float> left, std::optional<float> top,
                                    std::optional<float> right, std::optional<float> bottom) {
    if (!window) return;
    // Missing margins keep their current value.
    const MaximizeMargins updated{left.value_or(maximizeMargins.left),
                                  top.value_or(maximizeMargins.top),
                                  right.value_or(maximizeMargins.right),
                                  bottom.value_or(maximizeMargins.bottom)};
    const bool changed = updated.left != maximizeMargins.left ||
                         updated.top != maximizeMargins.top ||
                         updated.right != maximizeMargins.right ||
                         updated.bottom != maximizeMargins.bottom;
    // Unchanged margins leave a maximised window as it is.
    if (!changed) return;
    maximizeMargins = updated;
    ReapplyMaximized(window);
}

std::intptr_t SkinEngine::GetWindowCursor() {
    if (!window) return -1;
    // The class cursor that SetWindowCursor last set, returned as a number.
    return static_cast<std::intptr_t>(win::GetClassLongPtr(window, win::GCL_HCURSOR));
}

void SkinEngine::SetResizable(std::int32_t value) {
    // Stored as given, without comparison.
    if (window) resizable = value;
}

std::int32_t SkinEngine::GetResizable() { return window ? resizable : 0; }

void SkinEngine::SetWindowAlpha(std::int32_t alpha) {
    // An unchanged alpha causes no redraw; the value is not range-checked.
    if (!window || windowAlpha == alpha) return;
    windowAlpha = alpha;
    RedrawWholeFrame();
}

std::int32_t SkinEngine::GetWindowAlpha() { return window ? windowAlpha : -1; }

void SkinEngine::SetWindowShown(std::int32_t on) {
    // Any non-zero value shows the window in its normal state; 0 hides it.
    if (window) win::ShowWindow(window, on ? win::SW_SHOWNORMAL : win::SW_HIDE);
}

std::int32_t SkinEngine::IsWindowShown() {
    return window && win::IsWindowVisible(window) ? 1 : 0;
}

std::int32_t SkinEngine::GetWindowShowState() {
    win::WINDOWPLACEMENT placement;
    // -1 without a window or when the placement query fails; otherwise the show command of the
    // placement.
    if (!window || !win::GetWindowPlacement(window, &placement)) return -1;
    return static_cast<std::int32_t>(placement.showCmd);
}

void SkinEngine::SetMouseCapture(std::int32_t on) {
    if (!window) return;
    if (on) {
        win::SetCapture(window);
    } else if (win::GetCapture() == window) {
        win::ReleaseCapture();
    }
}
