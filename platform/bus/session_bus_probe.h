#pragma once

// Whether the user's session bus answers, asked within a deadline. The bus library
// waits without end for a bus that accepts a connection and never answers (a stopped
// or wedged bus daemon), which would hold the player's start and its exit; this asks
// the same socket first, on the bus protocol's own first exchange (authentication).

#include <chrono>
#include <string>

namespace bus {

enum class BusProbe {
    // A bus answered.
    Answers,
    // No bus is named, or none that is named answered in time.
    Silent,
    // The bus is named in a way this probe does not speak (not a local socket); the bus
    // library is left to try.
    Unknown,
};

// How long a session bus may take to answer its first exchange, in all.
inline constexpr std::chrono::milliseconds kBusAnswerDeadline{2000};
// At most this many addresses of a list are tried.
inline constexpr int kMaxBusAddresses = 4;

// The address the bus library uses: $DBUS_SESSION_BUS_ADDRESS, else the user's
// runtime folder's "bus" socket when there is one; empty when neither.
std::string SessionBusAddress();

// Asks the local sockets of `address` ("unix:path=..." or "unix:abstract=...", a list
// separated by ";") in turn, as the bus library would, within `deadline` in all: the
// first that accepts a connection decides.
BusProbe ProbeBus(const std::string& address,
                  std::chrono::milliseconds deadline = kBusAnswerDeadline);

}  // namespace bus
