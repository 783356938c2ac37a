#include "web/web_request.h"

#include "platform/net/internet.h"
#include "platform/win/message_pump.h"
#include "web/cookies.h"
#include "web/request_parts.h"

namespace web {
namespace {

constexpr std::uint32_t kReadPiece = 1024;
// The raw headers are read into a buffer of this many spaces; a longer block
// leaves it as it is.
constexpr std::uint32_t kHeaderBufferSize = 5000;
constexpr int kMaxPort = 65535;

std::string_view Verb(int method) {
    switch (method) {
        case kPost:
            return "POST";
        case kHead:
            return "HEAD";
        default:
            return "GET";
    }
}

}  // namespace

namespace {

RequestFailure::Kind KindOf(net::RequestError error) {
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
        case net::RequestError::TooLarge:
        case net::RequestError::Other:
            break;
    }
    return Kind::Other;
}

// The status code of the status line "HTTP/1.1 503 Service Unavailable"; 0 without one.
int StatusOf(std::string_view rawHeaders) {
    const std::size_t space = rawHeaders.find(' ');
    if (!rawHeaders.starts_with("HTTP/") || space == std::string_view::npos) return 0;
    int status = 0;
    for (std::size_t i = space + 1; i < rawHeaders.size() && i < space + 4; ++i) {
        if (rawHeaders[i] < '0' || rawHeaders[i] > '9') return 0;
        status = status * 10 + (rawHeaders[i] - '0');
    }
    return status;
}

}  // namespace

std::string WebRequest(std::string_view url, const WebRequestArgs& args) {
    // Failed until an exchange says otherwise.
    if (args.failure) *args.failure = {.kind = RequestFailure::Kind::Other};
    // 1. Where to connect.
    const Address address = SplitAddress(url);
    const std::string extraHeaders = args.extraHeaders ? *args.extraHeaders : std::string();

    // 2 and 3. The Internet handle, with the agent and the proxy.
    const std::string agent = UserAgentFor(extraHeaders);
    std::uint32_t accessType = net::INTERNET_OPEN_TYPE_DIRECT;
    std::string proxyName;
    if (!args.proxy.empty()) {
        accessType = net::INTERNET_OPEN_TYPE_PROXY;
        proxyName = address.https ? std::string(args.proxy) : "http=" + std::string(args.proxy);
    }
    const net::InternetHandle internet(net::InternetOpenA(agent, accessType, proxyName, "", 0));
    if (!internet) return {};

    // 4. The connection. A port beyond the range would wrap round to another one.
    if (address.port < 0 || address.port > kMaxPort) return {};
    const net::InternetHandle connection(net::InternetConnectA(
        internet.get(), address.host, static_cast<std::uint16_t>(address.port), "", "",
        net::INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return {};

    // 5 and 6. The request.
    const int method = (args.method >= kGet && args.method <= kHead) ? args.method : kGet;
    const std::uint32_t flags =
        RequestFlags(args.cookieJar ? CookieHandling::CallerJar : CookieHandling::Platform,
                     args.noRedirect, address.https);
    net::InternetHandle request(net::HttpOpenRequestA(connection.get(), Verb(method), address.path,
                                                      "HTTP/1.1", "", flags, 0));
    if (!request) return {};

    // 7. The header block.
    const std::string headers =
        CompleteHeaders(extraHeaders, url, args.cookieJar ? *args.cookieJar : std::string());

    // 8. Send; GET carries no body.
    std::string ownBytes;
    std::string* postBytes = args.postBytes ? args.postBytes : &ownBytes;
    std::string_view body;
    if (method != kGet) {
        if (postBytes->empty()) postBytes->assign(args.postText);
        body = *postBytes;
    }
    if (args.deadline.count() > 0) net::InternetSetDeadline(request.get(), args.deadline);
    win::RunWhileDispatching([&] { net::HttpSendRequestA(request.get(), headers, body); },
                             [] { net::CancelTransfers(); });

    // 9. The body, piece by piece, until a read reports nothing.
    std::string received;
    char piece[kReadPiece];
    for (;;) {
        std::uint32_t count = 0;
        net::InternetReadFile(request.get(), piece, kReadPiece, &count);
        if (count == 0) break;
        received.append(piece, count);
    }

    // 10. The raw response headers.
    std::string rawHeaders(kHeaderBufferSize, ' ');
    std::uint32_t size = kHeaderBufferSize;
    const bool headersFit = net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF,
                                                rawHeaders.data(), &size);
    rawHeaders.resize(rawHeaders.find('\0') == std::string::npos ? rawHeaders.size()
                                                                 : rawHeaders.find('\0'));
    rawHeaders = NormaliseSetCookie(rawHeaders);

    if (args.failure) {
        *args.failure = {.kind = KindOf(net::InternetRequestError(request.get()))};
        // A block too long for the buffer still has its status line: a 503 sent with
        // many cookies is a failed request all the same, not a short page.
        std::string statusBlock = rawHeaders;
        if (!headersFit && size > kHeaderBufferSize) {
            statusBlock.assign(size, '\0');
            if (!net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF,
                                     statusBlock.data(), &size))
                statusBlock.clear();
        }
        const int status = StatusOf(statusBlock);
        if (!*args.failure && status >= 400)
            *args.failure = {.kind = RequestFailure::Kind::HttpStatus, .httpStatus = status};
    }

    // 11. Close the request now; the connection and then the Internet handle close
    // as they go out of scope.
    request.reset();

    // 12 and 13. The cookies.
    std::string cookies = ReceivedCookies(rawHeaders);
    if (args.cookieJar) MergeCookies(*args.cookieJar, cookies);

    if (args.extraHeaders) *args.extraHeaders = headers;
    if (args.receivedHeaders) *args.receivedHeaders = rawHeaders;
    if (args.receivedCookies) *args.receivedCookies = cookies;
    return received;
}

void CancelRequests() {
    net::CancelTransfers();
}

}  // namespace web
