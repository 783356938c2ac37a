#include "platform/net/curl_exchange.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "platform/net/response_head.h"

namespace net::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Redirects followed for one request before the last response is taken as it is.
constexpr int kMaxRedirects = 20;
// How often a transfer in progress looks at its time limits when nothing else wakes
// it; cancelling wakes it at once.
constexpr int kLimitCheckMs = 50;

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

// The process-wide cookie store: a share object that every request which keeps
// cookies attaches to. It lives as long as the process.
std::mutex cookieStoreLock;

void LockCookieStore(CURL*, curl_lock_data, curl_lock_access, void*) {
    cookieStoreLock.lock();
}
void UnlockCookieStore(CURL*, curl_lock_data, void*) {
    cookieStoreLock.unlock();
}

CURLSH* CookieStore() {
    static CURLSH* const share = [] {
        CURLSH* made = curl_share_init();
        curl_share_setopt(made, CURLSHOPT_LOCKFUNC, LockCookieStore);
        curl_share_setopt(made, CURLSHOPT_UNLOCKFUNC, UnlockCookieStore);
        curl_share_setopt(made, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        return made;
    }();
    return share;
}

// Exchanges in progress, so that a cancel can wake them. An exchange leaves the set
// before its multi handle goes, under the same lock as the wake-up.
std::mutex activeLock;
std::unordered_set<CURLM*> active;  // guarded by activeLock
std::atomic<std::uint64_t> cancelEpoch{0};

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    }
    return true;
}

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() > name.size() && line[name.size()] == ':' &&
               StartsWithIgnoreCase(line, name);
    });
}

// A host name as it may appear in an address; anything else (a user part, a path,
// spaces) would change where the request goes.
bool IsPlainHost(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_';
    });
}

// Spaces and control bytes cannot travel in a request line; they go escaped.
std::string EscapePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// State of one hop, shared with libcurl's callbacks.
struct Transfer {
    ResponseHead head;
    std::string body;
    // The body's bytes of this hop, held or given to the sink.
    std::uint64_t bodyBytes = 0;
    std::uint64_t bodyCap = 0;
    bool bodyTooLarge = false;
    BodySink* sink = nullptr;
    bool sinkRefused = false;
    // Receive time-out: the clock runs from the moment the request is about to be
    // sent; any byte in either direction restarts it.
    std::chrono::milliseconds receiveTimeout{};
    bool connected = false;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    // Low-speed limit: counted from the first byte of a response, in windows of
    // lowSpeedWindow that must each bring lowSpeedBytes.
    std::size_t lowSpeedBytes = 0;
    std::chrono::milliseconds lowSpeedWindow{};
    std::size_t received = 0;  // header and body bytes of every hop
    bool flowing = false;
    Clock::time_point windowStart;
    std::size_t windowStartBytes = 0;
    Clock::time_point deadline;

    void Arrived(std::size_t length) {
        const Clock::time_point now = Clock::now();
        lastActivity = now;
        if (!flowing) {
            flowing = true;
            windowStart = now;
            windowStartBytes = received;
        }
        received += length;
    }

