#include "platform/mci/stream_device.h"

#include <gst/audio/streamvolume.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/mci/audio_output.h"
#include "platform/mci/mci_errors.h"
#include "platform/mci/stream_address.h"
#include "platform/mci/stream_replies.h"
#include "platform/text/ansi_text.h"
#include "platform/text/code_page.h"

namespace mci {

namespace {

// How long a failed open waits for the failing element's reason.
constexpr GstClockTime kErrorWait = 500 * GST_MSECOND;

// An end of stream this far or more before the stream's length is a connection that
// closed early, not the end.
constexpr std::int64_t kEndToleranceMs = 1000;

// Reasons are short, printable ASCII: they reach a 128-byte reply.
constexpr std::size_t kReasonLength = 90;

// How often "play ... wait" looks at the bus.
constexpr GstClockTime kWaitPoll = 50 * GST_MSECOND;

constexpr std::int64_t kMaxVolume = 1000;

// The MCI error number for the error that stopped a stream from opening.
int ErrorFromMessage(GstMessage* message) {
    GError* parsed = nullptr;
    gst_message_parse_error(message, &parsed, nullptr);
    ErrorRef error(parsed);
    if (error && error->domain == GST_RESOURCE_ERROR) return MCIERR_FILE_NOT_FOUND;
    return MCIERR_INVALID_FILE;
}

std::string Printable(const char* text) {
    std::string out;
    for (const char* c = text; c && *c && out.size() < kReasonLength; ++c)
        out += (*c >= 0x20 && *c < 0x7F) ? *c : '?';
    return out;
}

// Whether the error means the stream can never play (trying again cannot help), and
// its words.
std::string ReasonFromMessage(GstMessage* message) {
    GError* parsed = nullptr;
    gst_message_parse_error(message, &parsed, nullptr);
    ErrorRef error(parsed);
    if (!error) return "lost: unknown error";
    if (error->domain == GST_RESOURCE_ERROR && (error->code == GST_RESOURCE_ERROR_NOT_FOUND ||
                                                error->code == GST_RESOURCE_ERROR_NOT_AUTHORIZED)) {
        return "unplayable: " + Printable(error->message);
    }
    const bool notAudio =
        (error->domain == GST_STREAM_ERROR &&
         (error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
          error->code == GST_STREAM_ERROR_WRONG_TYPE ||
          error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND ||
          error->code == GST_STREAM_ERROR_DECODE || error->code == GST_STREAM_ERROR_DEMUX ||
          error->code == GST_STREAM_ERROR_FORMAT)) ||
        (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN);
    if (notAudio) return "unplayable: not audio (" + Printable(error->message) + ")";
    return "lost: " + Printable(error->message);
}

}  // namespace

bool StreamDevicesReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = gst_init_check(nullptr, nullptr, nullptr); });
    return ready;
}

int StreamUriForElement(std::string_view element, std::string& uri) {
    if (std::string_view scheme = SchemeOf(element); !scheme.empty()) {
        if (!text::EqualsIgnoreCaseAnsi(scheme, "http") &&
            !text::EqualsIgnoreCaseAnsi(scheme, "https") &&
            !text::EqualsIgnoreCaseAnsi(scheme, "file")) {
            return MCIERR_INVALID_DEVICE_NAME;
        }
        uri = EscapeForUri(text::AnsiToUtf8Bytes(element));
        return 0;
    }
    std::string path = text::AnsiToUtf8Bytes(element);
    std::error_code ignored;
    if (path.empty() || !std::filesystem::is_regular_file(path, ignored))
        return MCIERR_FILE_NOT_FOUND;
    GStringRef fileUri(gst_filename_to_uri(path.c_str(), nullptr));
    if (!fileUri) return MCIERR_FILE_NOT_FOUND;
    uri = fileUri.get();
    return 0;
}

StreamDevice::StreamDevice(ElementRef playbin, std::chrono::milliseconds openWait)
    : pipeline(std::move(playbin)),
      bus(gst_element_get_bus(pipeline.get())),
      openWait(static_cast<GstClockTime>(openWait.count()) * GST_MSECOND) {}

