#pragma once

// A loopback server that writes each answer byte by byte as the test makes it: a
// status with kilobytes of headers, a Content-Length the body never reaches, silence.
// `answer` gets the request's head (request line and header lines) and returns what
// to write; with `hold` the connection then stays open and silent until the server
// goes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RawHttpServer {
  public:
    struct Answer {
        std::string bytes;
        bool hold = false;
    };
    using Answerer = std::function<Answer(const std::string& head)>;

    explicit RawHttpServer(Answerer answerer) : answer(std::move(answerer)) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        acceptor = std::thread([this] { AcceptLoop(); });
    }
    ~RawHttpServer() {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        released.notify_all();
        acceptor.join();
        for (std::thread& connection : connections) connection.join();
        ::close(listener);
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port); }
    // The heads of the requests so far, oldest first.
    std::vector<std::string> Heads() const {
        std::lock_guard guard(lock);
        return heads;
    }
    // Connections answered and still held open.
    int Held() const { return held; }

  private:
    // Milliseconds between looks at `stopping` while waiting for a connection or data.
    static constexpr int kPollSlice = 20;

    void AcceptLoop() {
        for (;;) {
            {
                std::lock_guard guard(lock);
                if (stopping) return;
            }
            pollfd waiting{listener, POLLIN, 0};
            if (::poll(&waiting, 1, kPollSlice) <= 0) continue;
            const int socket = ::accept(listener, nullptr, nullptr);
            if (socket < 0) continue;
            connections.emplace_back([this, socket] { Serve(socket); });
        }
    }

    void Serve(int socket) {
        std::string head;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 &&
               std::chrono::steady_clock::now() < giveUp) {
            pollfd waiting{socket, POLLIN, 0};
            if (::poll(&waiting, 1, kPollSlice) <= 0) {
                std::lock_guard guard(lock);
                if (stopping) break;
                continue;
            }
            char piece[4096];
            const ssize_t got = ::recv(socket, piece, sizeof piece, 0);
            if (got <= 0) break;
            head.append(piece, static_cast<std::size_t>(got));
        }
        {
            std::lock_guard guard(lock);
            heads.push_back(head);
        }
        const Answer reply = answer(head);
        for (std::size_t sent = 0; sent < reply.bytes.size();) {
            const ssize_t wrote =
                ::send(socket, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) break;
            sent += static_cast<std::size_t>(wrote);
        }
        if (reply.hold) {
            ++held;
            std::unique_lock guard(lock);
            released.wait(guard, [this] { return stopping; });
            --held;
        }
        ::close(socket);
    }

    Answerer answer;
    int listener = -1;
    int port = 0;
    std::thread acceptor;
    std::vector<std::thread> connections;  // the acceptor's alone until it has ended
    std::atomic<int> held{0};

    // Guarded by `lock`.
    mutable std::mutex lock;
    std::condition_variable released;
    bool stopping = false;
    std::vector<std::string> heads;
};
