#include "app/program.h"

#include "catalogue/catalogue_client.h"
#include "catalogue/search_window_handlers.h"
#include "desktop_control/player_remote.h"
#include "platform/fs/files.h"
#include "platform/win/message_loop.h"
#include "platform/win/window_widget.h"
#include "player/playback.h"
#include "player/player_state.h"
#include "player/player_window.h"
#include "skin/skin_engine.h"
#include "state/process_objects.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "state/storage.h"

namespace {

// The catalogue client of the running program, for the exit routine.
CatalogueClient* runningCatalogue = nullptr;

}  // namespace

int RunProgram() {
    CatalogueClient catalogue;
    return RunProgram(catalogue);
}

int RunProgram(CatalogueClient& catalogue) {
    runningCatalogue = &catalogue;
    // Writes killed before their rename leave temporaries beside the files they replace.
    const Storage& storage = CurrentStorage();
    const std::string settingsFolder =
        storage.settingsFile.substr(0, storage.settingsFile.rfind('/'));
    for (const std::string& folder :
         {settingsFolder, storage.cacheFolder, storage.cacheFolder + "/lists"}) {
        fs::RemoveStaleTemporaries(folder);
    }
    CreateProcessObjects();
    RegisterExitRoutine(OnProgramExit);
    // The player's search button opens the search window, owned by the player window.
    loadSearchWindow = [&catalogue] { LoadSearchWindow(catalogue, skin.GetWindowHandle()); };
    LoadPlayerWindow();
    // Media keys and the desktop's sound menu, where there is a session bus.
    PublishPlayerRemote();
    win::RunMessageLoop();
    // Either way out leaves the same order: the window is gone, then the exit routine runs.
    WithdrawPlayerRemote();
    DestroyPlayerWindow();
    RunExitRoutine();
    // The search button's handler held this run's catalogue client.
    loadSearchWindow = {};
    runningCatalogue = nullptr;
    return 0;
}

void OnProgramExit() {
    // The place inside the chapter, before the player goes, and on the disk.
    SaveBookPlace();
    FinishSettingsFlush();
    DestroySkin();
    FreePlayerTexts();
    DestroyProcessObjects();
    if (runningCatalogue) {
        runningCatalogue->nextPageAddress.clear();
        runningCatalogue->nextPageAddress.shrink_to_fit();
    }
}
