/*
 * Counts every received line against byte and line bounds, trailers and interim responses
 * included. Once a bound is passed, the head stays overflowed and refuses every later line. Each
 * status line clears the kept block, so Raw ends up holding only the last response's headers,
 * normalised to CR LF.
 */
#include "platform/net/response_head.h"

#include <utility>

namespace net::detail {

ResponseHead::ResponseHead(std::size_t maxBytes, std::size_t maxLines)
    : maxBytes(maxBytes), maxLines(maxLines) {}

bool ResponseHead::Take(std::string_view line) {
    if (overflowed) return false;
    bytes += line.size();
    ++lines;
    if (bytes > maxBytes || lines > maxLines) {
        overflowed = true;
        return false;
    }
    if (line.starts_with("HTTP/")) {
        // Each response starts over: only the last one is kept.
        raw.clear();
        blockEnded = false;
    } else if (blockEnded) {
        return true;  // a trailer
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    raw.append(line);
    raw.append("\r\n");
    if (line.empty()) blockEnded = true;
    return true;
}

std::string ResponseHead::TakeRaw() {
    std::string taken = std::move(raw);
    raw.clear();
    return taken;
}

}  // namespace net::detail
