// What the player's scrolling titles cost: the process's CPU time per second of an
// attached 420 x 160 window whose two titles scroll six pixels every 150 ms (their
// move threads, and the frame timer composing and presenting each step), against the
// same window idle.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/win/message_pump.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"
#include "user_interface.h"

namespace {

// The player's layout in brief: a background, the book and chapter titles (too long
// for their 160-pixel areas, so clipped to them), and a read-out.
struct PlayerLikeWindow {
    PlayerLikeWindow() {
        support::EnsureUserInterface();
        window = win::CreateWindowEx(0, "bench", win::WS_POPUP, 0, 0, 420, 160);
        engine.AttachWindow(window, 0, 0, 420, 160, 0xFF202830, 230);
        win::ShowWindow(window, win::SW_SHOWNORMAL);
        const FontSpec titleFont = MakeFontSpec("微软雅黑", 16);
        bookTitle = engine.CreateElement(157, 40, 1, "book");
        engine.SetElementText(bookTitle, "Velmorandis serialised audiobook with a long book title",
                              titleFont, 0xFFFFFFFF);
        engine.SetElementClipRect(bookTitle, 157, 40, 160, 20);
        chapterTitle = engine.CreateElement(157, 70, 1, "chapter");
        engine.SetElementText(chapterTitle, "Chapter 101: the one whose title never fits its area",
                              MakeFontSpec("微软雅黑", 14), 0xFFE0E0E0);
        engine.SetElementClipRect(chapterTitle, 157, 70, 160, 20);
        const ElementId readOut = engine.CreateElement(157, 110, 1, "time");
        engine.SetElementText(readOut, "00:00 / 00:00", MakeFontSpec("Tahoma", 11), 0xFFFFFFFF);
        // Let the first frames settle before measuring.
        win::DispatchMessagesFor(200);
    }
    ~PlayerLikeWindow() {
        engine.Destroy();
        win::DestroyWindow(window);
    }
    void StartScrolling() {
        for (ElementId title : {bookTitle, chapterTitle}) {
            engine.SetElementHeading(title, -90);
            const std::int32_t textLength = static_cast<std::int32_t>(engine.GetElementText(title).size());
            engine.MoveElement(title, 6, 150, textLength * 6 - 160, 0, 0, 0, 0, std::nullopt, 0);
        }
    }
    SkinEngine engine;
    win::HWND window = nullptr;
    ElementId bookTitle = 0, chapterTitle = 0;
};

// One iteration is one second of the message loop; with process CPU time measured, the
// CPU column is the whole process's CPU time in that second, all threads included.
void RunOneSecondPerIteration(benchmark::State& state) {
    for (auto _ : state) win::DispatchMessagesFor(1000);
}

void BM_IdleAttachedWindow(benchmark::State& state) {
    PlayerLikeWindow player;
    RunOneSecondPerIteration(state);
}
BENCHMARK(BM_IdleAttachedWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

void BM_TwoTitlesScrolling(benchmark::State& state) {
    PlayerLikeWindow player;
    player.StartScrolling();
    RunOneSecondPerIteration(state);
}
BENCHMARK(BM_TwoTitlesScrolling)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
