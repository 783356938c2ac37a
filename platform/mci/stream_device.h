#pragma once

#ifdef _WIN32
// The Windows edition plays over a Media Foundation Media Session.
#include "platform/mci/windows/stream_device.h"
#else

// The stream device: one MP3 stream (a file or an http/https address) played by
// GStreamer's playbin, with the MCI verbs it answers. Used under the device table's
// lock only; GStreamer's own threads never call into it: its bus is read on the
// caller's thread at the start of each command.

#include <gst/gst.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mci/command_parser.h"
#include "platform/mci/gst_holders.h"
#include "platform/mci/mci.h"
#include "platform/mci/stream_replies.h"

namespace mci {

// The URI GStreamer is given for an element (code page 936): http, https and file
// addresses with the characters a URI cannot hold escaped, or a local file that
// exists. Returns 0 or the MCI error number for an element that cannot be a stream.
int StreamUriForElement(std::string_view element, std::string& uri);

// Whether GStreamer has started in this process (started at the first call).
bool StreamDevicesReady();

class StreamDevice {
public:
    // Builds the pipeline for `uri` and waits up to `wait` until the stream is ready to
    // play. A stream that is still not ready after the wait opens all the same, in the
    // mode "not ready", and starts when its data comes; with no wait, opening never
    // holds up the caller on the network. Returns 0 or the MCI error number of a stream
    // that cannot be played at all.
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
    // The playing rate in thousandths (kMinSpeed to kMaxSpeed), pitch kept; a stream
    // not ready yet takes it when it is.
    int SetSpeed(std::int64_t speed);

    static constexpr std::int64_t kNormalSpeed = 1000;
    static constexpr std::int64_t kMinSpeed = 500;
    static constexpr std::int64_t kMaxSpeed = 3000;

private:
    using Target = StreamTarget;

    StreamDevice(ElementRef playbin, std::chrono::milliseconds openWait);
    int Preroll();
    void Fail(std::string reason);
    void OnReady();
    void OnEnd();
    int Restart();
    void HandleMessage(GstMessage* message);
    void TakeBusMessages();
    bool SeekTo(std::int64_t positionMs);
    std::int64_t PositionMs();
    std::optional<std::int64_t> LengthMs();
    // What the status replies are made of.
    StreamFacts Facts() const;

    ElementRef pipeline;
    BusRef bus;  // the pipeline's
    GstClockTime openWait;

    Target target = Target::Stopped;
    bool prerolled = false;  // the stream has been ready to play
    bool ended = false;      // played to its end
    bool broken = false;     // an error stopped it (a lost connection, bad data)
    bool played = false;     // a play has been asked for since the open
    std::int64_t lastPositionMs = 0;
    std::optional<std::int64_t> lengthMs;  // as the stream's parser gives it
    std::int64_t bitRate = 0;              // bits per second, from the stream's tags
    std::int64_t volume = 1000;
    // The rate asked for, and the rate of the stream's current segment (every seek
    // carries the rate; a stream made afresh plays at the normal one).
    std::int64_t speed = kNormalSpeed;
    std::int64_t appliedSpeed = kNormalSpeed;
    bool keepsPitch = false;  // scaletempo is in the pipeline
    // A flushing seek is on its way: until it is done the pipeline's position is stale
    // and the place sought is the answer.
    bool seeking = false;
    // Paused or stopped at a known place (a pause, a seek): the place is the answer
    // until it plays again, whatever the pipeline says while it settles.
    bool positionHeld = false;
    // "play from" given before the stream was ready: applied when it is.
    std::optional<std::int64_t> pendingFromMs;
    // Why the stream broke off: "unplayable: ..." when it can never play (not found,
    // not audio), "lost: ..." when trying again may help (network, early end).
    std::string failure;
};

}  // namespace mci

#endif  // _WIN32
