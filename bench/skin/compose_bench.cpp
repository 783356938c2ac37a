// Composing and presenting a 420 x 160 frame, each case beside its anchor measured in
// the same run: one plain copy of the frame's bytes. Two scenes: twenty half-transparent
// pictures on a background colour, and the player's own skin (its artwork, background
// picture, titles, read-out and window alpha).
//   - unchanged: nothing to compose and nothing to present (goal: not done at all)
//   - one dirty element, the time read-out's new text (goal: <= 10 x the copy)
//   - the whole frame, as after a transition (goal: <= 25 x the copy)
// Each case prints `xMemcpy`, its time per frame over the copy's, both counted in this
// thread's processor time: on a machine whose cores other work shares, wall time also
// counts the waits for a core, and those come and go between the anchor and the case.
// `xMemcpyWall` is the same ratio in wall time.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/layered_window.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"
#include "skin_engine_probe.h"

namespace {

constexpr int frameWidth = 420;
constexpr int frameHeight = 160;
constexpr int elementCount = 20;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Seconds {
    double cpu = 0;
    double wall = 0;
};

// Seconds per copy of the frame's bytes, timed here so that each case has its anchor
// from the same run and the same machine load.
Seconds FrameCopySeconds() {
    std::vector<std::uint32_t> from(frameWidth * frameHeight, 0x80402010),
        to(frameWidth * frameHeight);
    constexpr int copies = 2000;
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {(ThreadCpuSeconds() - cpuStart) / copies, wall / copies};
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
            const SkinEngineProbe probe(engine);
            const auto lock = probe.Lock();
            SkinElement* element = probe.Element(id);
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

// The time read-out as the status timer changes it at `second`: a new text, measured,
// rendered and blended, and only its place presented.
template <typename Scene>
void TickReadOut(Scene& scene, int second, std::uint32_t colour) {
    const std::string text =
        std::to_string(10 + second / 60 % 50) + ":" + std::to_string(10 + second % 50) + " / 59:59";
    scene.engine.SetElementText(scene.readOut, text, MakeFontSpec("Tahoma", 11), colour);
    scene.engine.PresentFrame();
}

// Runs `frame` for every iteration and reports its time over the anchor's.
template <typename Scene, typename Frame>
void MeasureAgainstCopy(benchmark::State& state, Scene& scene, Frame frame) {
    const Seconds anchor = FrameCopySeconds();
    const int presentedBefore = scene.Presentations();
    const double cpuStart = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["memcpyUs"] = anchor.cpu * 1e6;
    state.counters["xMemcpy"] = cpu / iterations / anchor.cpu;
    state.counters["xMemcpyWall"] = wall / iterations / anchor.wall;
    state.counters["presentedPerFrame"] =
        static_cast<double>(scene.Presentations() - presentedBefore) / iterations;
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
    MeasureAgainstCopy(state, scene, [&] { TickReadOut(scene, ++second, 0xFFFFFFFF); });
}
BENCHMARK(ComposeAndPresentOneDirty)->Unit(benchmark::kMicrosecond);

// One element's cache rebuilt (its picture drawn again), nothing else changed.
void ComposeAndPresentOneDirtyPicture(benchmark::State& state) {
    Scene scene;
    MeasureAgainstCopy(state, scene, [&] {
        {
            const SkinEngineProbe probe(scene.engine);
            const auto lock = probe.Lock();
            probe.ElementAt(7)->dirty = 1;
        }
        scene.engine.PresentFrame();
    });
}
BENCHMARK(ComposeAndPresentOneDirtyPicture)->Unit(benchmark::kMicrosecond);

void ComposeAndPresentWholeFrame(benchmark::State& state) {
    Scene scene;
    MeasureAgainstCopy(state, scene, [&] {
        SkinEngineProbe(scene.engine).RedrawWholeFrame();
        scene.engine.PresentFrame();
    });
}
BENCHMARK(ComposeAndPresentWholeFrame)->Unit(benchmark::kMicrosecond);

std::string Artwork(const std::string& name) {
    std::ifstream file(std::string(VELMORANDIS_ARTWORK_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The player window as its layout builds it: the nine-sliced background picture, the
// buttons, volume track and knob, cover, badge, speaker and progress line from the
// artwork, the two titles in their clips and the read-out, at window alpha 230.
struct PlayerSkin {
    PlayerSkin() {
        hwnd = win::CreateWindowEx(0, "bench", win::WS_POPUP, 0, 0, frameWidth, frameHeight);
        win::ShowWindow(hwnd, win::SW_SHOW);
        engine.AttachWindow(hwnd, 0, 0, frameWidth, frameHeight, std::nullopt, 230);
        engine.SetBackgroundImage(Artwork("background.png"), std::nullopt, 1);
        engine.SetBackgroundSlices(0, 0, 35, 35);
        const struct {
            int x, y;
            const char* picture;
        } pictures[] = {{330, 40, "minimise.png"},     {365, 40, "close.png"},
                        {247, 110, "previous.png"},    {289, 111, "play.png"},
                        {323, 110, "next.png"},        {364, 112, "search.png"},
                        {157, 90, "volume_track.png"}, {262, 92, "volume_knob.png"},
                        {45, 40, "default_cover.png"}, {100, 23, "badge_ongoing.png"},
                        {140, 97, "speaker.png"},      {157, 81, "progress_track.png"}};
        for (const auto& picture : pictures) {
            const ElementId id = engine.CreateElement(picture.x, picture.y, 1);
            engine.SetElementImage(id, Artwork(picture.picture));
            if (std::string(picture.picture) == "default_cover.png")
                engine.SetElementSize(id, 72, 96);
        }
        const FontSpec titleFont = MakeFontSpec("微软雅黑", 12);
        const ElementId album = engine.CreateElement(157, 40, 1);
        engine.SetElementText(album, "第一百二十三章三十个字的书名", titleFont, 0xFF626262);
        engine.SetElementClipRect(album, 157, 40, 160, 20);
        const ElementId chapter = engine.CreateElement(157, 60, 1);
        engine.SetElementText(chapter, "第一章", MakeFontSpec("微软雅黑", 20), 0xFF353535);
        engine.SetElementClipRect(chapter, 157, 60, 225, 25);
        readOut = engine.CreateElement(157, 113, 1);
        engine.SetElementText(readOut, "00:00 / 00:00", MakeFontSpec("Tahoma", 11), 0xFF353535);
        engine.SetElementClipRect(readOut, 157, 115, 100, 13);
        engine.PresentFrame();
    }
    ~PlayerSkin() {
        engine.Destroy();
        win::DestroyWindow(hwnd);
    }
    int Presentations() const { return win::GetLayeredContent(hwnd)->updateCount; }
    win::HWND hwnd;
    SkinEngine engine;
    ElementId readOut = 0;
};

void PlayerSkinOneDirty(benchmark::State& state) {
    PlayerSkin scene;
    int second = 0;
    MeasureAgainstCopy(state, scene, [&] { TickReadOut(scene, ++second, 0xFF353535); });
}
BENCHMARK(PlayerSkinOneDirty)->Unit(benchmark::kMicrosecond);

void PlayerSkinWholeFrame(benchmark::State& state) {
    PlayerSkin scene;
    MeasureAgainstCopy(state, scene, [&] {
        SkinEngineProbe(scene.engine).RedrawWholeFrame();
        scene.engine.PresentFrame();
    });
}
BENCHMARK(PlayerSkinWholeFrame)->Unit(benchmark::kMicrosecond);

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
