#pragma once

// The one routine through which the program talks HTTP: one exchange per call,
// synchronous, on the user-interface thread (it dispatches no messages itself).

#include <string>
#include <string_view>

namespace web {

enum RequestMethod : int { kGet = 0, kPost = 1, kHead = 2 };

// The optional arguments. A pointer left null is an argument not given; the
// routine writes through the in/out and out pointers only after an exchange.
struct WebRequestArgs {
    int method = kGet;  // outside kGet..kHead means kGet
    std::string_view postText = {};
    // Given (even empty): the platform's own cookies are off for this request,
    // the jar's cookies are sent and the received ones merged into it.
    std::string* cookieJar = nullptr;
    std::string* receivedCookies = nullptr;
    // Extra header lines separated by CR LF; rewritten to the block that was sent.
    std::string* extraHeaders = nullptr;
    // The raw response headers: status line and header lines joined by CR LF.
    std::string* receivedHeaders = nullptr;
    bool noRedirect = false;
    // The body as bytes; when empty it is replaced by the bytes of postText.
    std::string* postBytes = nullptr;
    std::string_view proxy = {};  // host:port; empty means a direct connection
};

// Fetches `url` (scheme included) and returns the body exactly as received;
// empty when the request could not be made.
std::string WebRequest(std::string_view url, const WebRequestArgs& args = {});

}  // namespace web
