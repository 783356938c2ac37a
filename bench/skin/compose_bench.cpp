// Composing and presenting a 420 x 160 frame of twenty elements, unchanged and with
// one dirty, beside one plain copy of the frame's bytes; and how often an attached
// window that nothing changes wakes the user-interface thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/win/layered_window.h"
#include "platform/win/message_pump.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"
#include "user_interface.h"

namespace {

constexpr int frameWidth = 420;
constexpr int frameHeight = 160;
constexpr int elementCount = 20;

struct Scene {
    Scene() {
        support::EnsureUserInterface();
        hwnd = win::CreateWindowEx(0, "bench", win::WS_POPUP, 0, 0, frameWidth, frameHeight);
        win::ShowWindow(hwnd, win::SW_SHOW);
        engine.AttachWindow(hwnd, 0, 0, frameWidth, frameHeight, 0xFF202020, 230);
        std::vector<std::uint32_t> pixels(40 * 30);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 2654435761u & 0xFFFFFF);
        for (int i = 0; i < elementCount; ++i) {
            const ElementId id = engine.CreateElement((i % 10) * 40, (i / 10) * 60, 1, "e");
            gfx::GpBitmap* picture = nullptr;
            gfx::GdipCreateBitmapFromScan0(40, 30, 160, gfx::PixelFormat32bppARGB,
                                           reinterpret_cast<gfx::BYTE*>(pixels.data()), &picture);
            std::lock_guard guard(engine.elementsLock);
            SkinElement* element = engine.ElementAt(engine.IndexOfElement(id));
            element->image = picture;
            element->width = element->drawnWidth = 40;
            element->height = element->drawnHeight = 30;
            element->dirty = 1;
        }
        engine.PresentFrame();
    }
    ~Scene() {
        engine.Destroy();
        win::DestroyWindow(hwnd);
    }
    win::HWND hwnd;
    SkinEngine engine;
};

void ComposeAndPresentUnchanged(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.engine.PresentFrame();
}
BENCHMARK(ComposeAndPresentUnchanged)->Unit(benchmark::kMicrosecond);

void ComposeAndPresentOneDirty(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        {
            std::lock_guard guard(scene.engine.elementsLock);
            scene.engine.ElementAt(7)->dirty = 1;
        }
        scene.engine.PresentFrame();
    }
}
BENCHMARK(ComposeAndPresentOneDirty)->Unit(benchmark::kMicrosecond);

// The floor the two above are measured against: copying the frame's bytes once.
void PlainFrameCopy(benchmark::State& state) {
    std::vector<std::uint32_t> from(frameWidth * frameHeight, 0x80402010), to(frameWidth * frameHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainFrameCopy)->Unit(benchmark::kMicrosecond);

// Frame-timer ticks per second of an attached window with nothing to draw, and how
// many of them presented a frame.
void IdleWakeUps(benchmark::State& state) {
    Scene scene;
    int ticks = 0;
    // The engine's own frame timer, counted on its way in.
    auto chained = scene.engine.entryFrameTimer;
    win::KillTimer(nullptr, scene.engine.frameTimerId);
    scene.engine.frameTimerId = win::SetTimer(nullptr, 0, 1, [&](win::HWND h, win::UINT m, win::UINT_PTR i, win::DWORD t) {
        ++ticks;
        chained(h, m, i, t);
    });
    const int presentedBefore = win::GetLayeredContent(scene.hwnd)->updateCount;
    double seconds = 0;
    for (auto _ : state) {
        ticks = 0;
        const auto start = std::chrono::steady_clock::now();
        win::DispatchMessagesFor(1000);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["wakeUpsPerSecond"] = ticks / seconds;
    }
    state.counters["framesPresented"] = win::GetLayeredContent(scene.hwnd)->updateCount - presentedBefore;
}
BENCHMARK(IdleWakeUps)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
