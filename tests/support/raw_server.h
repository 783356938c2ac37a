#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace support {

// A loopback server that speaks raw HTTP of the test's own making, for responses no
// well-behaved server library would send: to every connection, once its request has
// arrived, it sends `head`, then `repeated` again and again (when not empty) until the
// client goes away or the server stops. One connection at a time.
class RawServer {
  public:
    RawServer(std::string head, std::string repeated = {});
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string Url(const std::string& path = "/") const;
    // Bytes sent to every client so far.
    std::uint64_t BytesSent() const { return sent.load(); }

  private:
    void Serve();
    void Answer(int connection);

    const std::string head;
    const std::string repeated;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> sent{0};
    std::thread thread;  // last: starts when everything above is ready
};

}  // namespace support
