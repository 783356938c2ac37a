#include "desktop_control/player_remote.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/code_page.h"
#include "player/listening.h"
#include "player/playback.h"
#include "player/player_actions.h"
#include "player/player_session.h"
#include "player/player_window.h"
#include "skin/skin_engine.h"
#include "state/program_exit.h"
#include "state/settings.h"

namespace {

// What the desktop control keeps between its reads of the player's state. The state is
// read after every event the user-interface thread handles and periodically while
// playing, so what the shown book's settings and cover file say is read once for each
// book shown, not at every read. User-interface thread.
struct RemoteMemory {
    bus::MediaPlayerService service;
    // The published copy of the cover, and whether the copies an earlier run left are
    // gone.
    std::string lastCopy;
    bool sweptEarlierCopies = false;
    // The shown book as last read: the ShowBook count it was read at (none: to be read),
    // its album id, its artists (UTF-8) and its cover.
    std::optional<std::uint32_t> readAt;
    std::string albumId;
    std::vector<std::string> artists;
    std::string artFile;
    std::int64_t artStamp = 0;
};
RemoteMemory remote;
bus::MediaPlayerService& service = remote.service;

// The player window's state is only there while the engine holds the window.
bool PlayerShown(PlayerSession& session) {
    return session.skin.GetWindowHandle() != nullptr;
}

bus::PlaybackStatus Status(PlayerSession& session) {
    switch (CurrentPlaybackState(session)) {
        case PlaybackState::Playing:
            // Nothing is heard while a lost stream waits to be tried again.
            return StreamReconnecting(session) ? bus::PlaybackStatus::Paused
                                               : bus::PlaybackStatus::Playing;
        case PlaybackState::Paused:
            return bus::PlaybackStatus::Paused;
        case PlaybackState::Stopped:
            break;
    }
    // A place kept for the next play (after a restart, a book reopened) is a pause to
    // come back to, as the window shows it.
    return PlaceWaitingForPlay(session) ? bus::PlaybackStatus::Paused
                                        : bus::PlaybackStatus::Stopped;
}

// The cover is published under a name of its own for each book and version of the
// file (a desktop keeps pictures by address): a copy beside the cached cover, the
// previous copy removed, so there is at most one.
std::string CoverCopyFor(const std::string& albumId, std::int64_t stamp,
                         const std::string& coverFile) {
    std::string& lastCopy = remote.lastCopy;
    if (!remote.sweptEarlierCopies) {
        // Copies an earlier run left: only the current one is kept.
        remote.sweptEarlierCopies = true;
        std::error_code error;
        for (std::filesystem::directory_iterator
                 entry(std::filesystem::path(coverFile).parent_path(), error),
             end;
             !error && entry != end; entry.increment(error)) {
            const std::string file = entry->path().filename().string();
            std::error_code ignored;
            if (file.starts_with("cover-") && file.ends_with(".jpg"))
                std::filesystem::remove(entry->path(), ignored);
        }
    }
    char version[17];
    std::snprintf(version, sizeof version, "%016llx", static_cast<unsigned long long>(stamp));
    const std::string name = "cover-" + bus::ObjectPathElement(albumId) + "-" + version + ".jpg";
    const std::filesystem::path copy = std::filesystem::path(coverFile).parent_path() / name;
    // Called once for each book shown: the copy is made again even when its name is
    // the same, in case the desktop or the listener removed it meanwhile.
    std::error_code error;
    std::filesystem::copy_file(coverFile, copy, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) return coverFile;  // a folder we cannot write to: the shared file still shows
    if (!lastCopy.empty() && lastCopy != copy.string()) std::filesystem::remove(lastCopy, error);
    lastCopy = copy.string();
    return lastCopy;
}

// The cached cover, when there is one, with a stamp that changes with its file.
void ReadCover(RemoteMemory& memory) {
    memory.artFile.clear();
    memory.artStamp = 0;
    const std::string path = CachePath(kCoverCache);
    const std::optional<std::uint64_t> size = fs::FileSize(path);
    if (!size || *size == 0) return;
    const std::string file = text::AnsiToUtf8Bytes(path);
    std::error_code error;
    const auto written = std::filesystem::last_write_time(file, error);
    const auto ticks = error ? 0 : written.time_since_epoch().count();
    memory.artStamp = static_cast<std::int64_t>(ticks) ^ static_cast<std::int64_t>(*size);
    memory.artFile = CoverCopyFor(memory.albumId, memory.artStamp, file);
}

// The shown book's album id, artists and cover, read again only when a book was shown
// (ShowBook) or the playback changed since the last read.
const RemoteMemory& ShownBookFacts(PlayerSession& session) {
    if (remote.readAt == session.shownBookChanges) return remote;
    remote.readAt = session.shownBookChanges;
    remote.albumId = ReadSetting("albumid");
    remote.artists.clear();
    // Who reads the book, then who wrote it, as the catalogue lists them.
    for (const char* key : {"narrator", "author"}) {
        const std::string name = ReadSetting(key);
        if (!name.empty()) remote.artists.push_back(text::AnsiToUtf8Bytes(name));
    }
    ReadCover(remote);
    return remote;
}

bus::TrackMetadata CurrentTrack(PlayerSession& session) {
    bus::TrackMetadata track;
    if (!IsStreamAddress(session.streamUrl)) return track;
    const RemoteMemory& book = ShownBookFacts(session);
    track.trackId = ChapterTrackId(book.albumId, session.chapterIndex);
    track.title = text::AnsiToUtf8Bytes(session.chapterTitle);
    track.album = text::AnsiToUtf8Bytes(session.albumTitle);
    track.artists = book.artists;
    if (!book.artFile.empty()) {
        track.artFile = book.artFile;
        track.artStamp = book.artStamp;
    }
    if (const std::int64_t lengthMs = ChapterLengthMs(session); lengthMs > 0)
        track.lengthUs = lengthMs * 1000;
    return track;
}

// Each action only while the player window is there to act on.
std::function<void()> WhenShown(PlayerSession& session, void (*action)(PlayerSession&)) {
    return [&session, action] {
        if (PlayerShown(session)) action(session);
    };
}

void Play(PlayerSession& session) {
    if (!session.playRequested) PlayPressed(session);
}
void Pause(PlayerSession& session) {
    if (session.playRequested) PausePressed(session);
}

}  // namespace

