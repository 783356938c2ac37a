// Composing and presenting the player's 420 x 160 frame of twenty elements, each case
// beside its anchor measured in the same run: one plain copy of the frame's bytes.
//   - unchanged: nothing to compose and nothing to present (goal: not done at all)
//   - one dirty element, the time read-out's new text (goal: <= 10 x the copy)
//   - the whole frame, as after a transition (goal: <= 25 x the copy)
// Each case prints `xMemcpy`, its time per frame over the copy's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/layered_window.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"

namespace {

constexpr int frameWidth = 420;
constexpr int frameHeight = 160;
constexpr int elementCount = 20;

// Seconds per copy of the frame's bytes, timed here so that each case has its anchor
// from the same run and the same machine load.
double FrameCopySeconds() {
    std::vector<std::uint32_t> from(frameWidth * frameHeight, 0x80402010), to(frameWidth * frameHeight);
    constexpr int copies = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / copies;
}

struct Scene {
    Scene() {
        hwnd = win::CreateWindowEx(0, "bench", win::WS_POPUP, 0, 0, frameWidth, frameHeight);
        win::ShowWindow(hwnd, win::SW_SHOW);
        engine.AttachWindow(hwnd, 0, 0, frameWidth, frameHeight, 0xFF202020, 230);
        std::vector<std::uint32_t> pixels(40 * 30);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 2654435761u & 0xFFFFFF);
        }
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
        readOut = engine.CreateElement(157, 130, 1, "time");
        engine.SetElementText(readOut, "00:00 / 00:00", MakeFontSpec("Tahoma", 11), 0xFFFFFFFF);
        engine.PresentFrame();
    }
    ~Scene() {
        engine.Destroy();
        win::DestroyWindow(hwnd);
    }
    int Presentations() const { return win::GetLayeredContent(hwnd)->updateCount; }
    win::HWND hwnd;
    SkinEngine engine;
    ElementId readOut = 0;
};

// Runs `frame` for every iteration and reports its time over the anchor's.
template <typename Frame>
void MeasureAgainstCopy(benchmark::State& state, Scene& scene, Frame frame) {
    const double anchor = FrameCopySeconds();
    const int presentedBefore = scene.Presentations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["memcpyUs"] = anchor * 1e6;
    state.counters["xMemcpy"] = perFrame / anchor;
    state.counters["presentedPerFrame"] =
        static_cast<double>(scene.Presentations() - presentedBefore) / static_cast<double>(state.iterations());
}

void ComposeAndPresentUnchanged(benchmark::State& state) {
    Scene scene;
    MeasureAgainstCopy(state, scene, [&] { scene.engine.PresentFrame(); });
}
BENCHMARK(ComposeAndPresentUnchanged)->Unit(benchmark::kMicrosecond);

// The time read-out as the status timer changes it: a new text, measured, rendered
// and blended, and only its place presented.
void ComposeAndPresentOneDirty(benchmark::State& state) {
    Scene scene;
    int second = 0;
    MeasureAgainstCopy(state, scene, [&] {
        ++second;
        const std::string text = std::to_string(10 + second / 60 % 50) + ":" +
                                 std::to_string(10 + second % 50) + " / 59:59";
        scene.engine.SetElementText(scene.readOut, text, MakeFontSpec("Tahoma", 11), 0xFFFFFFFF);
        scene.engine.PresentFrame();
    });
}
BENCHMARK(ComposeAndPresentOneDirty)->Unit(benchmark::kMicrosecond);

// One element's cache rebuilt (its picture drawn again), nothing else changed.
void ComposeAndPresentOneDirtyPicture(benchmark::State& state) {
    Scene scene;
    MeasureAgainstCopy(state, scene, [&] {
        {
            std::lock_guard guard(scene.engine.elementsLock);
            scene.engine.ElementAt(7)->dirty = 1;
        }
        scene.engine.PresentFrame();
    });
}
BENCHMARK(ComposeAndPresentOneDirtyPicture)->Unit(benchmark::kMicrosecond);

void ComposeAndPresentWholeFrame(benchmark::State& state) {
    Scene scene;
    MeasureAgainstCopy(state, scene, [&] {
        scene.engine.RedrawWholeFrame();
        scene.engine.PresentFrame();
    });
}
BENCHMARK(ComposeAndPresentWholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// The user interface lives exactly as long as the benchmarks: made before them and
// closed before the process's static objects (Qt's among them) go.
int main(int argc, char** argv) {
    int uiArgc = 1;
    char name[] = "skin_bench";
    char* uiArgv[] = {name, nullptr};
    auto ui = std::make_unique<win::UserInterface>(uiArgc, uiArgv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ui.reset();
    return 0;
}
