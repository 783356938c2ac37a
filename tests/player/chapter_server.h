#pragma once

// Serves the committed MP3 fixture (about four seconds) on a loopback port chosen at
// run time, under any path ending in ".mp3".

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

class ChapterServer {
public:
    ChapterServer() {
        std::ifstream file(PLAYER_TEST_MP3, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        chapter = bytes.str();
        server.Get(R"(/.*\.mp3)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(chapter, "audio/mpeg");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Stopping works only once the loop runs.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ChapterServer() {
        server.stop();
        thread.join();
    }
    ChapterServer(const ChapterServer&) = delete;
    ChapterServer& operator=(const ChapterServer&) = delete;

    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    std::string chapter;

private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
};
