#pragma once

// The pieces WebRequest builds from its arguments before it talks to the site:
// where to connect, with which agent and flags, and the header block to send.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/internet.h"
#include "web/request_failure.h"

namespace web {

struct Address {
    bool https = false;
    std::string host;
    int port = 0;
    std::string path;  // from "/", query included
};

// Splits a full address; one without a scheme is an http address. The host is
// looked for after the scheme, so "http://t/a" has the path "/a".
Address SplitAddress(std::string_view url);

// The agent named by a User-Agent line of `extraHeaders` (name in any letter case,
// value to the end of that line), else the default one.
std::string UserAgentFor(std::string_view extraHeaders);

// The request flags: RELOAD and NEED_FILE always, NO_COOKIES when the caller keeps
// its own cookie text, NO_AUTO_REDIRECT on request, SECURE for https and
// IGNORE_REDIRECT_TO_HTTPS otherwise.
enum class CookieHandling { Platform, CallerJar };
std::uint32_t RequestFlags(CookieHandling cookies, bool noRedirect, bool https);

// `extraHeaders` completed with the default Accept, Referer, Accept-Language and
// Content-Type lines it lacks, and the caller's cookies.
std::string CompleteHeaders(std::string_view extraHeaders, std::string_view url,
                            std::string_view cookieJar);

// What the site answered, read back once the request is done: the status code of the
// status line ("HTTP/1.1 503 Service Unavailable"; 0 without one), and the failure kind
// of the platform's reason for no answer.
int ResponseStatus(std::string_view rawHeaders);
RequestFailure::Kind FailureKindOf(net::RequestError error);

}  // namespace web
