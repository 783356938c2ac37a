// What keeping the next chapters on disk costs while a chapter plays: process CPU
// seconds and context switches (wake-ups of every thread) per wall-clock second, with
// the cache off, with the rolling chapters only (the current one and the next two),
// and with a download of the book's next 200 chapters for offline listening on top, in
// one run.
//
//   chapter_cache_bench     (offscreen unless QT_QPA_PLATFORM names another platform)

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "chapter_server.h"
#include "platform/fs/files.h"
#include "platform/mci/mci.h"
#include "platform/win/message_pump.h"
#include "platform/win/window_widget.h"
#include "player/chapter_cache.h"
#include "player/playback.h"
#include "player/player_layout.h"
#include "player/player_session.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface.h"

namespace {

constexpr int kChapters = 200;

struct Usage {
    double cpuSeconds = 0;
    long switches = 0;
};

Usage ProcessUsage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
            usage.ru_nvcsw + usage.ru_nivcsw};
}

// Arg 0: no cache; arg 1: the rolling chapters; arg 2: and the offline download.
void BM_PlayingWhileTheCacheFills(benchmark::State& state) {
    support::EnsureUserInterface();
    mci::SetAudioOutput(mci::AudioOutput::Fake);
    const bool caching = state.range(0) >= 1;
    const bool offline = state.range(0) == 2;
    ChapterServer server;
    for (auto _ : state) {
        TempDir dir;
        fs::OverrideRunDirectory(dir.path);
        WriteSetting("albumid", "bench");
        PlayerSession session;
        // Chapters served at once (each played at its own pace): the downloads take
        // what the loopback gives them.
        session.chapterList.Append({"第1集", server.Url("/whole0.mp3")});
        for (int i = 1; i <= kChapters; ++i)
            session.chapterList.Append({"第" + std::to_string(i + 1) + "集",
                                        server.Url("/whole" + std::to_string(i) + ".mp3")});
        auto window = std::make_unique<win::WindowWidget>();
        OnPlayerWindowCreated(session, window->Handle());
        window->show();
        win::DispatchMessagesFor(1500);
        if (caching) AttachChapterCache(session);
        StartChapter(session);
        if (offline) DownloadNextChapters(session, kAllChapters);
        const Usage start = ProcessUsage();
        const auto wallStart = std::chrono::steady_clock::now();
        win::DispatchMessagesFor(5000);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        const Usage end = ProcessUsage();
        state.SetIterationTime(wall.count());
        state.counters["cpu_per_second"] = (end.cpuSeconds - start.cpuSeconds) / wall.count();
        state.counters["switches_per_second"] =
            static_cast<double>(end.switches - start.switches) / wall.count();
        state.counters["chapters_on_disk"] = DownloadedChapters("bench").chapters;
        state.counters["playing"] = session.player.Mode() == StreamMode::Playing;
        DetachChapterCache(session);
        SetStatusTimer(session, 0);
        session.player.Close();
        window.reset();
        session.skin.DetachWindow();
    }
}
BENCHMARK(BM_PlayingWhileTheCacheFills)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

}  // namespace
