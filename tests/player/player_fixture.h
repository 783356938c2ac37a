#pragma once

// A player window made afresh for each test in an empty run directory, on Qt's
// offscreen platform, with the program's own skin engine and media player.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/fs/files.h"
#include "platform/profile/private_profile.h"
#include "platform/win/input.h"
#include "platform/win/message_pump.h"
#include "platform/win/window_widget.h"
#include "player/playback.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "skin/skin_engine.h"
#include "state/process_objects.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface_test.h"
#include "wait.h"

using support::WaitFor;

class PlayerWindowTest : public support::UserInterfaceTest {
  protected:
    void SetUp() override {
        fs::OverrideRunDirectory(dir.path);
        ResetPlayerState();
        chapterList.Clear();
        player = MciPlayer();
        SetRecoveryTimings(RecoveryTimings());
    }

    void TearDown() override {
        SetStatusTimer(0);
        player.Close();
        window.reset();  // detaches the engine: every element goes with the window
        skin.DetachWindow();
    }

    void Setting(const std::string& key, const std::string& value) { WriteSetting(key, value); }
    // Starts a case with no settings file. The writes so far are let reach the file first:
    // written behind, one could otherwise land just after the removal.
    void RemoveSettings() {
        FinishSettingsFlush();
        std::filesystem::remove(SettingsPath());
    }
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
};
