// Attaching the engine to a window, its drawing surfaces, the frame timer and
// presenting frames.

#include "platform/win/layered_window.h"
#include "platform/win/screen.h"
#include "skin/skin_engine.h"

WorkAreaRecord workArea;

namespace {

gfx::BITMAPINFO FrameBitmapInfo(std::int32_t width, std::int32_t height) {
    gfx::BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(gfx::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = gfx::BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<gfx::DWORD>(width) * static_cast<gfx::DWORD>(height) * 32 / 8;
    return info;
}

}  // namespace

void SkinEngine::AttachWindow(win::HWND hwnd, OptionalInt left, OptionalInt top, OptionalInt width,
                              OptionalInt height, std::optional<ArgbColor> color,
                              OptionalInt alpha) {
    // One window at a time; a window that has gone is released first.
    if (!win::IsWindow(hwnd)) return;
    if (window) {
        if (win::IsWindow(window)) return;
        DetachWindow();
    }
    // Layered, with the engine's procedure in front.
    win::SetWindowLong(hwnd, win::GWL_EXSTYLE,
                       win::GetWindowLong(hwnd, win::GWL_EXSTYLE) | win::WS_EX_LAYERED);
    previousWindowProc = win::SetWindowProc(hwnd, entryWindowProc);
    window = hwnd;
    // Place, size and the defaults of a newly attached window.
    ComputeWorkArea();
    win::RECT rect;
    win::GetWindowRect(hwnd, &rect);
    windowLeft = left.value_or(rect.left);
    windowTop = top.value_or(rect.top);
    StoreWindowSize(width.value_or(rect.right - rect.left),
                    height.value_or(rect.bottom - rect.top));
    backgroundColor = color.value_or(0);
    windowAlpha = alpha.value_or(255);
    backgroundAlpha = 255;
    defaultTextHint = 4;
    defaultHitWhenUnfocused = 0;
    win::MoveWindow(hwnd, windowLeft, windowTop, windowWidth, windowHeight, 0);
    resizeBorder = 5;
    showInTaskbar = 1;
    // Drawing state, and frames from now on: the first one is asked for at once.
    gfx::GdipCreateImageAttributes(&imageAttributes);
    surface = CreateDrawSurface(windowWidth, windowHeight);
    frameTimerId = frameRequestMessage;
    needsRedraw.SetTarget(hwnd);
    RedrawWholeFrame();
}

DrawSurface SkinEngine::CreateDrawSurface(std::int32_t width, std::int32_t height) {
    DrawSurface made;
    made.dc = gfx::CreateCompatibleDC(nullptr);
    const gfx::BITMAPINFO info = FrameBitmapInfo(width, height);
    made.bitmap = gfx::CreateDIBSection(made.dc, &info, gfx::DIB_RGB_COLORS, nullptr, nullptr, 0);
    made.previousBitmap = gfx::SelectObject(made.dc, made.bitmap);
    gfx::SetBkMode(made.dc, gfx::TRANSPARENT);
    gfx::GdipCreateFromHDC(made.dc, &made.graphics);
    return made;
}

void SkinEngine::ResizeDrawSurface(DrawSurface& target, std::int32_t width, std::int32_t height) {
    if (!target.dc) return;
    gfx::SelectObject(target.dc, target.previousBitmap);
    if (target.bitmap) gfx::DeleteObject(target.bitmap);
    if (target.graphics) gfx::GdipDeleteGraphics(target.graphics);
    target.graphics = nullptr;
    const gfx::BITMAPINFO info = FrameBitmapInfo(width, height);
    target.bitmap = gfx::CreateDIBSection(target.dc, &info, gfx::DIB_RGB_COLORS, nullptr, nullptr, 0);
    target.previousBitmap = gfx::SelectObject(target.dc, target.bitmap);
    gfx::SetBkMode(target.dc, gfx::TRANSPARENT);
    gfx::GdipCreateFromHDC(target.dc, &target.graphics);
}

void SkinEngine::ReleaseDrawSurface(DrawSurface& target) {
    if (!target.dc) return;
    gfx::SelectObject(target.dc, target.previousBitmap);
    if (target.bitmap) gfx::DeleteObject(target.bitmap);
    gfx::DeleteDC(target.dc);
    if (target.graphics) gfx::GdipDeleteGraphics(target.graphics);
    target = DrawSurface{};
}

void SkinEngine::ComputeWorkArea() {
    win::APPBARDATA data;
    data.cbSize = sizeof(win::APPBARDATA);
    const auto state = win::SHAppBarMessage(win::ABM_GETSTATE, &data);
    const float screenWidth = static_cast<float>(win::GetSystemMetrics(win::SM_CXSCREEN));
    const float screenHeight = static_cast<float>(win::GetSystemMetrics(win::SM_CYSCREEN));
    if (state & win::ABS_AUTOHIDE) {
        workArea = {0, 0, screenWidth, screenHeight};
        return;
    }
    win::SHAppBarMessage(win::ABM_GETTASKBARPOS, &data);
    const auto& bar = data.rc;
    switch (data.uEdge) {
        case win::ABE_LEFT:
            workArea = {static_cast<float>(bar.right), 0, screenWidth - static_cast<float>(bar.right),
                        screenHeight};
            break;
        case win::ABE_TOP:
            workArea = {0, static_cast<float>(bar.bottom), static_cast<float>(bar.right),
                        screenHeight - static_cast<float>(bar.bottom)};
            break;
        case win::ABE_RIGHT:
            workArea = {0, 0, static_cast<float>(bar.left), screenHeight};
            break;
        default:
            workArea = {0, 0, static_cast<float>(bar.right), static_cast<float>(bar.top)};
            break;
    }
}

gfx::BLENDFUNCTION SkinEngine::MakeBlend(std::int32_t alpha) {
    gfx::BLENDFUNCTION blend;
    blend.BlendOp = gfx::AC_SRC_OVER;
    blend.BlendFlags = 0;
    blend.SourceConstantAlpha = static_cast<gfx::BYTE>(alpha);
    blend.AlphaFormat = gfx::AC_SRC_ALPHA;
    return blend;
}

void SkinEngine::OnFrameTimer() {
    // Reached by a posted frame request. From here on a change asks for a new frame.
    needsRedraw.Taken();
    // Hidden or minimised windows keep the frame pending for when they show again
    // (the window procedure asks again then); while a transition runs, its own timer
    // presents.
    if (!needsRedraw || !window || !win::IsWindowVisible(window) || win::IsIconic(window) ||
        transitionTimerId != 0) {
        return;
    }
    // Cleared before composing, so that a change made meanwhile (from another thread,
    // or by a handler the presentation runs) asks for the next frame rather than being
    // lost.
    needsRedraw = 0;
    PresentFrame();
}

void SkinEngine::PresentFrame() {
    if (!window) return;
    const FrameBox whole{0, 0, windowWidth, windowHeight};
    const PresentedState now{windowLeft, windowTop, windowWidth, windowHeight, windowAlpha};
    // While a transition runs, the surface already holds the transition's frame and is
    // presented whole as it is. Otherwise only what changed is composed, and only that
    // is presented; a frame in which nothing changed is not presented at all, unless
    // the window moved, was resized or changed its alpha.
    FrameBox damage = whole;
    if (transitionTimerId == 0) {
        damage = ComposeChanges();
        if (!(now == presentedState)) damage = whole;
        if (damage.Empty()) return;
    }
    presentedState = now;
    gfx::HDC screen = win::GetDC(window);
    const win::POINT destination{windowLeft, windowTop};
    const win::SIZE size{windowWidth, windowHeight};
    const win::POINT source{0, 0};
    const gfx::BLENDFUNCTION blend = MakeBlend(windowAlpha);
    const win::RECT dirty{damage.x, damage.y, damage.x + damage.width, damage.y + damage.height};
    win::UPDATELAYEREDWINDOWINFO info;
    info.hdcDst = screen;
    info.pptDst = &destination;
    info.psize = &size;
    info.hdcSrc = surface.dc;
    info.pptSrc = &source;
    info.pblend = &blend;
    info.dwFlags = win::ULW_ALPHA;
    info.prcDirty = damage == whole ? nullptr : &dirty;
    win::UpdateLayeredWindowIndirect(window, &info);
    win::ReleaseDC(window, screen);
}
