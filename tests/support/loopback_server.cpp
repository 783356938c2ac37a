#include "loopback_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace support {
namespace {

// Header names compare ignoring letter case, so "content-type" matches "Content-Type". Casting
// through unsigned char keeps each tolower argument in range.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

// Every matching header, in stored order; empty when none match.
std::vector<std::string> RecordedRequest::Values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) values.push_back(value);
    }
    return values;
}

// Only the first match. The result is empty both when the header is absent and when its value is
// empty.
std::string RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) return value;
    }
    return {};
}

LoopbackServer::LoopbackServer() {
    // Address reuse only: the library's default also shares the port (SO_REUSEPORT),
    // which would let a second server start on a taken port and take half of its
    // requests.
    http.set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Recorded before any route answers, so that a request is on record by the time
    // its response reaches the client.
    http.set_pre_routing_handler([this](const httplib::Request& request,
                                        httplib::Response& response) {
        // Method, target, path and version are copied now; the headers are filled in below.
        RecordedRequest recorded{request.method, request.target, request.path, request.version, {}};
        for (const auto& [name, value] : request.headers) {
            // Headers that carry the peers' addresses, prefixed LOCAL_ or REMOTE_, are left out.
            if (name.starts_with("LOCAL_") || name.starts_with("REMOTE_")) continue;
            recorded.headers.emplace_back(name, value);
        }
        std::lock_guard guard(lock);
        records.push_back(std::move(recorded));
        // Looks up the target up to the first '?', so "/a?x=1" finds a page at "/a". With no '?',
        // find gives npos and substr keeps the whole target.
        const auto page = pages.find(request.target.substr(0, request.target.find('?')));
        // Unhandled passes the request on to the registered routes.
        if (page == pages.end()) return httplib::Server::HandlerResponse::Unhandled;
        response.set_content(page->second.first, page->second.second);
        return httplib::Server::HandlerResponse::Handled;
    });
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

bool LoopbackServer::Start(int wanted) {
    // A server that is already running refuses a second Start.
    if (thread.joinable()) return false;
    if (wanted == 0) {
        // Port 0 asks for any free port, and the bound port is kept.
        port = http.bind_to_any_port("127.0.0.1");
    } else {
        port = http.bind_to_port("127.0.0.1", wanted) ? wanted : -1;
    }
    // Any failure leaves the port at 0, so Port and Url do not report a port that was never bound.
    if (port <= 0) {
        port = 0;
        return false;
    }
    // listen_after_bind runs the server loop until stop is called.
    thread = std::thread([this] { http.listen_after_bind(); });
    // The socket accepts connections already; stopping works only once the loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every millisecond for up to 30 seconds; on timeout it stops, joins and reports
    // failure.
    while (!http.is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void LoopbackServer::Stop() {
    // Nothing to do when the server was never started or has already stopped.
    if (!thread.joinable()) return;
    http.stop();
    thread.join();
    port = 0;
}

std::string LoopbackServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard guard(lock);
    // Returns a copy, so the caller reads it without holding the lock.
    return records;
}

std::vector<std::string> LoopbackServer::RequestedPaths() const {
    std::lock_guard guard(lock);
    std::vector<std::string> paths;
    for (const RecordedRequest& request : records) paths.push_back(request.path);
    return paths;
}

void LoopbackServer::ClearRequests() {
    std::lock_guard guard(lock);
    records.clear();
}

void LoopbackServer::ServePage(const std::string& path, std::string body, std::string contentType) {
    std::lock_guard guard(lock);
    // Replaces any earlier page at the same path.
    pages[path] = {std::move(body), std::move(contentType)};
}

}  // namespace support
