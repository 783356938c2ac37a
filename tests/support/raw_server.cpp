#include "raw_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace support {
namespace {

// How often the server looks whether it is to stop while it waits.
constexpr int kStopCheckMs = 20;
// A request is read up to its empty line, within this many bytes.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;
// Longest wait for a client's request, and for it to close after a whole answer.
constexpr auto kClientWait = std::chrono::seconds(10);

}  // namespace

LoopbackListener ListenOnLoopback(int backlog) {
    LoopbackListener listener;
    listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener.fd < 0) return listener;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener.fd, backlog);
    socklen_t length = sizeof address;
    ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length);
    listener.port = ntohs(address.sin_port);
    return listener;
}

RawServer::RawServer(Answerer answerer)
    : answer(std::move(answerer)), listener(ListenOnLoopback()) {
    acceptor = std::thread([this] { AcceptLoop(); });
}

RawServer::RawServer(std::string head, std::string repeated)
    : RawServer([head = std::move(head), repeated = std::move(repeated)](const std::string&) {
          return Answer{head, repeated};
      }) {}

RawServer::~RawServer() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    released.notify_all();
    acceptor.join();
    for (std::thread& connection : connections) connection.join();
    ::close(listener.fd);
}

std::string RawServer::Url(const std::string& path) const {
    return "http://" + Host() + path;
}

std::string RawServer::Host() const {
    return "127.0.0.1:" + std::to_string(listener.port);
}

std::vector<std::string> RawServer::Heads() const {
    std::lock_guard guard(lock);
    return heads;
}

void RawServer::AcceptLoop() {
    while (!stopping) {
        pollfd waiting{listener.fd, POLLIN, 0};
        if (::poll(&waiting, 1, kStopCheckMs) != 1) continue;
        const int connection = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        connections.emplace_back([this, connection] {
            Serve(connection);
            ::close(connection);
        });
    }
}

// Sends all of `bytes` for as long as the client takes them. False when the client
// went away or the server stops.
bool RawServer::Send(int connection, const std::string& bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        if (stopping) return false;
        pollfd writable{connection, POLLOUT, 0};
        if (::poll(&writable, 1, kStopCheckMs) != 1) continue;
        const ssize_t written =
            ::send(connection, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (written <= 0) return false;
        offset += static_cast<std::size_t>(written);
        sent += static_cast<std::uint64_t>(written);
    }
    return true;
}

void RawServer::Serve(int connection) {
    // The request, up to its empty line.
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + kClientWait;
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
        if (stopping || std::chrono::steady_clock::now() >= deadline) return;
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, kStopCheckMs) != 1) continue;
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    {
        std::lock_guard guard(lock);
        heads.push_back(request);
    }
    // Then the answer, for as long as the client takes it.
    const Answer reply = answer(request);
    if (!Send(connection, reply.bytes)) return;
    while (!reply.repeated.empty() && Send(connection, reply.repeated)) {
    }
    if (reply.hold) {
        ++held;
        std::unique_lock guard(lock);
        released.wait(guard, [this] { return stopping.load(); });
        --held;
        return;
    }
    // A whole answer ends with the connection; the client closes first, so that nothing
    // it has not read yet is thrown away by a reset.
    ::shutdown(connection, SHUT_WR);
    const auto closing = std::chrono::steady_clock::now() + kClientWait;
    while (!stopping && std::chrono::steady_clock::now() < closing) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, kStopCheckMs) != 1) continue;
        char buffer[4096];
        if (::recv(connection, buffer, sizeof buffer, 0) <= 0) return;
    }
}

}  // namespace support
