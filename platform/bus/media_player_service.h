#pragma once

// A media player's remote control on the user's session bus, as desktops expect it
// (MPRIS 2): media keys, sound menus and command-line controllers find the player
// under "org.mpris.MediaPlayer2.<name>", read what it plays and drive it. The service
// knows the protocol, not the player: the player hands it its state and its actions.
// Without a session bus nothing is published and nothing is said.
//
// Texts are UTF-8. Positions and lengths are microseconds, as the protocol counts them.
// Everything here runs on the user-interface thread, calls from the bus included.
//
// Windows has no session bus: there the desktop's media controls are the media keys.
// Publishing takes the four media keys as global hot keys where no other program holds
// them, and answers the media commands (WM_APPCOMMAND) that reach the program's focused
// windows; the controls are called as the bus calls them. Nothing is announced there:
// BusName is empty, Refresh and AnnounceSeeked do nothing, and nothing is watched.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bus {

enum class PlaybackStatus { Playing, Paused, Stopped };

struct TrackMetadata {
    // An object path naming the track (ObjectPathElement makes its parts); empty when
    // nothing is loaded.
    std::string trackId;
    std::string title;
    std::string album;
    std::vector<std::string> artists;
    // A local picture file, published as its file URL; empty for none.
    std::string artFile;
    // Changes whenever the picture's file changes. Not published: a change announces
    // the metadata again, so that desktops fetch the picture anew.
    std::int64_t artStamp = 0;
    std::optional<std::int64_t> lengthUs;

    bool operator==(const TrackMetadata&) const = default;
};

// Playback speed, for a player with a speed control. Without one the service answers
// the protocol's fixed 1.0 and ignores requests to change it.
struct RateRange {
    double rate = 1.0;
    double minimum = 1.0;
    double maximum = 1.0;

    bool operator==(const RateRange&) const = default;
};

struct MediaPlayerState {
    PlaybackStatus status = PlaybackStatus::Stopped;
    TrackMetadata track;
    // 0 to 1.
    double volume = 0;
    std::optional<RateRange> rate;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;

    bool operator==(const MediaPlayerState&) const = default;
};

// What the player answers and does. Each is called on the user-interface thread, only
// when set. The service checks the requests first: a seek goes to `setPosition` only
// when `canSeek`, lands inside the track (a seek past its end is `next`) and names the
// current track; a volume is finite and within 0 to 1.
struct MediaPlayerControls {
    std::function<MediaPlayerState()> state;
    std::function<std::int64_t()> positionUs;
    std::function<void()> raise;
    std::function<void()> quit;
    std::function<void()> playPause;
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> stop;
    std::function<void()> next;
    std::function<void()> previous;
    std::function<void(std::int64_t positionUs)> setPosition;
    std::function<void(double volume)> setVolume;
    // The hook for a speed control; only called when the state has a RateRange.
    std::function<void(double rate)> setRate;
};

struct MediaPlayerIdentity {
    // The bus name's last part: "org.mpris.MediaPlayer2.<name>".
    std::string name;
    // Shown by desktops ("Identity").
    std::string identity;
    // The desktop entry's name without ".desktop".
    std::string desktopEntry;
};

// How often the state of a playing player is compared with what was last announced,
// in milliseconds: a chapter that ends reaches the desktop within this time. Changes
// made through the bus go out at once, and so do those the user-interface thread makes
// while handling anything else (its own buttons, keys, a finished download): it
// compares once after each. A player that is not playing and not touched sets no timer.
inline constexpr int kStateWatchPeriodMs = 250;

// The track id desktops are given when nothing is loaded.
inline constexpr std::string_view kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

class MediaPlayerService {
  public:
    MediaPlayerService();
    // Withdraws.
    ~MediaPlayerService();
    MediaPlayerService(const MediaPlayerService&) = delete;
    MediaPlayerService& operator=(const MediaPlayerService&) = delete;

    // Publishes the player on the session bus. False, and nothing published, when
    // there is no session bus. When another process holds the name, this one takes
    // "<name>.instance<process id>", as the protocol suggests.
    bool Publish(const MediaPlayerIdentity& identity, MediaPlayerControls controls);
    bool Published() const;
    // The bus name held; empty while not published.
    std::string BusName() const;

    // Compares the player's state with the last one announced and announces what
    // changed. The watch does this periodically; a player may call it at once.
    void Refresh();
    // Whether a comparison is due: the watch of a playing player, or one after an event.
    bool Watching() const;
    // Tells the desktop that the position jumped (the protocol's "Seeked").
    void AnnounceSeeked(std::int64_t positionUs);

    // Releases the name and the object; a no-op while not published.
    void Withdraw();

  private:
    struct Session;
    std::unique_ptr<Session> session;
};

// `bytes` as one element of an object path: letters and digits stay, every other byte
// becomes "_" and two hex digits; empty becomes "_". Ids from outside (a book id from a
// web page) then always make a valid path, of at most kMaxPathElementBytes: a longer
// one ends in "_" and a 16-digit digest of the whole id.
inline constexpr std::size_t kMaxPathElementBytes = 128;
std::string ObjectPathElement(std::string_view bytes);

}  // namespace bus
