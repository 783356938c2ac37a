/*
 * Implements the HTTP client as a chain of heap objects handed out as raw InternetObject pointers.
 * InternetOpenA makes a Session, InternetConnectA copies it into a Connection, and
 * HttpOpenRequestA copies that into a Request; every function uses dynamic_cast to tell the kinds
 * apart. HttpSendRequestA builds a detail::Exchange from the request's fields, its flags and a
 * copy of the process-wide Limits, runs it through detail::RunExchange and keeps the Response on
 * the request. The readers (InternetReadFile, HttpQueryInfoA, InternetRequestError,
 * InternetBodyBytes) work on that stored response. The deadline, bounds, sink and cancel-flag
 * setters act only when they are called before the send.
 */
#include "platform/net/internet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/curl_exchange.h"

namespace net {

// The virtual destructor lets InternetCloseHandle delete any handle kind through this base, and it
// makes the type polymorphic, so dynamic_cast yields null for a handle of the wrong kind.
struct InternetObject {
    virtual ~InternetObject() = default;
};

namespace {

struct Session final : InternetObject {
    std::string agent;
    std::uint32_t accessType = INTERNET_OPEN_TYPE_DIRECT;
    // Kept only for INTERNET_OPEN_TYPE_PROXY; any other access type leaves it empty and sends
    // directly.
    std::string proxyName;
};

// Each handle keeps a copy of what it was opened from, so closing a parent first
// leaves it usable.
struct Connection final : InternetObject {
    Session session;
    std::string host;
    std::uint16_t port = 0;  // 0: the default port of the request's scheme
};

struct Request final : InternetObject {
    Connection connection;
    std::string verb;
    std::string path;
    std::string version;
    std::string referrer;
    std::uint32_t flags = 0;

    // At send time this can only shorten the total deadline, whereas bounds replace both the
    // deadline and the body cap.
    std::optional<std::chrono::milliseconds> deadline;
    std::optional<RequestBounds> bounds;
    std::shared_ptr<BodySink> sink;
    // Requests opened before a CancelTransfers call fail; see detail::CancelEpoch.
    std::uint64_t cancelEpoch = 0;
    std::shared_ptr<const std::atomic<bool>> cancelFlag;

