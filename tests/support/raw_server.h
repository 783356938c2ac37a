#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

// A loopback listening socket on a port the system chose: its descriptor (the
// caller's to close) and the port. The descriptor is -1 when none could be made.
struct LoopbackListener {
    int fd = -1;
    int port = 0;
};
LoopbackListener ListenOnLoopback(int backlog = 16);

// A loopback server that speaks raw HTTP of the test's own making, for responses no
// well-behaved server library would send. Each connection is served on a thread of
// its own: once its request's head has arrived, the answerer says what to send.
class RawServer {
  public:
    struct Answer {
        // Sent first.
        std::string bytes;
        // Then sent again and again, when not empty, until the client goes away or the
        // server stops.
        std::string repeated = {};
        // After the answer the connection stays open and silent until the server goes;
        // otherwise the server ends its side and waits for the client to close.
        bool hold = false;
    };
    // Gets the request's head (request line and header lines); runs on the
    // connection's thread.
    using Answerer = std::function<Answer(const std::string& head)>;

    explicit RawServer(Answerer answerer);
    // Sends `head`, then `repeated` again and again, to every connection.
    RawServer(std::string head, std::string repeated = {});
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string Url(const std::string& path = "/") const;
    std::string Host() const;
    // The heads of the requests so far, oldest first.
    std::vector<std::string> Heads() const;
    // Connections answered and still held open.
    int Held() const { return held.load(); }
    // Bytes sent to every client so far.
    std::uint64_t BytesSent() const { return sent.load(); }

  private:
    void AcceptLoop();
    void Serve(int connection);
    bool Send(int connection, const std::string& bytes);

    const Answerer answer;
    LoopbackListener listener;
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> sent{0};
    std::atomic<int> held{0};
    std::vector<std::thread> connections;  // the acceptor's alone until it has ended

    // Guarded by `lock`; `released` wakes held connections when the server stops.
    mutable std::mutex lock;
    std::condition_variable released;
    std::vector<std::string> heads;

    std::thread acceptor;  // last: starts when everything above is ready
};

}  // namespace support