    // False once a limit is broken: the deadline passed, nothing arrived for the
    // receive time-out, or a window brought too few bytes.
    bool WithinLimits(Clock::time_point now) {
        if (now >= deadline) return false;
        if (connected && now - lastActivity > receiveTimeout) return false;
        if (flowing && now - windowStart >= lowSpeedWindow) {
            if (received - windowStartBytes < lowSpeedBytes) return false;
            windowStart = now;
            windowStartBytes = received;
        }
        return true;
    }
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    transfer->Arrived(length);
    // Any other count than the line's own ends the transfer at once.
    return transfer->head.Take(std::string_view(data, length)) ? length : 0;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    transfer->Arrived(length);
    if (transfer->bodyBytes + length > transfer->bodyCap) {
        transfer->bodyTooLarge = true;
        transfer->body.clear();
        transfer->body.shrink_to_fit();
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->bodyBytes += length;
    if (transfer->sink) {
        if (transfer->sink->Write(std::string_view(data, length))) return length;
        transfer->sinkRefused = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->body.append(data, length);
    return length;
}

int OnPrerequest(void* user, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->connected = true;
    transfer->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* transfer = static_cast<Transfer*>(user);
    // Until connected the connect time-out governs; a body going up is activity too.
    if (!transfer->connected || down != transfer->lastDown || up != transfer->lastUp) {
        transfer->lastDown = down;
        transfer->lastUp = up;
        transfer->lastActivity = Clock::now();
    }
    return 0;
}

RequestError ErrorOf(CURLcode result) {
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT:
            return RequestError::Timeout;
        case CURLE_ABORTED_BY_CALLBACK:
            return RequestError::Cancelled;
        case CURLE_COULDNT_CONNECT:
            return RequestError::CannotConnect;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return RequestError::NameNotResolved;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
            return RequestError::ConnectionLost;
        default:
            return RequestError::Other;
    }
}

// Runs one hop on a multi handle of its own, so that the limits are checked every
// kLimitCheckMs and a cancel wakes it at once.
CURLcode Perform(CURL* easy, Transfer& transfer, std::uint64_t epoch,
                 const std::atomic<bool>* cancelFlag) {
    CURLM* const multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard lock(activeLock);
        active.insert(multi);
    }
    CURLcode result = CURLE_OPERATION_TIMEDOUT;
    for (;;) {
        if (cancelEpoch.load() != epoch || (cancelFlag && cancelFlag->load())) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            result = CURLE_RECV_ERROR;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) result = message->data.result;
            }
            break;
        }
        if (!transfer.WithinLimits(Clock::now())) break;
        curl_multi_poll(multi, nullptr, 0, kLimitCheckMs, nullptr);
    }
    {
        std::lock_guard lock(activeLock);
        active.erase(multi);
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

HeaderList BuildHeaderList(const Exchange& exchange, bool sendsBody) {
    curl_slist* list = nullptr;
    for (const std::string& line : exchange.headerLines) {
        if (line.find(':') == std::string::npos) continue;
        list = curl_slist_append(list, line.c_str());
    }
    // An empty value stops libcurl from adding a header of its own.
    if (!HasHeader(exchange.headerLines, "Accept")) list = curl_slist_append(list, "Accept:");
    if (!HasHeader(exchange.headerLines, "Expect")) list = curl_slist_append(list, "Expect:");
    if (sendsBody && !HasHeader(exchange.headerLines, "Content-Type")) {
        list = curl_slist_append(list, "Content-Type:");
    }
    return HeaderList(list);
}

std::string ProxyAddress(std::string_view proxy) {
    if (proxy.empty() || proxy.find("://") != std::string_view::npos) return std::string(proxy);
    return "http://" + std::string(proxy);
}

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

Response RunExchange(const Exchange& exchange, const Limits& limits) {
    Response response;
    if (!IsPlainHost(exchange.host)) return response;
    EasyHandle easy(curl_easy_init());
    if (!easy) return response;
    CURL* const handle = easy.get();

    std::string verb = exchange.verb;
    std::string url = std::string(exchange.secure ? "https://" : "http://") + exchange.host + ":" +
                      std::to_string(exchange.port) + EscapePath(exchange.path);
    const std::string proxy = ProxyAddress(exchange.proxy);
    Transfer transfer;
    transfer.bodyCap = limits.bodyCap;
    transfer.sink = exchange.sink.get();
    transfer.receiveTimeout = limits.receiveTimeout;
    transfer.lowSpeedBytes = limits.lowSpeedBytes;
    transfer.lowSpeedWindow = limits.lowSpeedWindow;
    transfer.deadline = Clock::now() + limits.totalDeadline;

    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(
        handle, CURLOPT_HTTP_VERSION,
        exchange.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    // An empty proxy also keeps libcurl from taking one from the environment.
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
    if (!exchange.agent.empty())
        curl_easy_setopt(handle, CURLOPT_USERAGENT, exchange.agent.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, limits.connectTimeout.count())));
    if (exchange.useCookieStore) {
        curl_easy_setopt(handle, CURLOPT_SHARE, CookieStore());
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    }
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, OnPrerequest);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

    bool sendBody = !exchange.body.empty() || verb == "POST";
    for (int hop = 0;; ++hop) {
        if (verb == "HEAD") sendBody = false;
        const HeaderList headers = BuildHeaderList(exchange, sendBody);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, nullptr);
        if (verb == "HEAD") {
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        } else if (sendBody) {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(exchange.body.size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, exchange.body.data());
            if (verb != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb.c_str());
        } else {
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
            if (verb != "GET") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb.c_str());
        }

        transfer.head = ResponseHead();
        transfer.body.clear();
        transfer.bodyBytes = 0;
        transfer.bodyTooLarge = false;
        if (exchange.sink && !exchange.sink->Restart()) {
            response.error = RequestError::Other;
            return response;
        }
        transfer.connected = false;
        const CURLcode result =
            Perform(handle, transfer, exchange.cancelEpoch, exchange.cancelFlag.get());
        response.rawHeaders = transfer.head.TakeRaw();
        response.body = std::move(transfer.body);
        response.bodyBytes = transfer.bodyBytes;
        if (transfer.sinkRefused) {
            response.outcome = Outcome::Failed;
            response.error = RequestError::Other;
            return response;
        }
        if (transfer.head.Overflowed()) {
            response.outcome = Outcome::HeadersTooLarge;
            response.error = RequestError::TooLarge;
            response.body.clear();
            return response;
        }
        if (transfer.bodyTooLarge) {
            response.outcome = Outcome::BodyTooLarge;
            response.error = RequestError::TooLarge;
            response.body.clear();
            return response;
        }
        if (result != CURLE_OK) {
            response.outcome = Outcome::Failed;
            response.error = ErrorOf(result);
            // Part of a page that stalled, crawled, ran out of time or was cancelled is
            // no page: nothing of it is read.
            if (result == CURLE_OPERATION_TIMEDOUT || result == CURLE_ABORTED_BY_CALLBACK) {
                response.body.clear();
            }
            return response;
        }
        response.outcome = Outcome::Complete;

        long status = 0;
        char* location = nullptr;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
        if (!exchange.followRedirects || !IsRedirect(status) || !location || hop >= kMaxRedirects) {
            return response;
        }
        // Only web addresses are followed; any other target is left as the answer.
        const std::string_view target(location);
        if (!StartsWithIgnoreCase(target, "http://") && !StartsWithIgnoreCase(target, "https://")) {
            return response;
        }
        url.assign(target);
        if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
            if (verb != "HEAD") verb = "GET";
            sendBody = false;
        }
    }
}

std::uint64_t CancelEpoch() {
    return cancelEpoch.load();
}

void CancelAll() {
    std::lock_guard lock(activeLock);
    cancelEpoch.fetch_add(1);
    for (CURLM* multi : active) curl_multi_wakeup(multi);
}

}  // namespace net::detail