    // Until the first send, InternetBodyBytes gives 0, InternetRequestError gives None and
    // InternetReadFile fails.
    bool sent = false;
    detail::Response response;
    // How much of response.body InternetReadFile has handed out; each send resets it to 0.
    std::size_t readOffset = 0;
};

// SetLimits may run on one thread while another sends; each send reads a copy under this lock.
std::mutex limitsLock;
Limits limits = kDefaultLimits;  // guarded by limitsLock

// curl_global_init must precede any libcurl use; call_once runs it exactly once even when first
// calls race.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The proxy for one scheme from a proxy list: "host:port" serves every scheme;
// "http=host:port https=host:port" (separated by spaces or semicolons) one each.
std::string ProxyFor(std::string_view proxyName, bool secure) {
    // Example: "http=p1:8080;https=p2:443" with secure set skips "http=p1:8080" and returns
    // "p2:443". When no entry matches, the result is empty, and empty entries from doubled
    // separators never match.
    if (proxyName.find('=') == std::string_view::npos) return std::string(proxyName);
    const std::string_view wanted = secure ? "https=" : "http=";
    std::size_t start = 0;
    while (start < proxyName.size()) {
        std::size_t end = proxyName.find_first_of(" ;", start);
        if (end == std::string_view::npos) end = proxyName.size();
        const std::string_view entry = proxyName.substr(start, end - start);
        if (entry.starts_with(wanted)) return std::string(entry.substr(wanted.size()));
        start = end + 1;
    }
    return {};
}

// Example: "A: 1\r\n\r\nB: 2" gives "A: 1" and "B: 2". Empty lines are dropped, and a bare LF
// stays inside its line.
std::vector<std::string> SplitHeaderLines(std::string_view block) {
    std::vector<std::string> lines;
    while (!block.empty()) {
        std::size_t end = block.find("\r\n");
        if (end == std::string_view::npos) end = block.size();
        if (end > 0) lines.emplace_back(block.substr(0, end));
        block.remove_prefix(std::min(block.size(), end + 2));
    }
    return lines;
}

}  // namespace

// Only requests sent afterwards see the new values; a send already running keeps its copy.
void SetLimits(const Limits& newLimits) {
    std::lock_guard lock(limitsLock);
    limits = newLimits;
}

Limits CurrentLimits() {
    std::lock_guard lock(limitsLock);
    return limits;
}

// The caller owns the returned Session and releases it with InternetCloseHandle.
HINTERNET InternetOpenA(std::string_view agent, std::uint32_t accessType,
                        std::string_view proxyName, std::string_view, std::uint32_t) {
    InitialiseCurlOnce();
    auto session = std::make_unique<Session>();
    session->agent = agent;
    session->accessType = accessType;
    if (accessType == INTERNET_OPEN_TYPE_PROXY) session->proxyName = proxyName;
    return session.release();
}

HINTERNET InternetConnectA(HINTERNET internet, std::string_view serverName, std::uint16_t port,
                           std::string_view, std::string_view, std::uint32_t service, std::uint32_t,
                           std::uintptr_t) {
    const auto* session = dynamic_cast<const Session*>(internet);
    // A null or non-Session handle, an empty host or a non-HTTP service yields no handle.
    if (!session || serverName.empty() || service != INTERNET_SERVICE_HTTP) return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->session = *session;
    connection->host = serverName;
    connection->port = port;
    return connection.release();
}

HINTERNET HttpOpenRequestA(HINTERNET connection, std::string_view verb, std::string_view objectName,
                           std::string_view version, std::string_view referrer, std::uint32_t flags,
                           std::uintptr_t) {
    const auto* parent = dynamic_cast<const Connection*>(connection);
    if (!parent) return nullptr;
    auto request = std::make_unique<Request>();
    request->connection = *parent;
    // An empty verb, path or version falls back to GET, "/" and HTTP/1.1.
    request->verb = verb.empty() ? "GET" : std::string(verb);
    request->path = objectName.empty() ? "/" : std::string(objectName);
    request->version = version.empty() ? "HTTP/1.1" : std::string(version);
    request->referrer = referrer;
    request->flags = flags;
    // The epoch is taken at open, not at send, so a CancelTransfers between the two fails this
    // request too.
    request->cancelEpoch = detail::CancelEpoch();
    return request.release();
}

bool InternetSetDeadline(HINTERNET handle, std::chrono::milliseconds deadline) {
    auto* request = dynamic_cast<Request*>(handle);
    if (!request) return false;
    request->deadline = deadline;
    return true;
}

bool InternetSetRequestBounds(HINTERNET handle, const RequestBounds& bounds) {
    auto* request = dynamic_cast<Request*>(handle);
    if (!request) return false;
    request->bounds = bounds;
    return true;
}

bool InternetSetBodySink(HINTERNET handle, std::shared_ptr<BodySink> sink) {
    auto* request = dynamic_cast<Request*>(handle);
    if (!request) return false;
    request->sink = std::move(sink);
    return true;
}

std::uint64_t InternetBodyBytes(HINTERNET handle) {
    const auto* request = dynamic_cast<const Request*>(handle);
    return request && request->sent ? request->response.bodyBytes : 0;
}

bool InternetSetCancelFlag(HINTERNET handle, std::shared_ptr<const std::atomic<bool>> flag) {
    auto* request = dynamic_cast<Request*>(handle);
    if (!request) return false;
    request->cancelFlag = std::move(flag);
    return true;
}

void CancelTransfers() {
    detail::CancelAll();
}

bool HttpSendRequestA(HINTERNET handle, std::string_view headers, std::string_view optional) {
    auto* request = dynamic_cast<Request*>(handle);
    if (!request) return false;
    const Connection& connection = request->connection;
    // Secure selects the default port and which proxy entry applies.
    const bool secure = (request->flags & INTERNET_FLAG_SECURE) != 0;

    detail::Exchange exchange;
    exchange.secure = secure;
    exchange.host = connection.host;
    // Port 0 becomes 443 when secure and 80 otherwise.
    exchange.port = connection.port != 0
                        ? connection.port
                        : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
    exchange.verb = request->verb;
    exchange.path = request->path;
    exchange.version = request->version;
    exchange.agent = connection.session.agent;
    if (connection.session.accessType == INTERNET_OPEN_TYPE_PROXY) {
        exchange.proxy = ProxyFor(connection.session.proxyName, secure);
    }
    // Cookies and redirects are on unless the matching NO_ flag is set.
    exchange.useCookieStore = (request->flags & INTERNET_FLAG_NO_COOKIES) == 0;
    exchange.followRedirects = (request->flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    exchange.headerLines = SplitHeaderLines(headers);
    // The referrer goes after the caller's header lines as a Referer header.
    if (!request->referrer.empty()) exchange.headerLines.push_back("Referer: " + request->referrer);
    exchange.body = optional;
    exchange.cancelEpoch = request->cancelEpoch;
    exchange.cancelFlag = request->cancelFlag;
    exchange.sink = request->sink;

    // Example: limits of 60 s, bounds of 600 s and a deadline of 30 s give 30 s. Bounds alone
    // would give 600 s. The cap is clamped to SIZE_MAX for a size_t narrower than 64 bits.
    Limits current = CurrentLimits();
    if (request->bounds) {
        current.totalDeadline = request->bounds->deadline;
        current.bodyCap =
            static_cast<std::size_t>(std::min<std::uint64_t>(request->bounds->bodyCap, SIZE_MAX));
    }
    if (request->deadline)
        current.totalDeadline = std::min(current.totalDeadline, *request->deadline);
    // Each send replaces the previous response; the rewound offset makes InternetReadFile start
    // from the new body's first byte.
    request->response = detail::RunExchange(exchange, current);
    request->sent = true;
    request->readOffset = 0;
    return request->response.outcome == detail::Outcome::Complete;
}

RequestError InternetRequestError(HINTERNET handle) {
    const auto* request = dynamic_cast<const Request*>(handle);
    if (!request || !request->sent) return RequestError::None;
    return request->response.error;
}

bool InternetReadFile(HINTERNET handle, void* buffer, std::uint32_t bytesToRead,
                      std::uint32_t* bytesRead) {
    auto* request = dynamic_cast<Request*>(handle);
    // Zeroed first, so every failing return that was given the pointer reports 0 bytes.
    if (bytesRead) *bytesRead = 0;
    if (!request || !request->sent || !bytesRead || (!buffer && bytesToRead > 0)) return false;
    const std::string& body = request->response.body;
    // Example: a 10-byte body read up to offset 8, asked for 4, copies 2 bytes.
    const std::size_t count = std::min<std::size_t>(bytesToRead, body.size() - request->readOffset);
    if (count > 0) {
        std::memcpy(buffer, body.data() + request->readOffset, count);
        request->readOffset += count;
        *bytesRead = static_cast<std::uint32_t>(count);
        return true;
    }
    // With nothing left, true marks the end of a complete body, and false marks a failed transfer
    // once its partial data has been read.
    return request->response.outcome == detail::Outcome::Complete;
}

bool HttpQueryInfoA(HINTERNET handle, std::uint32_t infoLevel, char* buffer,
                    std::uint32_t* bufferLength) {
    const auto* request = dynamic_cast<const Request*>(handle);
    // Only the raw-headers level is answered.
    if (!request || !bufferLength || infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF) return false;
    const std::string& headers = request->response.rawHeaders;
    if (headers.empty()) return false;
    // Example: 120 header bytes and a 100-byte buffer set *bufferLength to 121 and fail. A
    // 121-byte buffer receives the bytes plus the zero and reports 120.
    if (!buffer || *bufferLength < headers.size() + 1) {
        *bufferLength = static_cast<std::uint32_t>(headers.size() + 1);
        return false;
    }
    std::memcpy(buffer, headers.c_str(), headers.size() + 1);
    *bufferLength = static_cast<std::uint32_t>(headers.size());
    return true;
}

bool InternetCloseHandle(HINTERNET handle) {
    if (!handle) return false;
    // The virtual destructor frees the concrete kind. Child handles hold their own copies, so they
    // stay valid.
    delete handle;
    return true;
}

}  // namespace net
