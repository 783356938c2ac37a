// A chapter fetched whole for the disk: with the catalogue's headers, only when it
// came whole (a body shorter or longer than its Content-Length, an error status or a
// broken connection gives nothing), and cancelled alone while other requests go on.

#include "web/chapter_download.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_server.h"
#include "platform/net/internet.h"
#include "raw_server.h"

namespace {

using namespace std::chrono_literals;

TEST(ChapterDownload, AnnouncedLengthReadsTheLastResponsesLine) {
    const struct {
        std::string head;
        std::optional<std::uint64_t> length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n", 1234},
        {"HTTP/1.1 200 OK\r\ncontent-length:  77 \r\n\r\n", 77},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", std::nullopt},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n", std::nullopt},
        {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", std::nullopt},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", std::nullopt},
        {"HTTP/1.1 302 Found\r\nContent-Length: 5\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(web::AnnouncedLength(c.head), c.length) << c.head;
}

// Whole, with the catalogue's own header lines; each kind of broken answer gives nothing.
TEST(ChapterDownload, OnlyAWholeBodyIsGiven) {
    support::LoopbackServer server;
    const std::string chapter(200000, 'm');
    server.http.Get("/whole.mp3", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(chapter, "audio/mpeg");
    });
    server.http.Get("/gone.mp3", [](const httplib::Request&, httplib::Response& response) {
        response.status = 503;
        response.set_content("busy", "text/plain");
    });
    server.Start();
    const web::ChapterBytes whole = web::FetchChapterBytes(server.Url("/whole.mp3"), nullptr);
    EXPECT_FALSE(whole.failure);
    EXPECT_EQ(whole.bytes, chapter);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_FALSE(server.Requests()[0].Header("User-Agent").empty());
    EXPECT_FALSE(server.Requests()[0].Header("Referer").empty());

    const web::ChapterBytes gone = web::FetchChapterBytes(server.Url("/gone.mp3"), nullptr);
    EXPECT_EQ(gone.failure.kind, web::RequestFailure::Kind::HttpStatus);
    EXPECT_TRUE(gone.bytes.empty());

    // Announced longer than sent, then closed: nothing.
    support::RawServer truncating(
        std::string("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n") +
        std::string(4000, 'a'));
    const web::ChapterBytes cut = web::FetchChapterBytes(truncating.Url("/c.mp3"), nullptr);
    EXPECT_TRUE(cut.failure);
    EXPECT_TRUE(cut.bytes.empty());
    // Sent beyond what was announced: the answer ends where it said it would.
    support::RawServer overlong(std::string("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n") +
                                std::string(4000, 'a'));
    EXPECT_EQ(web::FetchChapterBytes(overlong.Url("/c.mp3"), nullptr).bytes, std::string(10, 'a'));
}

// A chapter that trickles is ended by its own flag at once, and only it.
TEST(ChapterDownload, ItsFlagCancelsItAlone) {
    support::RawServer raw(std::string("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n"),
                           std::string(2000, 'a'));
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    web::ChapterBytes got;
    std::thread download([&] { got = web::FetchChapterBytes(raw.Url("/slow.mp3"), cancel); });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (raw.BytesSent() < 100000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    const auto cancelledAt = std::chrono::steady_clock::now();
    cancel->store(true);
    download.join();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 5s);
    EXPECT_EQ(got.failure.kind, web::RequestFailure::Kind::Cancelled);
    EXPECT_TRUE(got.bytes.empty());
    // Another download is not touched by that flag.
    support::LoopbackServer server;
    server.http.Get("/x.mp3", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("abc", "audio/mpeg");
    });
    server.Start();
    EXPECT_EQ(web::FetchChapterBytes(server.Url("/x.mp3"), nullptr).bytes, "abc");
}

// Counts what a download hands over, as a chapter's file takes it.
class CountingSink final : public web::ChapterSink {
  public:
    bool Restart() override {
        bytes = 0;
        return true;
    }
    bool Write(std::string_view piece) override {
        bytes += piece.size();
        return true;
    }
    std::atomic<std::uint64_t> bytes{0};
};

// A chapter keeps its own bounds: it runs past the platform's whole-request bound (a
// second here, standing in for the minute pages get) and is not cut there, while its
// own deadline still ends it; its body reaches the sink as it arrives, not at the end.
TEST(ChapterDownload, ItsOwnBoundsAndItsBodyAsItArrives) {
    constexpr std::size_t kPiece = 4000;
    constexpr int kPieces = 20;  // 100 ms apart: two seconds in all
    std::atomic<bool> seenEarly{false};
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    support::LoopbackServer server;
    server.http.Get("/slow.mp3", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(kPiece * kPieces, "audio/mpeg",
                                      [&](std::size_t offset, std::size_t, httplib::DataSink& out) {
                                          // Halfway, the sink must have had the first half already.
                                          if (offset == kPiece * kPieces / 2)
                                              seenEarly = sink->bytes.load() > 0;
                                          std::this_thread::sleep_for(100ms);
                                          const std::string piece(kPiece, 'p');
                                          out.write(piece.data(), piece.size());
                                          return true;
                                      });
    });
    server.Start();
    const net::Limits saved = net::CurrentLimits();
    net::Limits shortened = saved;
    shortened.totalDeadline = 1s;
    net::SetLimits(shortened);

    const web::ChapterDownload whole =
        web::DownloadChapter(server.Url("/slow.mp3"), sink, nullptr, {.deadline = 30s});
    EXPECT_FALSE(whole.failure) << static_cast<int>(whole.failure.kind);
    EXPECT_EQ(whole.bytes, kPiece * kPieces);
    EXPECT_EQ(sink->bytes.load(), kPiece * kPieces);
    EXPECT_TRUE(seenEarly);

    const web::ChapterDownload late =
        web::DownloadChapter(server.Url("/slow.mp3"), sink, nullptr, {.deadline = 500ms});
    EXPECT_EQ(late.failure.kind, web::RequestFailure::Kind::Timeout);
    net::SetLimits(saved);
}

// A body over the chapter's cap ends the download as soon as it passes the cap, however
// much the server would send; one at the cap is whole.
TEST(ChapterDownload, ABodyOverItsCapIsRefused) {
    support::LoopbackServer server;
    const std::string chapter(300000, 'c');
    server.http.Get("/c.mp3", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(chapter, "audio/mpeg");
    });
    server.Start();
    const struct {
        std::uint64_t cap;
        bool whole;
    } cases[] = {{chapter.size() - 1, false}, {chapter.size(), true}};
    for (const auto& c : cases) {
        const auto sink = std::make_shared<CountingSink>();
        const web::ChapterDownload got =
            web::DownloadChapter(server.Url("/c.mp3"), sink, nullptr, {.bodyCap = c.cap});
        EXPECT_EQ(!got.failure, c.whole) << c.cap;
        EXPECT_LE(sink->bytes.load(), c.cap);
    }
}

}  // namespace
