#pragma once

// One HTTP exchange over libcurl, redirects included: the engine under the handle
// functions of internet.h.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/internet.h"

namespace net::detail {

struct Exchange {
    bool secure = false;
    std::string host;
    std::uint16_t port = 0;
    std::string verb;     // "GET", "POST", "HEAD" or another token
    std::string path;     // from "/", query included
    std::string version;  // "HTTP/1.0" or "HTTP/1.1"
    std::string agent;
    std::string proxy;  // "host:port" or "scheme://host:port"; empty: direct
    bool useCookieStore = true;
    bool followRedirects = true;
    std::vector<std::string> headerLines;
    std::string body;
    // The cancel epoch when the request was opened; a later one fails it.
    std::uint64_t cancelEpoch = 0;
    // Set by the caller, from any thread, to end this exchange alone; may be null.
    std::shared_ptr<const std::atomic<bool>> cancelFlag;
    // Takes the body as it arrives instead of Response::body; may be null.
    std::shared_ptr<BodySink> sink;
};

enum class Outcome { Complete, Failed, BodyTooLarge, HeadersTooLarge };

struct Response {
    Outcome outcome = Outcome::Failed;
    // Status line and header lines of the last response, each ended by CR LF, then
    // an empty line; empty when no response arrived.
    std::string rawHeaders;
    // Whatever arrived of the last response's body; empty when it or the header and
    // trailer lines grew too large.
    std::string body;
    // Body bytes of the last response, held or given to the sink.
    std::uint64_t bodyBytes = 0;
    // Why it failed; None when complete.
    RequestError error = RequestError::None;
};

Response RunExchange(const Exchange& exchange, const Limits& limits);

// Counts CancelAll calls. An exchange opened at one epoch fails as soon as the
// epoch moves on.
std::uint64_t CancelEpoch();
// Moves the epoch on and wakes every exchange in progress so that it ends at once.
void CancelAll();

}  // namespace net::detail
