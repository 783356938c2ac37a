#include "silent_server.h"

#include <unistd.h>

#include "raw_server.h"

namespace support {

SilentServer::SilentServer() {
    // Connections wait in the backlog, taken by the system and never answered.
    const LoopbackListener listener = ListenOnLoopback();
    socket = listener.fd;
    port = listener.port;
}

SilentServer::~SilentServer() {
    ::close(socket);
}

std::string SilentServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace support
