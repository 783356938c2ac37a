// The remote control's watch: what reading the player's state costs, which the service
// does every kStateWatchPeriodMs while playing and once after events (a bus or not, the
// cost is the same: the state is read before it is compared).
//
//   desktop_control_bench   (offscreen unless QT_QPA_PLATFORM names another platform)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "desktop_control/player_remote.h"
#include "platform/fs/files.h"
#include "platform/win/window_widget.h"
#include "player/artwork.h"
#include "player/player_layout.h"
#include "player/player_session.h"
#include "skin/skin_engine.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface.h"

namespace {

// A book open at its second chapter of 200, with a cached cover.
void BM_PlayerRemoteState(benchmark::State& state) {
    support::EnsureUserInterface();
    TempDir dir;
    fs::OverrideRunDirectory(dir.path);
    std::filesystem::create_directories(dir.path + "/caches/lists");
    fs::WriteWholeFile(dir.path + "/caches/cover.jpg", ArtworkBytes("default_cover.png"));
    WriteSetting("albumid", "book-7");
    WriteSetting("album", "一本很长的书的名字");
    WriteSetting("url", "http://127.0.0.1:1/2.mp3");
    PlayerSession session;
    for (int i = 1; i <= 200; ++i)
        session.chapterList.Append({"第" + std::to_string(i) + "集", "http://127.0.0.1:1/x.mp3"});
    auto window = std::make_unique<win::WindowWidget>();
    OnPlayerWindowCreated(session, window->Handle());
    session.chapterIndex = 1;
    for (auto _ : state) benchmark::DoNotOptimize(PlayerRemoteState(session));
    window.reset();
    session.skin.DetachWindow();
}
BENCHMARK(BM_PlayerRemoteState)->Unit(benchmark::kMicrosecond);

}  // namespace
