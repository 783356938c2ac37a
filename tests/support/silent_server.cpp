#include "silent_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

SilentServer::SilentServer() {
    socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Connections wait in the backlog, taken by the system and never answered.
    ::listen(socket, 16);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
    ::close(socket);
}

std::string SilentServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace support
