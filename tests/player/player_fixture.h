#pragma once

// A player window made afresh for each test in an empty run directory, on Qt's
// offscreen platform, with the program's own skin engine and media player.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/fs/files.h"
#include "platform/profile/private_profile.h"
#include "platform/win/input.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/window_widget.h"
#include "player/playback.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "skin/skin_engine.h"
#include "state/process_objects.h"
#include "state/settings.h"
#include "temp_dir.h"

// Dispatches messages until `condition` holds; false when it still does not after
// `limit`. Generous: playback and animations run in real time on a loaded machine.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        win::DispatchMessagesFor(10);
    }
    return true;
}

class PlayerWindowTest : public ::testing::Test {
public:
    static void CloseUserInterface() { userInterface.reset(); }

protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "player_tests";
        static char* argv[] = {name, nullptr};
        if (!userInterface) userInterface = std::make_unique<win::UserInterface>(argc, argv);
    }

    void SetUp() override {
        fs::OverrideRunDirectory(dir.path);
        ResetPlayerState();
        chapterList.Clear();
        player = MciPlayer();
    }

    void TearDown() override {
        SetStatusTimer(0);
        player.Stop(1);
        window.reset();  // detaches the engine: every element goes with the window
        skin.DetachWindow();
    }

    void Setting(const std::string& key, const std::string& value) { WriteSetting(key, value); }
    void MakeCaches() { std::filesystem::create_directories(dir.path + "/caches/lists"); }

    // Loads the window: its creation handler runs, then it is shown.
    void Open() {
        window = std::make_unique<win::WindowWidget>();
        OnPlayerWindowCreated(window->Handle());
        window->show();
    }
    win::HWND Handle() const { return window->Handle(); }

    TempDir dir;
    std::unique_ptr<win::WindowWidget> window;
    static inline std::unique_ptr<win::UserInterface> userInterface;
};
