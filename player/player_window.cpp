#include "player/player_window.h"

#include "platform/win/window_record.h"
#include "player/player_layout.h"
#include "player_window_record.h"
#include "state/program_exit.h"

namespace {

// The window's handle until the window is gone. User-interface thread.
win::HWND playerWindow = nullptr;

}  // namespace

void LoadPlayerWindow(PlayerSession& session) {
    playerWindow = win::CreateWindowFromRecord(win::records::PlayerWindow, [](win::HWND gone) {
        if (playerWindow == gone) playerWindow = nullptr;
        // The start-up window going away ends the program.
        EndProgram();
    });
    OnPlayerWindowCreated(session, playerWindow);
    win::ShowWindow(playerWindow, win::SW_SHOW);
}

void DestroyPlayerWindow() {
    win::DestroyRecordWindow(playerWindow);
}

bool PlayerWindowExists() {
    return playerWindow != nullptr;
}

void RaisePlayerWindow() {
    if (!playerWindow) return;
    if (win::IsIconic(playerWindow)) win::ShowWindow(playerWindow, win::SW_RESTORE);
    win::SetForegroundWindow(playerWindow);
}
