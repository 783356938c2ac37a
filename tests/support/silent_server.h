#pragma once

#include <string>

namespace support {

// A port that takes connections and never answers them.
class SilentServer {
  public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string Url(const std::string& path) const;

  private:
    int socket = -1;
    int port = 0;
};

}  // namespace support
