#pragma once

// What a stream device is doing and why a stream broke off, as types. The device
// answers these as text (the MCI replies "playing", "unplayable: ..."); they are read
// here once, so nothing above this folder compares the device's words.

#include <optional>
#include <string>
#include <string_view>

enum class StreamMode {
    // Nothing open under the alias (or no device chosen): the device answers nothing.
    NotOpen,
    // Open but neither playing, paused nor stopped: still waiting for its data, or any
    // other word the device may use for a busy state (seeking, door open).
    NotReady,
    Playing,
    Paused,
    // Ended, broken off, or stopped by a command.
    Stopped,
};

enum class StreamFailureKind {
    // Can never play: not found, not authorized, not audio, or an address that does
    // not open. Trying again cannot help.
    Unplayable,
    // The connection could not be made (refused, unreachable).
    CannotConnect,
    // The connection closed well before the stream's end.
    ClosedEarly,
    // No data came for too long.
    TimedOut,
    // Any other break that trying again may mend.
    Lost,
};

// Why a stream stopped short of its end: the kind decides what the player does, the
// reason is the whole text shown to the listener.
struct StreamFailure {
    StreamFailureKind kind = StreamFailureKind::Lost;
    std::string reason;
};

// The device's reply to "status <alias> mode".
StreamMode StreamModeFromText(std::string_view reply);

// The device's reply to "status <alias> error": no failure when empty.
std::optional<StreamFailure> StreamFailureFromReason(std::string_view reason);
