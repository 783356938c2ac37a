#include "app/program.h"

#include "catalogue/search_window.h"
#include "catalogue/site_search.h"
#include "desktop_control/player_remote.h"
#include "platform/fs/files.h"
#include "platform/win/message_loop.h"
#include "player/playback.h"
#include "player/player_session.h"
#include "player/player_window.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "state/storage.h"

int RunProgram(PlayerSession& session) {
    // Writes killed before their rename leave temporaries beside the files they replace.
    const Storage& storage = CurrentStorage();
    const std::string settingsFolder =
        storage.settingsFile.substr(0, storage.settingsFile.rfind('/'));
    for (const std::string& folder :
         {settingsFolder, storage.cacheFolder, storage.cacheFolder + "/lists"}) {
        fs::RemoveStaleTemporaries(folder);
    }
    RegisterExitRoutine([&session] { OnProgramExit(session); });
    // The player's search button opens the search window, owned by the player window.
    UseCataloguePlayer(session);
    session.loadSearchWindow = [&session] {
        LoadSearchWindowOwnedBy(session.skin.GetWindowHandle());
    };
    LoadPlayerWindow(session);
    // Media keys and the desktop's sound menu, where there is a session bus.
    PublishPlayerRemote(session);
    win::RunMessageLoop();
    // Either way out leaves the same order: the window is gone, then the exit routine runs.
    WithdrawPlayerRemote();
    DestroyPlayerWindow();
    RunExitRoutine();
    return 0;
}

void OnProgramExit(PlayerSession& session) {
    // The place inside the chapter, before the player goes, and on the disk.
    SaveBookPlace(session);
    FinishSettingsFlush();
    DestroySkin(session);
    FreePlayerTexts(session);
    DestroyPlayerObjects(session);
    nextPageAddress.clear();
    nextPageAddress.shrink_to_fit();
}
