#pragma once

// The one routine through which the program talks HTTP: one exchange per call,
// on the user-interface thread. The caller waits for the result as before, but the
// exchange runs on a worker thread while the caller's thread dispatches its
// messages, so the windows repaint and take input during a request (handlers can
// run nested inside WebRequest, as inside WaitWhilePumping).

#include <chrono>
#include <string>
#include <string_view>

#include "web/request_failure.h"

namespace web {

enum RequestMethod : int { kGet = 0, kPost = 1, kHead = 2 };

// Longest a whole request may take before it counts as failed: a page of the
// catalogue, a cover picture. Requests that keep data flowing too slowly fail
// earlier (net::Limits).
inline constexpr std::chrono::milliseconds kPageDeadline = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kCoverDeadline = std::chrono::seconds(60);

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
    std::chrono::milliseconds deadline = kPageDeadline;
    // Written on every call: why it failed, or Kind::None.
    RequestFailure* failure = nullptr;
};

// Fetches `url` (scheme included) and returns the body exactly as received;
// empty when the request could not be made, failed, ran past its deadline or was
// cancelled.
std::string WebRequest(std::string_view url, const WebRequestArgs& args = {});

// Ends every request in progress at once; each returns as a failed request (empty
// body, the received headers a failed query leaves). For a window's close and the
// program's quit, which run as handlers nested inside a request's wait: call it
// there, then let the caller's sequence see the failed request and stop. Requests
// started afterwards are not affected. Safe from any thread.
void CancelRequests();

}  // namespace web
