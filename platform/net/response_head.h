#pragma once

// What a request receives besides its body, line by line as libcurl hands it over: the
// status line and header lines of each response (an interim 100 among them), then the
// trailer lines of a chunked body. Counted against the bounds of internet.h as they
// arrive, so that a site sending lines without end is found out at once.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/net/internet.h"

namespace net::detail {

class ResponseHead {
  public:
    explicit ResponseHead(std::size_t maxBytes = kMaxHeaderBytes,
                          std::size_t maxLines = kMaxHeaderLines);

    // One line as it arrived, its line end included. False from the line that passes
    // either bound on: the transfer is to end there.
    bool Take(std::string_view line);
    bool Overflowed() const { return overflowed; }

    // The status line and header lines of the last response, each ended by CR LF, then
    // an empty line once the block has ended. Trailers are counted but not kept: they
    // are no part of the response's header block.
    const std::string& Raw() const { return raw; }
    std::string TakeRaw();

  private:
    std::size_t maxBytes;
    std::size_t maxLines;
    std::size_t bytes = 0;
    std::size_t lines = 0;
    bool overflowed = false;
    // The last response's header block has ended: what follows is its trailers, or
    // the status line of the next response.
    bool blockEnded = false;
    std::string raw;
};

}  // namespace net::detail
