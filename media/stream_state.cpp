#include "media/stream_state.h"

StreamMode StreamModeFromText(std::string_view reply) {
    if (reply.empty()) return StreamMode::NotOpen;
    if (reply == "playing") return StreamMode::Playing;
    if (reply == "paused") return StreamMode::Paused;
    if (reply == "stopped") return StreamMode::Stopped;
    return StreamMode::NotReady;
}

std::optional<StreamFailure> StreamFailureFromReason(std::string_view reason) {
    if (reason.empty()) return std::nullopt;
    StreamFailure failure{.reason = std::string(reason)};
    const auto says = [&](std::string_view words) {
        return reason.find(words) != std::string_view::npos;
    };
    // The device prefixes whether a retry may help; below "lost", its reason tells
    // the cause in the transport's own words ("Could not connect", "Connection refused").
    if (reason.starts_with("unplayable")) {
        failure.kind = StreamFailureKind::Unplayable;
    } else if (says("stalled")) {
        failure.kind = StreamFailureKind::TimedOut;
    } else if (says("closed early")) {
        failure.kind = StreamFailureKind::ClosedEarly;
    } else if (says("onnect")) {
        failure.kind = StreamFailureKind::CannotConnect;
    } else {
        failure.kind = StreamFailureKind::Lost;
    }
    return failure;
}
