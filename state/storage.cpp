#include "state/storage.h"

#include <optional>

#include "platform/fs/files.h"
#include "platform/fs/folders.h"

namespace {

// The decision and the run directory it was made for. User-interface thread.
struct StorageChoice {
    std::string runDirectory;
    Storage storage;
};
std::optional<StorageChoice> choice;

Storage Decide(const std::string& runDirectory) {
    Storage storage;
    if (fs::CanWriteInFolder(runDirectory)) {
        storage.mode = StorageMode::Portable;
        storage.settingsFile = runDirectory + "/config.ini";
        storage.cacheFolder = runDirectory + "/caches";
        storage.writable = true;
    } else {
        storage.mode = StorageMode::PerUser;
        const std::string configFolder = fs::UserConfigFolder();
        const std::string cacheBase = fs::UserCacheFolder();
        const std::string name(kUserFolderName);
        // With no home at all, nothing is written, and reading falls back to what lies
        // beside the program (a copied config.ini still shows its book).
        const std::string settingsFolder =
            configFolder.empty() ? runDirectory : configFolder + "/" + name;
        storage.settingsFile = settingsFolder + "/config.ini";
        storage.cacheFolder = cacheBase.empty() ? runDirectory + "/caches" : cacheBase + "/" + name;
        storage.writable = !configFolder.empty() && fs::MakeFolders(settingsFolder) &&
                           fs::CanWriteInFolder(settingsFolder);
    }
    // Covers, results and chapter lists are lost without these; both modes make them.
    const bool cachesMade = fs::MakeFolders(storage.cacheFolder + "/lists") &&
                            fs::CanWriteInFolder(storage.cacheFolder);
    storage.writable = storage.writable && cachesMade;
    return storage;
}

}  // namespace

const Storage& CurrentStorage() {
    const std::string runDirectory = fs::RunDirectory();
    if (!choice || choice->runDirectory != runDirectory) {
        choice = StorageChoice{runDirectory, Decide(runDirectory)};
    }
    return choice->storage;
}
