// What dragging the volume knob costs the user-interface thread in settings writes:
// "voice" stored at each of 40 steps, then made durable once at the release (by a
// thread of its own: the time here is the user-interface thread's). The
// anchor, in the same run, is the same 40 writes each waiting for the disk, as every
// write did before. The settings file is beside the program (the run directory), on
// the disk the program would use, with the keys a settings file holds after use.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/fs/files.h"
#include "platform/profile/private_profile.h"
#include "state/settings.h"
#include "temp_dir.h"

namespace {

constexpr int kDragSteps = 40;

struct Setting {
    Setting() {
        fs::OverrideRunDirectory(dir.path);
        for (const char* key : {"album", "albumid", "episode", "episodeid", "url", "key",
                                "serialize", "searchid", "position", "length", "left", "top"}) {
            WriteSetting(key, std::string(key) + " 第3集 红岸基地-上-下 http://127.0.0.1/a/3.mp3");
        }
        FlushSettings();
    }
    TempDir dir;
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

void Drag(benchmark::State& state, bool waitEachStep) {
    TheSetting();
    const std::uint64_t syncsBefore = fs::DiskSyncCount();
    for (auto _ : state) {
        for (int step = 0; step < kDragSteps; ++step) {
            const std::string level = std::to_string(300 + step * 17);
            if (waitEachStep) {
                profile::WritePrivateProfileString(kSettingsSection, "voice", level, SettingsPath(),
                                                   fs::Sync::Durable);
            } else {
                WriteSetting("voice", level);
            }
        }
        if (!waitEachStep) FlushSettings();
        // The flush runs on its own thread; each drag starts with it done.
        state.PauseTiming();
        fs::WaitForDiskSyncs();
        state.ResumeTiming();
    }
    state.counters["disk_waits_per_drag"] = static_cast<double>(fs::DiskSyncCount() - syncsBefore) /
                                            static_cast<double>(state.iterations());
}

// A 40-step drag as the program makes it now: cheap writes, one durable flush.
void BM_KnobDrag40Steps(benchmark::State& state) {
    Drag(state, false);
}
BENCHMARK(BM_KnobDrag40Steps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same drag with every write waiting for the disk, as before.
void BM_KnobDrag40StepsEachDurable(benchmark::State& state) {
    Drag(state, true);
}
BENCHMARK(BM_KnobDrag40StepsEachDurable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
