// How often the program's own threads wake while the player's window sits idle, and
// while its two titles scroll six pixels every 150 ms, each over ten seconds of the
// message loop. Run it under an X server (xvfb-run) to see the platform the program
// uses; offscreen works too.
//
// Own threads: the user-interface thread and any thread the program makes (named
// "win-thread"); Qt's and other libraries' threads are counted apart as
// `otherWakeUpsPerSecond`. A wake-up is a context switch of a thread (voluntary or not)
// as /proc counts them. Anchors printed in the same run:
//   - idle: the goal is 0 own wake-ups per second and < 0.5 ms CPU per second;
//   - scrolling: own wake-ups over the frames that actually changed
//     (`wakeUpsPerChangedFrame`, goal <= 1.1: all motion runs on one clock of the
//     user-interface thread, so each changed frame is one wake-up of that thread).

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/win/layered_window.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/window.h"
#include "skin/skin_engine.h"

namespace {

constexpr int measuredMilliseconds = 10000;

struct ThreadSwitches {
    std::string name;
    long long switches = 0;
};

// Context switches of every thread of this process, by thread id.
std::map<int, ThreadSwitches> ReadThreadSwitches() {
    std::map<int, ThreadSwitches> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return threads;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        ThreadSwitches thread;
        std::ifstream(folder + "/comm") >> thread.name;
        std::ifstream status(folder + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                std::istringstream(line.substr(line.find(':') + 1)) >> line;
                thread.switches += std::stoll(line);
            }
        }
        threads[std::stoi(entry->d_name)] = thread;
    }
    closedir(tasks);
    return threads;
}

bool OwnThread(int tid, const ThreadSwitches& thread) {
    return tid == static_cast<int>(getpid()) || thread.name == "win-thread";
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The player's layout in brief: a background, the book and chapter titles (too long
// for their 160-pixel areas, so clipped to them), and a read-out.
struct PlayerLikeWindow {
    PlayerLikeWindow() {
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
        win::DispatchMessagesFor(300);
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
        win::DispatchMessagesFor(300);
    }
    int Presentations() const { return win::GetLayeredContent(window)->updateCount; }
    SkinEngine engine;
    win::HWND window = nullptr;
    ElementId bookTitle = 0, chapterTitle = 0;
};

// Ten seconds of the message loop, with the wake-ups of own and other threads, the
// process's CPU time and the frames presented in them.
void MeasureTenSeconds(benchmark::State& state, PlayerLikeWindow& player) {
    for (auto _ : state) {
        const auto before = ReadThreadSwitches();
        const int presentedBefore = player.Presentations();
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        win::DispatchMessagesFor(measuredMilliseconds);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        const int frames = player.Presentations() - presentedBefore;
        const auto after = ReadThreadSwitches();
        long long own = 0, other = 0, ownThreads = 0;
        for (const auto& [tid, thread] : after) {
            auto was = before.find(tid);
            const long long delta = thread.switches - (was != before.end() ? was->second.switches : 0);
            if (OwnThread(tid, thread)) {
                own += delta;
                ++ownThreads;
            } else {
                other += delta;
            }
        }
        state.counters["ownWakeUpsPerSecond"] = static_cast<double>(own) / seconds;
        state.counters["otherWakeUpsPerSecond"] = static_cast<double>(other) / seconds;
        state.counters["ownThreads"] = static_cast<double>(ownThreads);
        state.counters["cpuMsPerSecond"] = cpu * 1000 / seconds;
        state.counters["framesPerSecond"] = frames / seconds;
        state.counters["wakeUpsPerChangedFrame"] = frames > 0 ? static_cast<double>(own) / frames : 0;
    }
}

void BM_IdleAttachedWindow(benchmark::State& state) {
    PlayerLikeWindow player;
    MeasureTenSeconds(state, player);
}
BENCHMARK(BM_IdleAttachedWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_TwoTitlesScrolling(benchmark::State& state) {
    PlayerLikeWindow player;
    player.StartScrolling();
    MeasureTenSeconds(state, player);
}
BENCHMARK(BM_TwoTitlesScrolling)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

// The user interface lives exactly as long as the benchmarks: made before them and
// closed before the process's static objects (Qt's among them) go.
int main(int argc, char** argv) {
    int uiArgc = 1;
    char name[] = "skin_animation_bench";
    char* uiArgv[] = {name, nullptr};
    auto ui = std::make_unique<win::UserInterface>(uiArgc, uiArgv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ui.reset();
    return 0;
}
