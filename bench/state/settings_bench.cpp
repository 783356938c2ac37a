// What dragging the volume knob costs the user-interface thread in settings writes:
// "voice" stored at each of 40 steps, then written and made durable once at the release
// (by threads of their own: the time here is the user-interface thread's). The anchors,
// in the same run, are the same 40 writes each rewriting the file (a temporary and a
// rename), and each also waiting for the disk, as writes did before. The settings file is beside
// the program (the run directory), on the disk the program would use, with the keys a settings file
// holds after use.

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

enum class EachStep { InMemory, Rewritten, Durable };

void Drag(benchmark::State& state, EachStep each) {
    TheSetting();
    const std::uint64_t syncsBefore = fs::DiskSyncCount();
    for (auto _ : state) {
        for (int step = 0; step < kDragSteps; ++step) {
            const std::string level = std::to_string(300 + step * 17);
            if (each == EachStep::InMemory) {
                WriteSetting("voice", level);
            } else {
                profile::WritePrivateProfileString(
                    kSettingsSection, "voice", level, SettingsPath(),
                    each == EachStep::Durable ? fs::Sync::Durable : fs::Sync::Cheap);
            }
        }
        if (each == EachStep::InMemory) {
            FlushSettings();
        } else if (each == EachStep::Rewritten) {
            fs::SyncFileSoon(SettingsPath());
        }
        // The write and the sync run on threads of their own; each drag starts with
        // them done.
        state.PauseTiming();
        FinishSettingsFlush();
        state.ResumeTiming();
    }
    state.counters["disk_waits_per_drag"] = static_cast<double>(fs::DiskSyncCount() - syncsBefore) /
                                            static_cast<double>(state.iterations());
}

// A 40-step drag as the program makes it now: writes in memory, one rewrite and one
// durable flush at the release.
void BM_KnobDrag40Steps(benchmark::State& state) {
    Drag(state, EachStep::InMemory);
}
BENCHMARK(BM_KnobDrag40Steps)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the file rewritten at every step without waiting for the disk, then one
// durable flush.
void BM_KnobDrag40StepsEachRewritten(benchmark::State& state) {
    Drag(state, EachStep::Rewritten);
}
BENCHMARK(BM_KnobDrag40StepsEachRewritten)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: every write waiting for the disk.
void BM_KnobDrag40StepsEachDurable(benchmark::State& state) {
    Drag(state, EachStep::Durable);
}
BENCHMARK(BM_KnobDrag40StepsEachDurable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
