#pragma once

// One HTTP exchange over libcurl, redirects included: the engine under the handle
// functions of internet.h.

#include <cstdint>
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
};

enum class Outcome { Complete, Failed, BodyTooLarge };

struct Response {
    Outcome outcome = Outcome::Failed;
    // Status line and header lines of the last response, each ended by CR LF, then
    // an empty line; empty when no response arrived.
    std::string rawHeaders;
    // Whatever arrived of the last response's body; empty when it grew too large.
    std::string body;
};

Response RunExchange(const Exchange& exchange, const Limits& limits);

}  // namespace net::detail