std::string ChapterTrackId(const std::string& albumId, int index) {
    return "/org/velmorandis/book/" + bus::ObjectPathElement(albumId) + "/chapter/" +
           std::to_string(std::max(0, index));
}

bus::MediaPlayerState PlayerRemoteState(PlayerSession& session) {
    bus::MediaPlayerState state;
    if (!PlayerShown(session)) return state;
    state.status = Status(session);
    state.track = CurrentTrack(session);
    state.volume = std::clamp(session.volumeLevel / 1000.0, 0.0, 1.0);
    state.canPlay = IsStreamAddress(session.streamUrl);
    state.canPause = state.canPlay;
    state.canSeek = state.canPlay && state.track.lengthUs.has_value();
    // The same neighbours NextChapter and PreviousChapter would move to.
    state.canGoNext = HasNextChapter(session);
    state.canGoPrevious = HasPreviousChapter(session);
    // The listening speed, in the tenths the menu and the keys step by.
    state.rate = bus::RateRange{.rate = CurrentSpeed(session) / 10.0,
                                .minimum = kMinSpeedTenths / 10.0,
                                .maximum = kMaxSpeedTenths / 10.0};
    return state;
}

bool PublishPlayerRemote(PlayerSession& session) {
    // A new chapter or state, a volume or a speed goes out at once, whatever made it;
    // the service compares after events and, while playing, periodically for the rest.
    // A playback change (a chapter, a book opened) reads the shown book again.
    AddPlaybackListener(session, [] {
        remote.readAt.reset();
        service.Refresh();
    });
    AddListeningListener(session, [] { service.Refresh(); });
    bus::MediaPlayerControls controls;
    controls.state = [&session] { return PlayerRemoteState(session); };
    controls.raise = RaisePlayerWindow;
    controls.quit = WhenShown(session, Quit);
    controls.playPause = WhenShown(session, TogglePlayPause);
    controls.play = WhenShown(session, Play);
    controls.pause = WhenShown(session, Pause);
    // Stopping keeps the listener's place, as the pause button does.
    controls.stop = WhenShown(session, Pause);
    controls.next = WhenShown(session, NextChapter);
    controls.previous = WhenShown(session, PreviousChapter);
    controls.positionUs = [&session] {
        return PlayerShown(session) ? ChapterPositionMs(session) * 1000 : 0;
    };
    controls.setPosition = [&session](std::int64_t positionUs) {
        if (PlayerShown(session)) MoveInChapter(session, positionUs / 1000);
    };
    controls.setVolume = [&session](double volume) {
        if (PlayerShown(session))
            SetVolumeLevel(session, static_cast<std::int32_t>(std::lround(volume * 1000)));
    };
    // To the nearest step the menu offers; kept for the book as a choice there is.
    controls.setRate = [&session](double rate) {
        if (PlayerShown(session))
            SetSpeed(session, static_cast<std::int32_t>(std::lround(rate * 10)));
    };
    return service.Publish(
        {.name = kRemoteName, .identity = kRemoteIdentity, .desktopEntry = kRemoteDesktopEntry},
        std::move(controls));
}

void WithdrawPlayerRemote() {
    service.Withdraw();
    remote.readAt.reset();
}

std::string PlayerRemoteBusName() {
    return service.BusName();
}

bool PlayerRemoteWatching() {
    return service.Watching();
}
