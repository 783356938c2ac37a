#pragma once

// Where the settings file and the caches live. Portable, as the program always did:
// config.ini and caches/ beside the program, when the program's folder can be written.
// Otherwise per user, after the desktop's base directory rules:
// $XDG_CONFIG_HOME/velmorandis/config.ini and $XDG_CACHE_HOME/velmorandis/ (by default
// under ~/.config and ~/.cache). User-interface thread only.

#include <string>
#include <string_view>

enum class StorageMode { Portable, PerUser };

struct Storage {
    StorageMode mode = StorageMode::Portable;
    std::string settingsFile;
    // What caches/ is in portable mode: cover.jpg, search.txt and lists/.
    std::string cacheFolder;
    // False when neither the program's folder nor the per-user folders can be written:
    // nothing the listener does will be kept.
    bool writable = true;
};

// Shown once, in the book title's place at start, when nothing can be written.
inline constexpr std::string_view kNothingWritableNotice =
    "设置和缓存无法保存：程序文件夹和用户文件夹都不可写";

// The program's folder under the per-user base folders.
inline constexpr std::string_view kUserFolderName = "velmorandis";

// The storage for the current run directory, decided on first use and again whenever
// the run directory changes. Deciding makes the folders that are missing: the cache
// folder and its lists/ in either mode, and the settings folder per user.
const Storage& CurrentStorage();
