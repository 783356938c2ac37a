/*
 * Builds the connection pieces for a request from its arguments and reads the response's status
 * and failure back afterwards. The functions share no state and can be called in any order.
 * SplitAddress finds the host and port in a lower-cased copy of the address but takes the path
 * from the original, so the path keeps its letter case.
 */
#include "web/request_parts.h"

#include "platform/net/internet.h"
#include "platform/text/ansi_text.h"
#include "web/text_helpers.h"

namespace web {
namespace {

// The agent sent when the extra headers name none.
constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Defaults to an exact letter-case match, so CompleteHeaders adds its default lines unless the
// caller's headers use exactly this spelling of each name.
bool Contains(std::string_view text, std::string_view part,
              LetterCase letterCase = LetterCase::Match) {
    return text::FindAnsi(text, part, 0, letterCase) != std::string_view::npos;
}

}  // namespace

Address SplitAddress(std::string_view url) {
    Address address;
    // Decided by the first five characters alone, in any letter case.
    address.https = text::EqualsIgnoreCaseAnsi(url.substr(0, 5), "https");

    std::string lowered = LowerAnsi(url);
    if (!lowered.ends_with('/')) lowered += '/';
    std::string_view scheme = "http://";
    // Where the host begins in `url`: right after the scheme text that the host is
    // cut from. Searching the whole address for the host would find a host such as
    // "t" or "h" inside "http" itself.
    std::size_t hostStart = 0;
    if (lowered.starts_with("https://")) {
        scheme = "https://";
        hostStart = scheme.size();
    } else if (const std::size_t at = text::FindAnsi(lowered, "http://"); at != std::string::npos) {
        hostStart = at + scheme.size();
    }
    std::string hostWithPort = TextBetween(lowered, scheme, "/");
    // No scheme was found, so the host is everything before the first slash. For
    // "example.com:8080/x", this gives "example.com:8080".
    if (hostStart == 0) hostWithPort = TextBefore(lowered, "/");
    // A query right after the host belongs to no host name.
    if (const std::size_t query = text::FindAnsi(hostWithPort, "?"); query != std::string::npos) {
        hostWithPort.resize(query);
    }

    const bool hasPort = Contains(hostWithPort, ":");
    address.host = hasPort ? TextBefore(hostWithPort, ":") : hostWithPort;
    if (hasPort) {
        // The port is the leading number after the last colon: "a.com:8080" gives 8080.
        address.port = text::LeadingInteger(TextAfterLast(hostWithPort, ":"));
    } else {
        address.port =
            address.https ? net::INTERNET_DEFAULT_HTTPS_PORT : net::INTERNET_DEFAULT_HTTP_PORT;
    }

    address.path = "/";
    // The host is searched for in the original address from the end of the scheme, moved to a
    // character boundary. The path runs from the first slash after the host; when there is none,
    // it stays "/".
    if (hostStart <= url.size()) {
        const std::size_t hostAt = text::FindAnsi(
            url, address.host, text::NextCharBoundary(url, hostStart), LetterCase::Ignore);
        if (hostAt != std::string_view::npos) {
            const std::size_t slash = text::FindAnsi(url, "/", hostAt);
            if (slash != std::string_view::npos) address.path = url.substr(slash);
        }
    }
    return address;
}

std::string UserAgentFor(std::string_view extraHeaders) {
    constexpr std::string_view kName = "User-Agent:";
    const std::size_t line = text::FindAnsi(extraHeaders, kName, 0, LetterCase::Ignore);
    if (line == std::string_view::npos) return std::string(kDefaultAgent);
    // The value runs to the end of its own line, or of the block when the line is
    // the last one.
    std::string_view value = extraHeaders.substr(line + kName.size());
    if (const std::size_t end = text::FindAnsi(value, "\r\n"); end != std::string_view::npos) {
        value = value.substr(0, end);
    }
    return Trim(value);
}

std::uint32_t RequestFlags(CookieHandling cookies, bool noRedirect, bool https) {
    std::uint32_t flags = net::INTERNET_FLAG_RELOAD | net::INTERNET_FLAG_NEED_FILE;
    if (cookies == CookieHandling::CallerJar) flags |= net::INTERNET_FLAG_NO_COOKIES;
    if (noRedirect) flags |= net::INTERNET_FLAG_NO_AUTO_REDIRECT;
    // An https request is marked secure; a plain one is kept from being redirected to https.
    flags |= https ? net::INTERNET_FLAG_SECURE : net::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
    return flags;
}

std::string CompleteHeaders(std::string_view extraHeaders, std::string_view url,
                            std::string_view cookieJar) {
    std::string headers(extraHeaders);
    // An empty block starts with its Accept line and no leading CR LF, so the block never opens
    // with an empty line.
    if (headers.empty()) {
        headers = "Accept: */*";
    } else if (!Contains(headers, "Accept:")) {
        headers += "\r\nAccept: */*";
    }
    // The default Referer is the requested address itself.
    if (!Contains(headers, "Referer:")) headers += "\r\nReferer: " + std::string(url);
    if (!Contains(headers, "Accept-Language:")) headers += "\r\nAccept-Language: zh-cn";
    if (!Contains(headers, "Content-Type:")) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    if (!cookieJar.empty()) headers += "\r\nCookie: " + std::string(cookieJar);
    return headers;
}

int ResponseStatus(std::string_view rawHeaders) {
    const std::size_t space = rawHeaders.find(' ');
    // A text that does not start with "HTTP/", or has no space, gives 0. After the first space, up
    // to three characters are read, and any non-digit among them gives 0. "HTTP/1.1 503 Service
    // Unavailable" gives 503; "HTTP/1.1 20" ends the loop at the text's end and gives 20.
    if (!rawHeaders.starts_with("HTTP/") || space == std::string_view::npos) return 0;
    int status = 0;
    for (std::size_t i = space + 1; i < rawHeaders.size() && i < space + 4; ++i) {
        if (rawHeaders[i] < '0' || rawHeaders[i] > '9') return 0;
        status = status * 10 + (rawHeaders[i] - '0');
    }
    return status;
}

RequestFailure::Kind FailureKindOf(net::RequestError error) {
    using Kind = RequestFailure::Kind;
    switch (error) {
        case net::RequestError::None:
            return Kind::None;
        case net::RequestError::Timeout:
            return Kind::Timeout;
        case net::RequestError::CannotConnect:
            return Kind::Refused;
        case net::RequestError::NameNotResolved:
            return Kind::HostUnknown;
        case net::RequestError::ConnectionLost:
            return Kind::ConnectionLost;
        case net::RequestError::Cancelled:
            return Kind::Cancelled;
        // An oversized answer and any reason not listed here both count as Other.
        case net::RequestError::TooLarge:
        case net::RequestError::Other:
            break;
    }
    return Kind::Other;
}

}  // namespace web
