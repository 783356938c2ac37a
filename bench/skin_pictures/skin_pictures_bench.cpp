// Text and animated pictures on the player's 420 x 160 window: setting a title and
// composing the first frame that shows it, and composing frames while a 96-frame GIF
// advances. Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "picture_bytes.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"
#include "skin_engine_probe.h"
#include "user_interface.h"

namespace {

// The engine attached to a shown window, as the player has it.
struct PlayerWindow {
    PlayerWindow() {
        hwnd = win::CreateWindowEx(0, "bench", win::WS_POPUP, 100, 100, 420, 160);
        engine.AttachWindow(hwnd, 100, 100, 420, 160, {}, 230);
        win::ShowWindow(hwnd, win::SW_SHOW);
    }
    ~PlayerWindow() {
        engine.DetachWindow();
        win::DestroyWindow(hwnd);
    }
    win::HWND hwnd = nullptr;
    SkinEngine engine;
};

void SetTitleAndComposeFirstFrame(benchmark::State& state) {
    PlayerWindow window;
    SkinEngine& engine = window.engine;
    const ElementId title = engine.CreateElement(157, 40, 1);
    engine.SetElementClipRect(title, 157, 40, 160, 20);
    // Two 30-character titles (fifteen Chinese characters each), so that every
    // iteration sets a text that differs from the one before.
    const std::string titles[2] = {"第一百二十三章三十个字的书名测试", "第一百二十四章三十个字的书名测试"};
    const FontSpec font = MakeFontSpec("微软雅黑", 16);
    int next = 0;
    for (auto _ : state) {
        engine.SetElementText(title, titles[next], font, 0xFFFFFFFF);
        engine.PresentFrame();
        next ^= 1;
    }
    state.counters["width"] = engine.GetElementWidth(title);
}
BENCHMARK(SetTitleAndComposeFirstFrame)->Unit(benchmark::kMicrosecond);

void ComposeWithAdvancingGif(benchmark::State& state) {
    PlayerWindow window;
    SkinEngine& engine = window.engine;
    constexpr int frames = 96;
    const ElementId gif = engine.CreateElement(20, 20, 1);
    engine.SetElementImage(gif, test_pictures::GifBytes(64, 64, frames, std::vector<int>(frames, 4)));
    // A few still elements around it, as on the player.
    for (int i = 0; i < 8; ++i) {
        const ElementId button = engine.CreateElement(120 + 30 * i, 110, 1);
        engine.SetElementImage(button, test_pictures::PngBytes(24, 24, 0xFF306090 + i));
    }
    engine.PresentFrame();
    int frame = 0;
    for (auto _ : state) {
        // What the GIF thread does for each frame.
        {
            const SkinEngineProbe probe(engine);
            const auto lock = probe.Lock();
            SkinElement* element = probe.Element(gif);
            frame = (frame + 1) % frames;
            element->gifFrame = frame;
            element->dirty = 1;
        }
        engine.PresentFrame();
    }
    state.counters["gifFrames"] = frames;
}
BENCHMARK(ComposeWithAdvancingGif)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    support::EnsureUserInterface();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    support::CloseUserInterface();
    return 0;
}
