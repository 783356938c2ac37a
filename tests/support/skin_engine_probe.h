#pragma once

// What the skin engine's tests and benches see of the engine's private state, and the
// only way they reach it: the element lock and records, the frame request, the entry
// points a test wraps, a copy of the window state that the getters hide (or show only
// while attached), and the few set-ups no operation makes.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "skin/skin_engine.h"

class SkinEngineProbe {
  public:
    explicit SkinEngineProbe(SkinEngine& engine) : engine(engine) {}

    // ---- Element records ----

    // The engine's element lock, held as the engine holds it.
    [[nodiscard]] std::unique_lock<std::mutex> Lock() const {
        return std::unique_lock(engine.elementsLock);
    }
    // The record of `id`, or nullptr. The caller holds Lock(), or is on the
    // user-interface thread.
    SkinElement* Element(ElementId id) const { return engine.ElementAt(engine.IndexOfElement(id)); }
    // The record at a position counted from 1, or nullptr; the same rule.
    SkinElement* ElementAt(std::int32_t position) const { return engine.ElementAt(position); }

    // ---- Frames ----

    std::int32_t NeedsRedraw() const { return engine.needsRedraw; }
    void SetNeedsRedraw(std::int32_t value) { engine.needsRedraw = value; }
    void RedrawWholeFrame() { engine.RedrawWholeFrame(); }

    // ---- Entry points, wrapped or replaced before what calls them starts ----

    using ClockNow = std::function<std::int64_t()>;
    using ClockWake = std::function<void(std::int32_t)>;
    win::TIMERPROC& FrameTimerEntry() { return engine.entryFrameTimer; }
    win::LPTIMECALLBACK& TransitionTimerEntry() { return engine.entryTransitionTimer; }
    // The animation clock's time and its timer.
    ClockNow& ClockNowEntry() { return engine.entryClockNow; }
    ClockWake& ClockWakeEntry() { return engine.entryClockWake; }
    // How many animations the clock drives now.
    std::size_t RunningAnimations() const { return engine.animationRuns.size(); }

    // ---- Window state ----

    // A copy of what the engine keeps about its window, taken on the user-interface
    // thread. Surfaces and pictures are the engine's handles, not copies.
    struct WindowState {
        win::HWND window = nullptr;
        std::int32_t windowLeft = 0, windowTop = 0, windowWidth = 0, windowHeight = 0;
        std::int32_t windowAlpha = 0;
        ArgbColor backgroundColor = 0;
        std::int32_t backgroundAlpha = 0;
        gfx::GpImage* backgroundImage = nullptr;
        std::shared_ptr<MemoryStream> backgroundStream;
        std::int32_t backgroundSliced = 0;
        SliceMargins backgroundSlices;
        DrawSurface surface, backgroundSurface, transitionSurface;
        std::int32_t resizable = 0, resizeBorder = 0, overResizeBorder = 0;
        std::int32_t blurBehind = 0;
        MaximizeMargins maximizeMargins;
        std::int32_t defaultTextHint = 0;
        std::int32_t lastElementId = 0;
        std::size_t elementCount = 0;
        win::WNDPROC previousWindowProc;
        win::UINT_PTR frameTimerId = 0;
    };
    WindowState State() const {
        WindowState state;
        state.window = engine.window;
        state.windowLeft = engine.windowLeft;
        state.windowTop = engine.windowTop;
        state.windowWidth = engine.windowWidth;
        state.windowHeight = engine.windowHeight;
        state.windowAlpha = engine.windowAlpha;
        state.backgroundColor = engine.backgroundColor;
        state.backgroundAlpha = engine.backgroundAlpha;
        state.backgroundImage = engine.backgroundImage;
        state.backgroundStream = engine.backgroundStream;
        state.backgroundSliced = engine.backgroundSliced;
        state.backgroundSlices = engine.backgroundSlices;
        state.surface = engine.surface;
        state.backgroundSurface = engine.backgroundSurface;
        state.transitionSurface = engine.transitionSurface;
        state.resizable = engine.resizable;
        state.resizeBorder = engine.resizeBorder;
        state.overResizeBorder = engine.overResizeBorder;
        state.blurBehind = engine.blurBehind;
        state.maximizeMargins = engine.maximizeMargins;
        state.defaultTextHint = engine.defaultTextHint;
        state.lastElementId = engine.lastElementId;
        state.previousWindowProc = engine.previousWindowProc;
        state.frameTimerId = engine.frameTimerId;
        std::lock_guard guard(engine.elementsLock);
        state.elementCount = engine.elements.size();
        return state;
    }

    // Handlers no setter reads back, named for HasHandler.
    static constexpr EventHandler SkinEngine::*onKeyDown = &SkinEngine::onKeyDown;
    static constexpr EventHandler SkinEngine::*onElementDeleted = &SkinEngine::onElementDeleted;
    static constexpr EventHandler SkinEngine::*onWindowMoved = &SkinEngine::onWindowMoved;
    bool HasHandler(EventHandler SkinEngine::*handler) const {
        std::lock_guard guard(engine.elementsLock);
        return static_cast<bool>(engine.*handler);
    }

    // ---- Set-ups no operation makes ----

    // The cursor as if over a resize border (1) or not (0).
    void SetOverResizeBorder(std::int32_t value) { engine.overResizeBorder = value; }
    // The transition-done handler, without starting a transition.
    void SetTransitionDoneHandler(EventHandler handler) {
        std::lock_guard guard(engine.elementsLock);
        engine.onTransitionDone = std::move(handler);
    }
    // A background picture as a test made it: its pre-rendered surface and picture.
    void SetBackground(const DrawSurface& surface, gfx::GpImage* image) {
        engine.backgroundSurface = surface;
        engine.backgroundImage = image;
    }
    // A window-sized drawing surface as the engine makes its own.
    static DrawSurface CreateDrawSurface(std::int32_t width, std::int32_t height) {
        return SkinEngine::CreateDrawSurface(width, height);
    }
    // The work area, computed again as the engine does on its message.
    static void ComputeWorkArea() { SkinEngine::ComputeWorkArea(); }
    // The desktop's version code as the engine reads it.
    static std::int32_t WindowsVersionCode() { return SkinEngine::WindowsVersionCode(); }
    // Blur behind the window, as the engine asks the desktop for it.
    std::int32_t ApplyBlur(win::HWND window, std::int32_t on) {
        return engine.ApplyBlur(window, on);
    }

  private:
    SkinEngine& engine;
};
