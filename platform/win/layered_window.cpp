#include "platform/win/layered_window.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/gfx/gfx_objects.h"
#include "platform/gfx/pixel_rows.h"
#include "platform/win/compositor.h"
#include "platform/win/window_state.h"

namespace win {
namespace {

// The one screen DC: a handle to pass to UpdateLayeredWindow, never drawn into.
gfx::DeviceContext screenContext;

// The words of one row of ScaleRow's `halfOpaque` bits for a row of `width` pixels, in
// the groups of four that FindBitEdge reads.
int HalfOpaqueWords(int width) {
    return (width + 63) / 64 * 4;
}

// The pixels of `area` that belong to the window's shape, those at least half opaque
// (presented alpha 128 of 255), as runs per row; a row with the same runs as the one
// above only makes the rectangles above taller. `halfOpaque`, when given, holds them as
// bits (see gfx::pixels::ScaleRow), noted while the area was written: the pixels are
// then not read again.
QRegion OpaqueRegion(const QImage& pixels, const QRect& area,
                     const std::uint16_t* halfOpaque = nullptr) {
    std::vector<QRect> rects;
    std::size_t previousRowStart = 0;
    std::size_t previousRowEnd = 0;
    const int end = area.left() + area.width();
    const int words = HalfOpaqueWords(area.width());
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const std::size_t rowStart = rects.size();
        if (halfOpaque) {
            const std::uint16_t* bits =
                halfOpaque + static_cast<std::ptrdiff_t>(row - area.top()) * words;
            for (int x = 0; x < area.width();) {
                const int runStart = gfx::pixels::FindBitEdge(bits, x, area.width(), true);
                if (runStart == area.width()) break;
                x = gfx::pixels::FindBitEdge(bits, runStart, area.width(), false);
                rects.emplace_back(area.left() + runStart, row, x - runStart, 1);
            }
        } else {
            const auto* line = reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(row));
            for (int x = area.left(); x < end;) {
                const int runStart = gfx::pixels::FindAlphaEdge(line, x, end, true);
                if (runStart == end) break;
                x = gfx::pixels::FindAlphaEdge(line, runStart, end, false);
                rects.emplace_back(runStart, row, x - runStart, 1);
            }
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

void UpdateShape(WindowState& state, const QRect* changed, const std::uint16_t* halfOpaque) {
    QWidget* widget = state.widget;
    const bool layered = (state.exStyle & WS_EX_LAYERED) != 0;
    if (!layered || AlphaReachesScreen(widget)) {
        if (state.shape) {
            state.shape.reset();
            widget->clearMask();
        }
        return;
    }
    const QRect whole(QPoint(0, 0), state.layered.size());
    QRegion shape;
    if (state.shape && changed) {
        // Only the changed pixels are looked at again; the rest keeps its cut. The
        // stand-in outside the window (below) is dropped by the clip to the window.
        const QRect area = *changed & whole;
        shape = (*state.shape & whole).subtracted(area) |
                OpaqueRegion(state.layered, area, area == *changed ? halfOpaque : nullptr);
    } else {
        shape =
            OpaqueRegion(state.layered, whole, changed && *changed == whole ? halfOpaque : nullptr);
    }
    // An empty mask would mean "not cut at all": a window with nothing opaque is cut to
    // a pixel outside itself instead.
    if (shape.isEmpty()) shape = QRegion(-1, -1, 1, 1);
    if (state.shape && *state.shape == shape) return;
    state.shape = shape;
    widget->setMask(shape);
}

void OnCompositorChanged() {
    ForEachWindow([](WindowState& state) { UpdateShape(state); });
}

}  // namespace detail

gfx::HDC GetDC(HWND hwnd) {
    return IsWindow(hwnd) || !hwnd ? &screenContext : nullptr;
}

int ReleaseDC(HWND, gfx::HDC dc) {
    return dc == &screenContext ? 1 : 0;
}

BOOL UpdateLayeredWindow(HWND hwnd, gfx::HDC screen, const POINT* destination, const SIZE* size,
                         gfx::HDC source, const POINT* sourcePoint, std::uint32_t colorKey,
                         const gfx::BLENDFUNCTION* blend, DWORD flags) {
    UPDATELAYEREDWINDOWINFO info;
    info.hdcDst = screen;
    info.pptDst = destination;
    info.psize = size;
    info.hdcSrc = source;
    info.pptSrc = sourcePoint;
    info.crKey = colorKey;
    info.pblend = blend;
    info.dwFlags = flags;
    return UpdateLayeredWindowIndirect(hwnd, &info);
}

BOOL UpdateLayeredWindowIndirect(HWND hwnd, const UPDATELAYEREDWINDOWINFO* info) {
    detail::WindowState* state = detail::Find(hwnd);
    if (!info || !state || (state->exStyle & WS_EX_LAYERED) == 0) return 0;
    const QRect before = detail::OuterRect(*state);
    QRect rect = before;
    if (info->pptDst) rect.moveTo(info->pptDst->x, info->pptDst->y);
    if (info->psize) rect.setSize(QSize(info->psize->cx, info->psize->cy));
    if (rect.width() < 1 || rect.height() < 1) return 0;

    QRect changed(QPoint(0, 0), rect.size());
    if (gfx::HDC source = info->hdcSrc) {
        if (!source->selected) return 0;
        const QImage& pixels = source->selected->pixels;
        const int fromX = info->pptSrc ? info->pptSrc->x : 0;
        const int fromY = info->pptSrc ? info->pptSrc->y : 0;
        if (fromX < 0 || fromY < 0 || fromX + rect.width() > pixels.width() ||
            fromY + rect.height() > pixels.height()) {
            return 0;
        }
        const std::uint32_t constant =
            (info->dwFlags & ULW_ALPHA) && info->pblend ? info->pblend->SourceConstantAlpha : 255;
        const bool opaque = (info->dwFlags & ULW_OPAQUE) != 0;
        // The shown image is reused while the size holds; a dirty rectangle then
        // limits the copy, as long as the window stays where it was.
        if (state->layered.size() != rect.size()) {
            state->layered = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
        } else if (info->prcDirty && rect == before) {
            const RECT& dirty = *info->prcDirty;
            changed &=
                QRect(QPoint(dirty.left, dirty.top), QPoint(dirty.right - 1, dirty.bottom - 1));
        }
        // The half-opaque pixels are noted on the way, so that the shape (when there is
        // one to cut) need not read the rows again.
        const int words = HalfOpaqueWords(changed.width());
        std::vector<std::uint16_t> halfOpaque(
            static_cast<std::size_t>(std::max(0, changed.height())) *
            static_cast<std::size_t>(words));
        for (int row = changed.top(); row <= changed.bottom(); ++row) {
            const auto* in =
                reinterpret_cast<const std::uint32_t*>(pixels.constScanLine(fromY + row)) + fromX;
            auto* out = reinterpret_cast<std::uint32_t*>(state->layered.scanLine(row));
            gfx::pixels::ScaleRow(
                in + changed.left(), out + changed.left(), changed.width(), constant, opaque,
                halfOpaque.data() + static_cast<std::ptrdiff_t>(row - changed.top()) * words);
        }
        ++state->layeredUpdates;
        detail::UpdateShape(*state, &changed, halfOpaque.data());
    }
    if (rect != before) {
        detail::SetOuterRect(*state, rect);
        state->widget->update();
    } else if (!changed.isEmpty()) {
        state->widget->update(changed);
    }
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
            const auto* in =
                reinterpret_cast<const std::uint32_t*>(state->layered.constScanLine(row));
            std::copy(in, in + content.width,
                      content.pixels.begin() + static_cast<std::ptrdiff_t>(row) * content.width);
        }
    }
    return content;
}

}  // namespace win
