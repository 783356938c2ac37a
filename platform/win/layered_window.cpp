#include "platform/win/layered_window.h"

#include <QWidget>
#include <QWindow>

#include "platform/gfx/gfx_objects.h"
#include "platform/win/compositor.h"
#include "platform/win/window_state.h"

namespace win {
namespace {

// The one screen DC: a handle to pass to UpdateLayeredWindow, never drawn into.
gfx::DeviceContext screenContext;

inline std::uint32_t MultiplyByte(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// A pixel at least half opaque belongs to the window's shape (presented alpha 128 of 255).
constexpr std::uint32_t kShapeAlphaThreshold = 128;

// The pixels at or above the threshold, as runs per row; a row with the same runs as
// the one above only makes the rectangles above taller.
QRegion OpaqueRegion(const QImage& pixels) {
    std::vector<QRect> rects;
    std::size_t previousRowStart = 0;
    std::size_t previousRowEnd = 0;
    for (int row = 0; row < pixels.height(); ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(row));
        const std::size_t rowStart = rects.size();
        for (int x = 0; x < pixels.width();) {
            if ((line[x] >> 24) < kShapeAlphaThreshold) {
                ++x;
                continue;
            }
            const int runStart = x;
            while (x < pixels.width() && (line[x] >> 24) >= kShapeAlphaThreshold) ++x;
            rects.emplace_back(runStart, row, x - runStart, 1);
        }
        const std::size_t count = rects.size() - rowStart;
        bool sameAsAbove = count > 0 && count == previousRowEnd - previousRowStart &&
                           rects[previousRowStart].bottom() == row - 1;
        for (std::size_t i = 0; sameAsAbove && i < count; ++i) {
            const QRect& above = rects[previousRowStart + i];
            const QRect& here = rects[rowStart + i];
            sameAsAbove = above.left() == here.left() && above.width() == here.width();
        }
        if (sameAsAbove) {
            for (std::size_t i = 0; i < count; ++i) rects[previousRowStart + i].setBottom(row);
            rects.resize(rowStart);
        } else {
            previousRowStart = rowStart;
            previousRowEnd = rects.size();
        }
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

// Whether the screen shows this window's alpha: a compositor runs and the window got
// a visual with an alpha channel.
bool AlphaReachesScreen(const QWidget* widget) {
    if (!CompositorRunning()) return false;
    const QWindow* native = widget->windowHandle();
    return !native || native->format().hasAlpha();
}

}  // namespace

namespace detail {

void UpdateShape(WindowState& state) {
    QWidget* widget = state.widget;
    const bool layered = (state.exStyle & WS_EX_LAYERED) != 0;
    if (!layered || AlphaReachesScreen(widget)) {
        if (state.shape) {
            state.shape.reset();
            widget->clearMask();
        }
        return;
    }
    QRegion shape = OpaqueRegion(state.layered);
    // An empty mask would mean "not cut at all": a window with nothing opaque is cut to
    // a pixel outside itself instead.
    if (shape.isEmpty()) shape = QRegion(-1, -1, 1, 1);
    if (state.shape && *state.shape == shape) return;
    state.shape = shape;
    widget->setMask(shape);
}

void OnCompositorChanged() { ForEachWindow(UpdateShape); }

}  // namespace detail

gfx::HDC GetDC(HWND hwnd) { return IsWindow(hwnd) || !hwnd ? &screenContext : nullptr; }

int ReleaseDC(HWND, gfx::HDC dc) { return dc == &screenContext ? 1 : 0; }

BOOL UpdateLayeredWindow(HWND hwnd, gfx::HDC, const POINT* destination, const SIZE* size,
                         gfx::HDC source, const POINT* sourcePoint, std::uint32_t,
                         const gfx::BLENDFUNCTION* blend, DWORD flags) {
    detail::WindowState* state = detail::Find(hwnd);
    if (!state || (state->exStyle & WS_EX_LAYERED) == 0) return 0;
    QRect rect = detail::OuterRect(*state);
    if (destination) rect.moveTo(destination->x, destination->y);
    if (size) rect.setSize(QSize(size->cx, size->cy));
    if (rect.width() < 1 || rect.height() < 1) return 0;

    if (source) {
        if (!source->selected) return 0;
        const QImage& pixels = source->selected->pixels;
        const int fromX = sourcePoint ? sourcePoint->x : 0;
        const int fromY = sourcePoint ? sourcePoint->y : 0;
        if (fromX < 0 || fromY < 0 || fromX + rect.width() > pixels.width() ||
            fromY + rect.height() > pixels.height()) {
            return 0;
        }
        const std::uint32_t constant =
            (flags & ULW_ALPHA) && blend ? blend->SourceConstantAlpha : 255;
        const bool opaque = (flags & ULW_OPAQUE) != 0;
        QImage content(rect.size(), QImage::Format_ARGB32_Premultiplied);
        for (int row = 0; row < rect.height(); ++row) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(fromY + row)) + fromX;
            auto* out = reinterpret_cast<std::uint32_t*>(content.scanLine(row));
            for (int column = 0; column < rect.width(); ++column) {
                std::uint32_t pixel = in[column];
                if (opaque) pixel |= 0xFF000000u;
                if (constant != 255) {
                    pixel = (MultiplyByte(pixel >> 24, constant) << 24) |
                            (MultiplyByte((pixel >> 16) & 0xFF, constant) << 16) |
                            (MultiplyByte((pixel >> 8) & 0xFF, constant) << 8) |
                            MultiplyByte(pixel & 0xFF, constant);
                }
                out[column] = pixel;
            }
        }
        state->layered = std::move(content);
        ++state->layeredUpdates;
        detail::UpdateShape(*state);
    }
    if (rect != detail::OuterRect(*state)) detail::SetOuterRect(*state, rect);
    state->widget->update();
    return 1;
}

std::optional<LayeredContent> GetLayeredContent(HWND hwnd) {
    detail::WindowState* state = detail::Find(hwnd);
    if (!state) return std::nullopt;
    LayeredContent content;
    content.updateCount = state->layeredUpdates;
    if (!state->layered.isNull()) {
        content.width = state->layered.width();
        content.height = state->layered.height();
        content.pixels.resize(static_cast<std::size_t>(content.width) * content.height);
        for (int row = 0; row < content.height; ++row) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(state->layered.constScanLine(row));
            std::copy(in, in + content.width, content.pixels.begin() + static_cast<std::ptrdiff_t>(row) * content.width);
        }
    }
    return content;
}

}  // namespace win
