#pragma once

// Serves the committed MP3 fixture (about four seconds) on a loopback port chosen at
// run time, under any path ending in ".mp3".

#include <fstream>
#include <sstream>
#include <string>

#include "loopback_server.h"

class ChapterServer : public support::LoopbackServer {
  public:
    ChapterServer() {
        std::ifstream file(PLAYER_TEST_MP3, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        chapter = bytes.str();
        http.Get(R"(/.*\.mp3)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(chapter, "audio/mpeg");
        });
        Start();
    }

    std::string chapter;
};
