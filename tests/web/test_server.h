#pragma once

// Loopback HTTP servers for the request tests, each on a port chosen at run time.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/internet.h"

namespace webtest {

// One request as it arrived: request line and header lines (spelling and repeats
// as sent; the parser orders them by name). Handlers that care keep the body.
struct RecordedRequest {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;

    std::vector<std::string> Values(const std::string& name) const {
        std::vector<std::string> values;
        for (const auto& [key, value] : headers) {
            const httplib::detail::ci less;
            if (!less(key, name) && !less(name, key)) values.push_back(value);
        }
        return values;
    }
};

// An httplib server that records every request. Register routes on `http`, then
// Start.
class TestServer {
  public:
    httplib::Server http;

    TestServer() {
        port = http.bind_to_any_port("127.0.0.1");
        // Recorded before any handler answers, so a request is on record by the
        // time its response reaches the client.
        http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            RecordedRequest recorded{request.method, request.target, request.version, {}};
            for (const auto& [name, value] : request.headers) {
                // The parser adds the peers' addresses as headers of its own.
                if (name.starts_with("LOCAL_") || name.starts_with("REMOTE_")) continue;
                recorded.headers.emplace_back(name, value);
            }
            std::lock_guard lock(recordsLock);
            records.push_back(std::move(recorded));
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~TestServer() {
        http.stop();
        if (thread.joinable()) thread.join();
    }

    void Start() {
        thread = std::thread([this] { http.listen_after_bind(); });
    }

    std::string Url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    std::vector<RecordedRequest> Requests() {
        std::lock_guard lock(recordsLock);
        return records;
    }

    int port = -1;

  private:
    std::thread thread;
    std::mutex recordsLock;
    std::vector<RecordedRequest> records;
};

// A port whose connections the kernel accepts but nobody ever answers.
class SilentServer {
  public:
    SilentServer() {
        socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socketFd, 8);
        socklen_t length = sizeof address;
        ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(socketFd); }

    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    int port = -1;

  private:
    int socketFd = -1;
};

// Shortens the transfer limits for one test and puts them back after.
class ScopedLimits {
  public:
    explicit ScopedLimits(const net::Limits& limits) : saved(net::CurrentLimits()) {
        net::SetLimits(limits);
    }
    ~ScopedLimits() { net::SetLimits(saved); }

  private:
    net::Limits saved;
};

}  // namespace webtest
