#include "web/request_parts.h"

#include "platform/net/internet.h"
#include "platform/text/ansi_text.h"
#include "web/text_helpers.h"

namespace web {
namespace {

constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

bool Contains(std::string_view text, std::string_view part,
              LetterCase letterCase = LetterCase::Match) {
    return text::FindAnsi(text, part, 0, letterCase) != std::string_view::npos;
}

}  // namespace

Address SplitAddress(std::string_view url) {
    Address address;
    address.https = text::EqualsIgnoreCaseAnsi(url.substr(0, 5), "https");

    std::string lowered = LowerAnsi(url);
    if (!lowered.ends_with('/')) lowered += '/';
    std::string_view scheme = "http://";
    if (lowered.starts_with("https://")) {
        scheme = "https://";
    } else if (!Contains(lowered, "http://")) {
        lowered.insert(0, "http://");
    }
    std::string hostWithPort = TextBetween(lowered, scheme, "/");
    // A query right after the host belongs to no host name.
    if (const std::size_t query = text::FindAnsi(hostWithPort, "?"); query != std::string::npos) {
        hostWithPort.resize(query);
    }

    const bool hasPort = Contains(hostWithPort, ":");
    address.host = hasPort ? TextBefore(hostWithPort, ":") : hostWithPort;
    if (hasPort) {
        address.port = text::LeadingInteger(TextAfterLast(hostWithPort, ":"));
    } else {
        address.port =
            address.https ? net::INTERNET_DEFAULT_HTTPS_PORT : net::INTERNET_DEFAULT_HTTP_PORT;
    }

    address.path = "/";
    const std::size_t hostAt = text::FindAnsi(url, address.host, 0, LetterCase::Ignore);
    if (hostAt != std::string_view::npos) {
        const std::size_t slash = text::FindAnsi(url, "/", hostAt);
        if (slash != std::string_view::npos) address.path = url.substr(slash);
    }
    return address;
}

std::string UserAgentFor(std::string_view extraHeaders) {
    if (!Contains(extraHeaders, "User-Agent:", LetterCase::Ignore))
        return std::string(kDefaultAgent);
    std::string agent = Trim(TextBetween(extraHeaders, "User-Agent:", "\r\n"));
    if (agent.empty()) {
        // The line is the last one: no CR LF follows it.
        const std::size_t colon = text::FindAnsi(extraHeaders, ":");
        agent = Trim(extraHeaders.substr(colon + 1));
    }
    return agent;
}

std::uint32_t RequestFlags(CookieHandling cookies, bool noRedirect, bool https) {
    std::uint32_t flags = net::INTERNET_FLAG_RELOAD | net::INTERNET_FLAG_NEED_FILE;
    if (cookies == CookieHandling::CallerJar) flags |= net::INTERNET_FLAG_NO_COOKIES;
    if (noRedirect) flags |= net::INTERNET_FLAG_NO_AUTO_REDIRECT;
    flags |= https ? net::INTERNET_FLAG_SECURE : net::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
    return flags;
}

std::string CompleteHeaders(std::string_view extraHeaders, std::string_view url,
                            std::string_view cookieJar) {
    std::string headers(extraHeaders);
    if (headers.empty()) {
        headers = "Accept: */*";
    } else if (!Contains(headers, "Accept:")) {
        headers += "\r\nAccept: */*";
    }
    if (!Contains(headers, "Referer:")) headers += "\r\nReferer: " + std::string(url);
    if (!Contains(headers, "Accept-Language:")) headers += "\r\nAccept-Language: zh-cn";
    if (!Contains(headers, "Content-Type:")) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    if (!cookieJar.empty()) headers += "\r\nCookie: " + std::string(cookieJar);
    return headers;
}

}  // namespace web