// A pipeline is stopped before its last reference goes; the holders then release
// the bus and the pipeline.
StreamDevice::~StreamDevice() { gst_element_set_state(pipeline.get(), GST_STATE_NULL); }

int StreamDevice::Open(const std::string& uri, AudioOutput output, std::chrono::milliseconds wait,
                       std::unique_ptr<StreamDevice>& device) {
    ElementRef made = HoldNewElement(gst_element_factory_make("playbin", nullptr));
    if (!made) return MCIERR_CANNOT_LOAD_DRIVER;
    GstElement* playbin = made.get();
    std::unique_ptr<StreamDevice> opened(new StreamDevice(std::move(made), wait));

    g_object_set(playbin, "uri", uri.c_str(), nullptr);
    // Sound only: a picture inside the stream's tags needs no video output.
    gst_util_set_object_arg(G_OBJECT(playbin), "flags", "audio+soft-volume");
    if (ElementRef sink = MakeAudioSink(output))
        g_object_set(playbin, "audio-sink", sink.get(), nullptr);
    // Always in place, so that a change of speed is only a seek: at the normal rate it
    // passes the sound through.
    if (ElementRef tempo = HoldNewElement(gst_element_factory_make("scaletempo", nullptr))) {
        g_object_set(playbin, "audio-filter", tempo.get(), nullptr);
        opened->keepsPitch = true;
    }

    if (int error = opened->Preroll()) {
        // A network stream that failed inside the open (a refused connection can be
        // reported that fast) opens broken with its reason, as it would had the reason
        // come a moment later: the caller reads why and tries again or gives up, as for
        // any stream that broke off. A file, or a failure with no reason, fails the open.
        if (uri.starts_with("file:") || opened->failure.empty()) return error;
        opened->broken = true;
    }
    opened->TakeBusMessages();
    device = std::move(opened);
    return 0;
}

int StreamDevice::Preroll() {
    GstStateChangeReturn result = gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    if (result != GST_STATE_CHANGE_FAILURE) {
        result = gst_element_get_state(pipeline.get(), nullptr, nullptr, openWait);
    }
    if (result == GST_STATE_CHANGE_FAILURE) {
        int error = MCIERR_FILE_NOT_FOUND;
        // The element that failed can post its reason just after the state change fails.
        MessageRef message(gst_bus_timed_pop_filtered(bus.get(), kErrorWait, GST_MESSAGE_ERROR));
        if (message) {
            error = ErrorFromMessage(message.get());
            failure = ReasonFromMessage(message.get());
        }
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return error;
    }
    // Still on its way after the wait: the stream counts as not ready until it comes.
    prerolled = result != GST_STATE_CHANGE_ASYNC;
    return 0;
}

// A stream that broke off is opened again from its start.
int StreamDevice::Restart() {
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    gst_bus_set_flushing(bus.get(), TRUE);
    gst_bus_set_flushing(bus.get(), FALSE);
    prerolled = ended = broken = false;
    failure.clear();
    pendingFromMs.reset();
    lastPositionMs = 0;
    lengthMs.reset();
    appliedSpeed = kNormalSpeed;
    seeking = false;
    positionHeld = false;
    target = Target::Stopped;
    if (int error = Preroll()) {
        broken = true;
        return error;
    }
    return 0;
}

void StreamDevice::Fail(std::string reason) {
    if (!broken) failure = std::move(reason);
    broken = true;
}

// Also after every flushing seek; a seek is made here only when the place or the rate
// asked for differs, so it does not feed itself.
void StreamDevice::OnReady() {
    prerolled = true;
    seeking = false;
    if (!pendingFromMs) {
        if (speed != appliedSpeed && !broken && !ended) SeekTo(PositionMs());
        return;
    }
    std::int64_t from = *pendingFromMs;
    pendingFromMs.reset();
    std::optional<std::int64_t> length = LengthMs();
    if ((from > 0 && (!length || from < *length)) || speed != appliedSpeed) SeekTo(from);
    if (target == Target::Playing) gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
}

