// The player window: how long from loading it to its first presented frame, and what
// the process spends per second while a chapter plays with both titles scrolling.
//
//   player_bench            (offscreen unless QT_QPA_PLATFORM names another platform)
//
// The chapter is the committed test clip served on loopback; without an audio device
// the sound goes to the clock-synchronised fake sink.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "chapter_server.h"
#include "platform/fs/files.h"
#include "platform/win/layered_window.h"
#include "platform/win/message_pump.h"
#include "platform/win/window_widget.h"
#include "player/playback.h"
#include "player/player_input.h"
#include "player/player_layout.h"
#include "player/player_session.h"
#include "skin/skin_engine.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface.h"

namespace {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int PresentedFrames(win::HWND window) {
    const auto content = win::GetLayeredContent(window);
    return content ? content->updateCount : 0;
}

// From the creation handler's start to the first frame on the window.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    support::EnsureUserInterface();
    TempDir dir;
    fs::OverrideRunDirectory(dir.path);
    for (auto _ : state) {
        PlayerSession session;
        const auto start = std::chrono::steady_clock::now();
        auto window = std::make_unique<win::WindowWidget>();
        OnPlayerWindowCreated(session, window->Handle());
        window->show();
        while (PresentedFrames(window->Handle()) == 0) win::DispatchMessagesFor(1);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        window.reset();
        session.skin.DetachWindow();
        session.player.Close();
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Process CPU seconds per wall-clock second while a chapter plays, both titles scroll
// and the status timer ticks; the read-out and the frames are all drawn.
void BM_PlayingWithBothTitlesScrolling(benchmark::State& state) {
    support::EnsureUserInterface();
    TempDir dir;
    fs::OverrideRunDirectory(dir.path);
    ChapterServer server;
    WriteSetting("album", "一部书名很长很长很长很长很长的有声小说");
    WriteSetting("episode", "第一百二十三集 一个很长很长的章节标题");
    for (auto _ : state) {
        PlayerSession session;
        session.chapterList = {{"第一集", server.Url("/1.mp3")}};
        auto window = std::make_unique<win::WindowWidget>();
        OnPlayerWindowCreated(session, window->Handle());
        window->show();
        // The opening transitions, then the titles start to scroll.
        win::DispatchMessagesFor(1500);
        StartChapter(session);
        win::DispatchMessagesFor(300);
        const int framesStart = PresentedFrames(window->Handle());
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        win::DispatchMessagesFor(3000);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        const double cpu = ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(wall.count());
        state.counters["cpu_per_second"] = cpu / wall.count();
        state.counters["frames_per_second"] =
            (PresentedFrames(window->Handle()) - framesStart) / wall.count();
        SetStatusTimer(session, 0);
        session.player.Close();
        window.reset();
        session.skin.DetachWindow();
    }
}
BENCHMARK(BM_PlayingWithBothTitlesScrolling)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

}  // namespace
