/*
 * Maps portable cache paths onto the current storage, and reads and writes settings through one
 * write-behind profile made on first use. Writes are flattened to one line and bounded, and the
 * first one refused as read-only raises a notice once per handler. FinishSettingsFlush, at exit,
 * pushes pending writes and waits for them and for disk syncs within one time bound.
 */
#include "state/settings.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/fs/files.h"
#include "platform/profile/write_behind_profile.h"
#include "platform/text/ansi_text.h"
#include "state/chapter_list.h"
#include "state/storage.h"
#include "state/stored_text.h"

std::string ChapterListCache(std::string_view albumId) {
    // The id goes into the path as it stands; ReadChapterListCache checks it with IsSafeAlbumId
    // first.
    return "/caches/lists/" + std::string(albumId) + ".txt";
}

bool IsSafeAlbumId(std::string_view albumId) {
    // Searched by characters, so a GBK trail byte equal to "\" does not refuse an id; any "/", "\"
    // or ".." does.
    return !albumId.empty() && text::FindAnsi(albumId, "/") == std::string_view::npos &&
           text::FindAnsi(albumId, "\\") == std::string_view::npos &&
           text::FindAnsi(albumId, "..") == std::string_view::npos;
}

std::string SettingsPath() {
    return CurrentStorage().settingsFile;
}

std::string CachePath(std::string_view path) {
    // The cache paths name the portable layout ("/caches/..."); the storage says where
    // that folder is.
    constexpr std::string_view portableCaches = "/caches";
    // "/caches/lists/7.txt" becomes the cache folder followed by "/lists/7.txt"; a path without
    // that prefix is appended whole.
    if (path.starts_with(portableCaches)) path.remove_prefix(portableCaches.size());
    return CurrentStorage().cacheFolder + std::string(path);
}

namespace {

// Made once and never destroyed: its thread may still be writing while the process's
// static objects go; the exit writes what is pending first (FinishSettingsFlush).
profile::WriteBehindProfile& SettingsFile() {
    static profile::WriteBehindProfile* const file = new profile::WriteBehindProfile;
    return *file;
}

}  // namespace

std::string ReadSetting(std::string_view key, std::string_view defaultValue) {
    return SettingsFile().Get(SettingsPath(), kSettingsSection, key, defaultValue);
}

std::string ReadSetting(std::string_view key) {
    std::string_view defaultValue;
    // Only these three keys have defaults here; any other unset key reads as empty.
    if (key == "album") defaultValue = kDefaultAlbum;
    if (key == "episode") defaultValue = kDefaultEpisode;
    if (key == "voice") defaultValue = kDefaultVoice;
    return ReadSetting(key, defaultValue);
}

int ReadSettingNumber(std::string_view key) {
    if (key == "episodeid" || key == "voice") return text::Atoi(ReadSetting(key));
    return text::LeadingInteger(ReadSetting(key));
}

namespace {

// User-interface thread.
std::function<void(std::string_view)> settingsNoticeHandler;
bool readOnlyNoticeGiven = false;

}  // namespace

void SetSettingsNoticeHandler(std::function<void(std::string_view notice)> handler) {
    settingsNoticeHandler = std::move(handler);
    // A new handler may be told again of a read-only file.
    readOnlyNoticeGiven = false;
}

void WriteSetting(std::string_view key, std::string_view value) {
    std::string oneLine(value);
    // Line breaks are dropped before bounding, so the value stays on its one line of the file.
    std::erase_if(oneLine, [](char c) { return c == '\r' || c == '\n'; });
    oneLine = BoundStoredText(oneLine);
    const profile::WriteBehindProfile::PutOutcome outcome =
        SettingsFile().Put(SettingsPath(), kSettingsSection, key, oneLine);
    // The notice goes once until a new handler is set, not at each refused write.
    if (outcome == profile::WriteBehindProfile::PutOutcome::ReadOnly && !readOnlyNoticeGiven &&
        settingsNoticeHandler) {
        readOnlyNoticeGiven = true;
        settingsNoticeHandler(kSettingsReadOnlyNotice);
    }
}

void FlushSettings() {
    SettingsFile().WriteSoon(true);
}

void FinishSettingsFlush() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    SettingsFile().WriteSoon(true);
    // Both waits share fs::kDiskSyncWaitBound: the disk syncs get only what the profile write
    // left, and never a negative wait.
    SettingsFile().WaitUntilWritten(fs::kDiskSyncWaitBound);
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    fs::WaitForDiskSyncs(std::max(fs::kDiskSyncWaitBound - spent, std::chrono::milliseconds(0)));
}

void ReadChapterListCache(ChapterList& chapterList) {
    const std::string albumId = ReadSetting("albumid");
    // A missing or unsafe id leaves the list as it was, as does a missing, unreadable or oversized
    // file.
    if (!IsSafeAlbumId(albumId)) return;
    if (std::optional<ChapterList> cached =
            ChapterList::FromCacheFile(CachePath(ChapterListCache(albumId))))
        chapterList = std::move(*cached);
}
