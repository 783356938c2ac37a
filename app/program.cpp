#include "app/program.h"

#include "catalogue/catalogue_client.h"
#include "catalogue/new_chapters.h"
#include "catalogue/search_window.h"
#include "catalogue/search_window_handlers.h"
#include "catalogue/shelf_view.h"
#include "desktop_control/player_remote.h"
#include "platform/fs/files.h"
#include "platform/win/message_loop.h"
#include "platform/win/timers.h"
#include "player/chapter_cache.h"
#include "player/playback.h"
#include "player/player_window.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "state/storage.h"

int RunProgram(PlayerSession& session) {
    CatalogueClient catalogue;
    return RunProgram(session, catalogue);
}

int RunProgram(PlayerSession& session, CatalogueClient& catalogue) {
    // Writes killed before their rename leave temporaries beside the files they replace.
    const Storage& storage = CurrentStorage();
    const std::string settingsFolder =
        storage.settingsFile.substr(0, storage.settingsFile.rfind('/'));
    for (const std::string& folder :
         {settingsFolder, storage.cacheFolder, storage.cacheFolder + "/lists"}) {
        fs::RemoveStaleTemporaries(folder);
    }
    RegisterExitRoutine([&session, &catalogue] { OnProgramExit(session, catalogue); });
    // The player's search button opens the search window, owned by the player window.
    catalogue.session = &session;
    session.loadSearchWindow = [&session, &catalogue] {
        LoadSearchWindow(catalogue, session.skin.GetWindowHandle());
    };
    session.openShelfBook = [&catalogue](const std::string& bookId) {
        OpenShelfBook(catalogue, bookId);
    };
    LoadPlayerWindow(session);
    // New chapters of followed books, looked for a while after the player is shown.
    NewChapterWatch newChapters(catalogue);
    newChapters.Start();
    // The next chapters on disk; an offline download's progress in the search window.
    AttachChapterCache(session);
    AddDownloadListener(session, [&session, &catalogue] {
        if (catalogue.searchWindow)
            catalogue.searchWindow->ShowStatus(
                DownloadProgressText(OfflineDownloadProgress(session)));
    });
    // Media keys and the desktop's sound menu, where there is a session bus: published
    // from the message loop, once the window's first frame has gone out, since joining
    // the bus takes round trips to it that the window need not wait for.
    win::UINT_PTR publishTimer = 0;
    publishTimer = win::SetTimer(nullptr, 0, 0,
                                 [&session, &publishTimer](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
                                     win::KillTimer(nullptr, publishTimer);
                                     publishTimer = 0;
                                     PublishPlayerRemote(session);
                                 });
    win::RunMessageLoop();
    if (publishTimer != 0) win::KillTimer(nullptr, publishTimer);
    // Either way out leaves the same order: the window is gone, then the exit routine runs.
    WithdrawPlayerRemote();
    DestroyPlayerWindow();
    RunExitRoutine();
    session.loadSearchWindow = nullptr;
    session.openShelfBook = nullptr;
    return 0;
}

void OnProgramExit(PlayerSession& session, CatalogueClient& catalogue) {
    // The place inside the chapter, before the player goes, and on the disk.
    SaveBookPlace(session);
    // A download in progress ends before anything it would report to goes.
    DetachChapterCache(session);
    FinishSettingsFlush();
    DestroySkin(session);
    FreePlayerTexts(session);
    DestroyPlayerObjects(session);
    catalogue.nextPageAddress.clear();
    catalogue.nextPageAddress.shrink_to_fit();
}