// The stream says it has ended; when that is well before its length, the connection
// closed early.
void StreamDevice::OnEnd() {
    gint64 position = 0;
    if (gst_element_query_position(pipeline.get(), GST_FORMAT_TIME, &position) && position >= 0)
        lastPositionMs = position / GST_MSECOND;
    std::optional<std::int64_t> length = LengthMs();
    if (length && lastPositionMs + kEndToleranceMs < *length) {
        Fail("lost: the stream closed early");
    } else {
        ended = true;
    }
}

void StreamDevice::HandleMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            OnEnd();
            break;
        case GST_MESSAGE_ERROR:
            Fail(ReasonFromMessage(message));
            break;
        case GST_MESSAGE_ASYNC_DONE:
            OnReady();
            break;
        case GST_MESSAGE_DURATION_CHANGED:
            lengthMs.reset();
            break;
        case GST_MESSAGE_TAG: {
            GstTagList* parsed = nullptr;
            gst_message_parse_tag(message, &parsed);
            TagListRef tags(parsed);
            guint rate = 0;
            if (gst_tag_list_get_uint(tags.get(), GST_TAG_BITRATE, &rate) ||
                gst_tag_list_get_uint(tags.get(), GST_TAG_NOMINAL_BITRATE, &rate)) {
                if (rate > 0) bitRate = rate;
            }
            break;
        }
        default: break;
    }
}

void StreamDevice::TakeBusMessages() {
    while (MessageRef message{gst_bus_pop(bus.get())}) HandleMessage(message.get());
}

// Every seek carries the rate: a seek without it would fall back to the normal one.
bool StreamDevice::SeekTo(std::int64_t positionMs) {
    if (!gst_element_seek(pipeline.get(), static_cast<double>(speed) / kNormalSpeed,
                          GST_FORMAT_TIME,
                          static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                          GST_SEEK_TYPE_SET, positionMs * GST_MSECOND, GST_SEEK_TYPE_NONE,
                          static_cast<gint64>(GST_CLOCK_TIME_NONE))) {
        return false;
    }
    appliedSpeed = speed;
    lastPositionMs = positionMs;
    ended = false;
    seeking = true;
    return true;
}

std::int64_t StreamDevice::PositionMs() {
    if (ended) return LengthMs().value_or(lastPositionMs);
    if (broken || !prerolled || seeking) return lastPositionMs;
    if (positionHeld && target != Target::Playing) return lastPositionMs;
    gint64 position = 0;
    if (gst_element_query_position(pipeline.get(), GST_FORMAT_TIME, &position) && position >= 0) {
        lastPositionMs = position / GST_MSECOND;
    }
    return lastPositionMs;
}

std::optional<std::int64_t> StreamDevice::LengthMs() {
    if (!lengthMs && prerolled && !broken) {
        gint64 duration = 0;
        if (gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &duration) &&
            duration > 0) {
            lengthMs = duration / GST_MSECOND;
        }
    }
    if (lengthMs || !prerolled || broken || bitRate == 0) return lengthMs;
    // The parser knows the length only after some time of playing; until then a stream
    // of constant bit rate lasts its size over its rate.
    gint64 bytes = 0;
    if (gst_element_query_duration(pipeline.get(), GST_FORMAT_BYTES, &bytes) && bytes > 0) {
        return bytes * 8 * 1000 / bitRate;
    }
    return std::nullopt;
}

StreamFacts StreamDevice::Facts() const {
    return {target, prerolled, ended, broken, volume, speed, failure};
}

