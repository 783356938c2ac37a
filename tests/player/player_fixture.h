#pragma once

// A player window made afresh for each test in an empty run directory (on Linux on Qt's
// offscreen platform), with a player session of its own (the program's skin engine and
// media player). The window is made and shown through the platform's calls alone, so
// the same tests run on Windows.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/fs/files.h"
#include "platform/profile/private_profile.h"
#include "platform/win/input.h"
#include "platform/win/message_pump.h"
#include "platform/win/window.h"
#include "player/playback.h"
#include "player/player_layout.h"
#include "player/player_session.h"
#include "skin/skin_engine.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface_test.h"
#include "wait.h"

using support::WaitFor;

class PlayerWindowTest : public support::UserInterfaceTest {
  protected:
    void SetUp() override {
        fs::OverrideRunDirectory(dir.path);
        SessionMade();
    }

    void TearDown() override {
        SetStatusTimer(session, 0);
        session.player.Close();
        // Detaches the engine: every element goes with the window.
        if (window) win::DestroyWindow(window);
        window = nullptr;
        session.skin.DetachWindow();
    }

    // Ends a case of a table: its window goes as at the end of a test, and the next case
    // starts with a session of its own, in the same run directory.
    void NextCase() {
        TearDown();
        std::destroy_at(&session);
        std::construct_at(&session);
        SessionMade();
    }
    // What else a fresh session needs: a fixture whose test opens books gives it to the
    // catalogue.
    virtual void SessionMade() {}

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
        // A window opened again replaces the one before, which goes first.
        const win::HWND made = win::CreateWindowEx(0, "", win::WS_POPUP, 0, 0, 420, 160);
        if (window) win::DestroyWindow(window);
        window = made;
        OnPlayerWindowCreated(session, window);
        win::ShowWindow(window, win::SW_SHOW);
    }
    win::HWND Handle() const { return window; }
    // Whether the face shows the pause button in place of the play button.
    bool PauseShown() {
        return session.pauseButton != 0 && session.skin.GetElementVisible(session.pauseButton) == 1;
    }

    TempDir dir;
    PlayerSession session;
    win::HWND window = nullptr;
};
