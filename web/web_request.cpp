#include "web/web_request.h"

#include "platform/net/internet.h"
#include "platform/win/message_pump.h"
#include "web/cookies.h"
#include "web/request_parts.h"

namespace web {
namespace {

// Large enough that a page of a megabyte takes a few reads, not a thousand.
constexpr std::uint32_t kReadPiece = 64 * 1024;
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

// The Internet handle, with the agent named in the extra headers and the proxy.
net::InternetHandle OpenInternet(const Address& address, const std::string& extraHeaders,
                                 std::string_view proxy) {
    const std::string agent = UserAgentFor(extraHeaders);
    std::uint32_t accessType = net::INTERNET_OPEN_TYPE_DIRECT;
    std::string proxyName;
    if (!proxy.empty()) {
        accessType = net::INTERNET_OPEN_TYPE_PROXY;
        proxyName = address.https ? std::string(proxy) : "http=" + std::string(proxy);
    }
    return net::InternetHandle(net::InternetOpenA(agent, accessType, proxyName, "", 0));
}

// The connection; none for a port beyond the range, which would wrap round to another.
net::InternetHandle Connect(const net::InternetHandle& internet, const Address& address) {
    if (address.port < 0 || address.port > kMaxPort) return {};
    return net::InternetHandle(net::InternetConnectA(internet.get(), address.host,
                                                     static_cast<std::uint16_t>(address.port), "",
                                                     "", net::INTERNET_SERVICE_HTTP, 0, 0));
}

// Sends the request with its headers, while the program's messages keep flowing. GET
// carries no body; another method sends the caller's bytes, or the text when they are
// empty (the text is then left in the caller's buffer, when one is given).
void Send(const net::InternetHandle& request, int method, const std::string& headers,
          const WebRequestArgs& args) {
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
}

// The body, piece by piece, until a read reports nothing; each piece read straight
// into the end of the body.
std::string ReadBody(const net::InternetHandle& request) {
    std::string received;
    for (;;) {
        const std::size_t had = received.size();
        received.resize(had + kReadPiece);
        std::uint32_t count = 0;
        net::InternetReadFile(request.get(), received.data() + had, kReadPiece, &count);
        received.resize(had + count);
        if (count == 0) break;
    }
    return received;
}

// The raw response headers as the buffer holds them, Set-Cookie lines normalised;
// whether the block fitted, and the size the platform reported.
struct RawHeaders {
    std::string text;
    bool fit = false;
    std::uint32_t size = 0;
};

RawHeaders ReadRawHeaders(const net::InternetHandle& request) {
    RawHeaders headers;
    std::string& raw = headers.text;
    raw.assign(kHeaderBufferSize, ' ');
    headers.size = kHeaderBufferSize;
    headers.fit = net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(),
                                      &headers.size);
    raw.resize(raw.find('\0') == std::string::npos ? raw.size() : raw.find('\0'));
    raw = NormaliseSetCookie(raw);
    return headers;
}

// How the exchange failed: the platform's error, else an error status.
RequestFailure FailureOf(const net::InternetHandle& request, const RawHeaders& headers) {
    RequestFailure failure{.kind = FailureKindOf(net::InternetRequestError(request.get()))};
    // A block too long for the buffer still has its status line: a 503 sent with
    // many cookies is a failed request all the same, not a short page.
    std::string statusBlock = headers.text;
    std::uint32_t size = headers.size;
    if (!headers.fit && size > kHeaderBufferSize) {
        statusBlock.assign(size, '\0');
        if (!net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF,
                                 statusBlock.data(), &size))
            statusBlock.clear();
    }
    const int status = ResponseStatus(statusBlock);
    if (!failure && status >= 400) {
        failure = {.kind = RequestFailure::Kind::HttpStatus, .httpStatus = status};
    }
    return failure;
}

}  // namespace

std::string WebRequest(std::string_view url, const WebRequestArgs& args) {
    // Failed until an exchange says otherwise.
    if (args.failure) *args.failure = {.kind = RequestFailure::Kind::Other};
    const Address address = SplitAddress(url);
    const std::string extraHeaders = args.extraHeaders ? *args.extraHeaders : std::string();
    const net::InternetHandle internet = OpenInternet(address, extraHeaders, args.proxy);
    if (!internet) return {};
    const net::InternetHandle connection = Connect(internet, address);
    if (!connection) return {};
    const int method = (args.method >= kGet && args.method <= kHead) ? args.method : kGet;
    const std::uint32_t flags =
        RequestFlags(args.cookieJar ? CookieHandling::CallerJar : CookieHandling::Platform,
                     args.noRedirect, address.https);
    net::InternetHandle request(net::HttpOpenRequestA(connection.get(), Verb(method), address.path,
                                                      "HTTP/1.1", "", flags, 0));
    if (!request) return {};
    const std::string headers =
        CompleteHeaders(extraHeaders, url, args.cookieJar ? *args.cookieJar : std::string());
    Send(request, method, headers, args);
    std::string received = ReadBody(request);
    const RawHeaders rawHeaders = ReadRawHeaders(request);
    if (args.failure) *args.failure = FailureOf(request, rawHeaders);
    // Close the request now; the connection and then the Internet handle close as they
    // go out of scope.
    request.reset();

    std::string cookies = ReceivedCookies(rawHeaders.text);
    if (args.cookieJar) MergeCookies(*args.cookieJar, cookies);
    if (args.extraHeaders) *args.extraHeaders = headers;
    if (args.receivedHeaders) *args.receivedHeaders = rawHeaders.text;
    if (args.receivedCookies) *args.receivedCookies = cookies;
    return received;
}

void CancelRequests() {
    net::CancelTransfers();
}

}  // namespace web
