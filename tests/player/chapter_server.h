#pragma once

// Serves the committed MP3 fixture (about four seconds) on a loopback port chosen at
// run time, under any path ending in ".mp3", and some streams that misbehave:
//   /long<n>.mp3   the fixture four times (about 16 s), at about its own bit rate
//   /whole<n>.mp3  the same at once, for playing faster than real time
//   /drops.mp3     the fixture twice (about 8 s), at about its own bit rate; the first
//                  answer breaks off at 40 % and for `unavailableFor` after that
//                  every request gets a 503
// Ranges are honoured; every request is on record with its Range header.
//
// On Windows the chapters come from a server of the Linux host (tests/web/peer_server.py,
// its port in VELMORANDIS_PEER_PORT), which serves the fixture under /audio/<n>.mp3;
// the misbehaving streams stay the Linux tests'.

#ifdef _WIN32
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

class ChapterServer {
  public:
    ChapterServer() {
        const char* port = std::getenv("VELMORANDIS_PEER_PORT");
        // Said, not skipped: a run without the host's server cannot try the player.
        if (!port || !*port) ADD_FAILURE() << "VELMORANDIS_PEER_PORT is not set (scripts/test-windows sets it)";
        base = std::string("http://127.0.0.1:") + (port ? port : "0") + "/audio";
    }
    // The address of `path` ("/1.mp3"), a chapter of the fixture.
    std::string Url(const std::string& path) const { return base + path; }

  private:
    std::string base;
};
#else
#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "loopback_server.h"

class ChapterServer : public support::LoopbackServer {
  public:
    ChapterServer() {
        std::ifstream file(PLAYER_TEST_MP3, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        chapter = bytes.str();
        shortChapter = chapter + chapter;
        longChapter = shortChapter + shortChapter;
        http.Get(R"(/long\d*\.mp3)", [this](const httplib::Request&, httplib::Response& response) {
            ServePaced(response, longChapter, longChapter.size());
        });
        http.Get(R"(/whole\d*\.mp3)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(longChapter, "audio/mpeg");
        });
        http.Get("/drops.mp3", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock guard(lock);
            if (!dropped) {
                dropped = true;
                guard.unlock();
                ServePaced(response, shortChapter, shortChapter.size() * 4 / 10);
                return;
            }
            if (std::chrono::steady_clock::now() < droppedAt + unavailableFor) {
                response.status = 503;
                return;
            }
            guard.unlock();
            ServePaced(response, shortChapter, shortChapter.size());
        });
        http.Get(R"(/.*\.mp3)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(chapter, "audio/mpeg");
        });
        Start();
    }
    ~ChapterServer() { Stop(); }

    std::string chapter;
    std::string shortChapter;
    std::string longChapter;
    std::chrono::milliseconds unavailableFor{2000};

  private:
    // `body` from where a range asks, a little faster than it plays, so that playback
    // has got about as far as the download when a connection breaks; the connection
    // breaks at `cut` bytes.
    void ServePaced(httplib::Response& response, const std::string& body, std::size_t cut) {
        response.set_header("Accept-Ranges", "bytes");
        response.set_content_provider(
            body.size(), "audio/mpeg",
            [this, &body, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset >= cut) {
                    std::lock_guard guard(lock);
                    droppedAt = std::chrono::steady_clock::now();
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                sink.write(body.data() + offset, std::min({length, cut - offset, kChunk}));
                return true;
            });
    }

    // A tenth of a second of the fixture's 32 kbit/s, and a little more.
    static constexpr std::size_t kChunk = 500;

    std::mutex lock;  // guards the fields below; taken by the server's worker threads
    bool dropped = false;
    std::chrono::steady_clock::time_point droppedAt;
};
#endif
