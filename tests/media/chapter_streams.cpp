#include "chapter_streams.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// The dying stream's first chunk is enough to start playing; the rest of its half comes
// in small chunks a tenth of a second apart (about 1.2 s for the fixture).
constexpr std::size_t kDyingFirstChunk = 4096;
constexpr std::size_t kDyingChunk = 400;

constexpr std::chrono::milliseconds kSlowAnswer{1500};

}  // namespace

const std::string& FixtureBytes() {
    static const std::string bytes = [] {
        std::ifstream file(MEDIA_TEST_DATA "/chapter.mp3", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }();
    return bytes;
}

ChapterStreams::ChapterStreams() {
    httplib::Server& server = http;
    const std::string& mp3 = FixtureBytes();
    auto serveWhole = [&mp3](const httplib::Request&, httplib::Response& response) {
        response.set_content(mp3, "audio/mpeg");
    };
    server.Get("/chapter.mp3", serveWhole);
    server.Get("/a b wait alias X.mp3", serveWhole);
    server.Get("/dies.mp3", [&mp3](const httplib::Request&, httplib::Response& response) {
        // Announces the whole file and sends its first half as a slow network would, so
        // that playback has started when the connection drops.
        std::size_t half = mp3.size() / 2;
        response.set_content_provider(
            mp3.size(), "audio/mpeg",
            [&mp3, half](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (offset >= half) return false;
                if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                std::size_t chunk = offset == 0 ? kDyingFirstChunk : kDyingChunk;
                sink.write(mp3.data() + offset, std::min({length, half - offset, chunk}));
                return true;
            });
    });
    server.Get("/slow.mp3", [&mp3](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(kSlowAnswer);
        response.set_content(mp3, "audio/mpeg");
    });
    server.Get("/page.mp3", [](const httplib::Request&, httplib::Response& response) {
        std::string page = "<html><head><title>Not here</title></head><body>";
        for (int i = 0; i < 200; ++i) page += "<p>This chapter has moved.</p>";
        response.set_content(page + "</body></html>", "text/html");
    });
    Start();
}
