/*
 * Turns a StreamFacts snapshot into the text of a stream's status and mode replies, and checks the
 * time format it is given. The position and length come through callbacks that are called only for
 * the item that needs them; every other reply is read from the facts alone.
 */
#include "platform/mci/stream_replies.h"

#include "platform/mci/mci_errors.h"
#include "platform/text/ansi_text.h"

namespace mci {

const char* StreamModeText(const StreamFacts& facts) {
    // An end or a break outranks readiness, so a stream that broke off before it was ever ready
    // reads "stopped", not "not ready".
    if (facts.ended || facts.broken) return "stopped";
    if (!facts.prerolled) return "not ready";
    switch (facts.target) {
        case StreamTarget::Playing: return "playing";
        case StreamTarget::Paused: return "paused";
        case StreamTarget::Stopped: break;
    }
    return "stopped";
}

int StreamStatusReply(StatusItem item, std::optional<std::int64_t> track, const StreamFacts& facts,
                      const std::function<std::int64_t()>& positionMs,
                      const std::function<std::optional<std::int64_t>()>& lengthMs,
                      std::string& reply) {
    switch (item) {
        case StatusItem::Position: reply = std::to_string(positionMs()); break;
        case StatusItem::Length:
            // A stream is one track.
            if (track && *track != 1) return MCIERR_OUTOFRANGE;
            // A length the stream has not given reads as 0.
            reply = std::to_string(lengthMs().value_or(0));
            break;
        case StatusItem::Mode: reply = StreamModeText(facts); break;
        case StatusItem::Volume: reply = std::to_string(facts.volume); break;
        case StatusItem::MediaPresent: reply = "true"; break;
        case StatusItem::NumberOfTracks: reply = "1"; break;
        // A stream that was ready and then broke off reads "false".
        case StatusItem::Ready: reply = facts.prerolled && !facts.broken ? "true" : "false"; break;
        case StatusItem::Error: reply = facts.failure; break;
        case StatusItem::Speed: reply = std::to_string(facts.speed); break;
    }
    return 0;
}

int StreamTimeFormat(std::string_view format) {
    // Either name is accepted in any ASCII case, so "MS" and "Milliseconds" both pass.
    if (text::EqualsIgnoreCaseAnsi(format, "milliseconds") ||
        text::EqualsIgnoreCaseAnsi(format, "ms")) {
        return 0;
    }
    return MCIERR_BAD_TIME_FORMAT;
}

}  // namespace mci
