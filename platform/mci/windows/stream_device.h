#pragma once

// The stream device on Windows: one MP3 stream (a file or an http/https address)
// played by a Media Foundation Media Session. A network stream's bytes come through
// our own byte stream over platform/net (Range requests), a file's from the file.
// The session is made on a thread of the device's own, so that opening never holds up
// the caller on the network; the device is used under the device table's lock only,
// and reads the session's events on the caller's thread at the start of each command.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mci/command_parser.h"
#include "platform/mci/mci.h"
#include "platform/mci/stream_replies.h"

namespace mci {

// The address the device is opened with for an element (code page 936): http and
// https addresses with the characters an address cannot hold escaped, or "file:"
// followed by the UTF-8 path of a local file that exists (from a path or a file
// address). Returns 0 or the MCI error number for an element that cannot be a stream.
int StreamUriForElement(std::string_view element, std::string& uri);

// Whether Media Foundation has started in this process (started at the first call).
bool StreamDevicesReady();

class StreamDevice {
public:
    // Starts making the session for `uri` and waits up to `wait` until the stream is
    // ready to play. A stream that is still not ready after the wait opens all the
    // same, in the mode "not ready", and starts when it is. Returns 0 or the MCI error
    // number of a stream that cannot be played at all.
    static int Open(const std::string& uri, AudioOutput output, std::chrono::milliseconds wait,
                    std::unique_ptr<StreamDevice>& device);

    ~StreamDevice();
    StreamDevice(const StreamDevice&) = delete;
    StreamDevice& operator=(const StreamDevice&) = delete;

    // Each returns 0 or an MCI error number. Positions are in milliseconds.
    int Play(std::optional<std::int64_t> fromMs, bool wait);
    int Pause();
    int Resume();
    int Stop();
    int Seek(SeekTarget target, std::int64_t positionMs);
    int Status(StatusItem item, std::optional<std::int64_t> track, std::string& reply);
    int SetTimeFormat(std::string_view format);
    // `level` from 0 to 1000.
    int SetVolume(std::int64_t level);
    // The playing rate in thousandths (kMinSpeed to kMaxSpeed); the streaming audio
    // renderer keeps the pitch. A stream not ready yet takes it when it is.
    int SetSpeed(std::int64_t speed);

    static constexpr std::int64_t kNormalSpeed = 1000;
    static constexpr std::int64_t kMinSpeed = 500;
    static constexpr std::int64_t kMaxSpeed = 3000;

private:
    using Target = StreamTarget;
    // What the making thread shares with the device (stream_device.cpp).
    struct Preparation;
    // The session and the objects around it, once made.
    struct Media;

    StreamDevice(std::string uri, AudioOutput output, std::chrono::milliseconds openWait);
    // Starts the making thread and waits up to `wait` for it; 0 or the MCI error
    // number of a stream that failed within the wait.
    int Prepare(std::chrono::milliseconds wait);
    // Takes the session once it is made (or the failure), then the session's events.
    void TakeEvents();
    void Adopt();
    void Release();
    int Restart();
    void Fail(std::string reason);
    void OnEnd();
    bool StartAt(std::int64_t positionMs);
    bool StartHere();
    void PauseSession();
    void ApplySpeed();
    void ApplyVolume();
    std::int64_t PositionMs();
    std::optional<std::int64_t> LengthMs() const;
    // What the status replies are made of.
    StreamFacts Facts() const;

    const std::string uri;
    const AudioOutput output;
    const std::chrono::milliseconds openWait;
    // The making in progress; null once taken.
    std::shared_ptr<Preparation> preparation;
    std::unique_ptr<Media> media;

    Target target = Target::Stopped;
    bool prerolled = false;  // the session is made: the stream is ready to play
    bool ended = false;      // played to its end
    bool broken = false;     // an error stopped it (a lost connection, bad data)
    bool played = false;     // a play has been asked for since the open
    bool running = false;    // the session was started and not paused since
    // A start is on its way: until the session says it has started, the place asked
    // for is the answer.
    bool starting = false;
    // Paused or stopped at a known place (a pause, a seek): the place is the answer
    // until it plays again.
    bool positionHeld = false;
    std::int64_t lastPositionMs = 0;
    // Where the next play starts when it names no place (after a seek).
    std::optional<std::int64_t> startFromMs;
    // "play from" given before the stream was ready: applied when it is.
    std::optional<std::int64_t> pendingFromMs;
    std::int64_t volume = 1000;
    // The rate asked for, and the rate the session has (0: none yet).
    std::int64_t speed = kNormalSpeed;
    std::int64_t appliedSpeed = 0;
    // Why the stream broke off: "unplayable: ..." when it can never play (not found,
    // not audio), "lost: ..." when trying again may help (network, early end).
    std::string failure;
};

}  // namespace mci
