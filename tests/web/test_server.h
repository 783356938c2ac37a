#pragma once

// What only the request tests need: a port that never answers, and shorter transfer
// limits for one test. Their HTTP server is the shared loopback server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/net/internet.h"

namespace webtest {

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