int StreamDevice::Play(std::optional<std::int64_t> fromMs, bool wait) {
    TakeBusMessages();
    if (broken) {
        // Broken before any play (inside or just after the open): left so, for the
        // caller to read why and decide whether to try again. Broken off while played:
        // opened again from its start.
        if (!played) return 0;
        if (int error = Restart()) return error;
    }
    played = true;
    if (fromMs && !prerolled) {
        // Played from there once ready; the stream stays paused until then.
        if (*fromMs < 0) return MCIERR_OUTOFRANGE;
        pendingFromMs = *fromMs;
        target = Target::Playing;
        return 0;
    }
    if (fromMs) {
        std::optional<std::int64_t> length = LengthMs();
        if (*fromMs < 0 || (length && *fromMs > *length)) return MCIERR_OUTOFRANGE;
        if (!SeekTo(*fromMs)) return MCIERR_HARDWARE;
    } else if (ended) {
        // Played to its end: play again from the start.
        if (!SeekTo(0)) return MCIERR_HARDWARE;
    }
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        broken = true;
        return MCIERR_HARDWARE;
    }
    target = Target::Playing;
    positionHeld = false;
    while (wait && !ended && !broken) {
        if (MessageRef message{gst_bus_timed_pop(bus.get(), kWaitPoll)}) {
            HandleMessage(message.get());
        }
    }
    return 0;
}

int StreamDevice::Pause() {
    TakeBusMessages();
    if (ended || broken) return 0;
    if (!positionHeld) lastPositionMs = PositionMs();
    positionHeld = true;
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    target = Target::Paused;
    return 0;
}

int StreamDevice::Resume() {
    TakeBusMessages();
    if (target != Target::Paused || ended || broken) return 0;
    return Play(std::nullopt, false);
}

int StreamDevice::Stop() {
    TakeBusMessages();
    if (!broken) gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    target = Target::Stopped;
    return 0;
}

int StreamDevice::Seek(SeekTarget seekTarget, std::int64_t positionMs) {
    TakeBusMessages();
    if (broken) {
        if (int error = Restart()) return error;
    }
    if (!prerolled) return MCIERR_DEVICE_NOT_READY;
    std::optional<std::int64_t> length = LengthMs();
    std::int64_t to = 0;
    switch (seekTarget) {
        case SeekTarget::Start: to = 0; break;
        case SeekTarget::End:
            if (!length) return MCIERR_HARDWARE;
            to = *length;
            break;
        case SeekTarget::Position:
            if (positionMs < 0 || (length && positionMs > *length)) return MCIERR_OUTOFRANGE;
            to = positionMs;
            break;
    }
    // Seeking leaves the device stopped at the new place.
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    target = Target::Stopped;
    if (!SeekTo(to)) return MCIERR_HARDWARE;
    positionHeld = true;
    return 0;
}

int StreamDevice::Status(StatusItem item, std::optional<std::int64_t> track, std::string& reply) {
    TakeBusMessages();
    return StreamStatusReply(
        item, track, Facts(), [this] { return PositionMs(); }, [this] { return LengthMs(); }, reply);
}

int StreamDevice::SetTimeFormat(std::string_view format) { return StreamTimeFormat(format); }

int StreamDevice::SetVolume(std::int64_t level) {
    if (level < 0 || level > kMaxVolume) return MCIERR_OUTOFRANGE;
    // Loudness follows the cube of the amplitude closely enough that equal steps of
    // the level sound like equal steps.
    double linear = gst_stream_volume_convert_volume(
        GST_STREAM_VOLUME_FORMAT_CUBIC, GST_STREAM_VOLUME_FORMAT_LINEAR,
        static_cast<double>(level) / kMaxVolume);
    g_object_set(pipeline.get(), "volume", linear, nullptr);
    volume = level;
    return 0;
}

int StreamDevice::SetSpeed(std::int64_t asked) {
    if (asked < kMinSpeed || asked > kMaxSpeed) return MCIERR_OUTOFRANGE;
    // Without scaletempo a faster rate would raise the voice: refused.
    if (!keepsPitch && asked != kNormalSpeed) return MCIERR_UNSUPPORTED_FUNCTION;
    TakeBusMessages();
    speed = asked;
    // A stream not ready, ended or broken takes the rate at its next start.
    if (!prerolled || ended || broken || speed == appliedSpeed) return 0;
    return SeekTo(PositionMs()) ? 0 : MCIERR_HARDWARE;
}

}  // namespace mci
