// The stream device of the Windows edition (a Media Foundation Media Session over our
// own Range requests) against a server of the Linux host, tests/web/peer_server.py,
// which scripts/test-windows starts and names in VELMORANDIS_PEER_PORT, with the fake
// output (no sound server). On Linux the same behaviours are tested against servers
// inside the test program (mci_player_test.cpp).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/mci/mci.h"
#include "platform/net/internet.h"
#include "wait.h"

namespace {

using support::WaitFor;
using Clock = std::chrono::steady_clock;

std::string Send(const std::string& command) {
    char reply[128];
    int error = mci::mciSendString(command, reply, sizeof reply);
    return error ? "error " + std::to_string(error) : std::string(reply);
}

long Number(const std::string& reply) { return std::strtol(reply.c_str(), nullptr, 10); }

std::string PeerUrl(const std::string& path) {
    const char* port = std::getenv("VELMORANDIS_PEER_PORT");
    return port ? "http://127.0.0.1:" + std::string(port) + path : std::string();
}

// The body of a plain GET to the peer, through the program's own requests.
std::string PeerGet(const std::string& path) {
    net::InternetHandle internet(net::InternetOpenA("test", net::INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
    const char* port = std::getenv("VELMORANDIS_PEER_PORT");
    net::InternetHandle connection(net::InternetConnectA(
        internet.get(), "127.0.0.1", static_cast<std::uint16_t>(std::atoi(port)), "", "",
        net::INTERNET_SERVICE_HTTP, 0, 0));
    net::InternetHandle request(net::HttpOpenRequestA(connection.get(), "GET", path, "HTTP/1.1", "",
                                                      net::INTERNET_FLAG_RELOAD, 0));
    if (!net::HttpSendRequestA(request.get(), "", "")) return "(failed)";
    std::string body;
    char piece[4096];
    std::uint32_t got = 0;
    while (net::InternetReadFile(request.get(), piece, sizeof piece, &got) && got > 0)
        body.append(piece, got);
    return body;
}

// A unique name per run, so that the server's record of one test is its own.
std::string Token() {
    return std::to_string(Clock::now().time_since_epoch().count());
}

class PeerStream : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(PeerUrl("/").empty())
            << "VELMORANDIS_PEER_PORT is not set: run through scripts/test-windows";
        mci::SetAudioOutput(mci::AudioOutput::Fake);
    }
    void TearDown() override {
        mci::mciSendString("close all", nullptr, 0);
        mci::SetOpenWait(std::chrono::milliseconds(0));
    }
    static std::string Open(const std::string& path) {
        return Send("open \"" + PeerUrl(path) + "\" alias s");
    }
};

// Open, length, play, pause, a seek from pause, the end: over Range requests, as a
// file plays.
TEST_F(PeerStream, PlaysPausesSeeksAndEnds) {
    mci::SetOpenWait(std::chrono::seconds(20));
    ASSERT_EQ(Open("/audio/chapter.mp3"), "");
    EXPECT_EQ(Send("status s ready"), "true");
    EXPECT_EQ(Send("status s mode"), "stopped");
    // 156 frames of 576 samples at 22,050 Hz; the decoder may round its own way.
    EXPECT_NEAR(Number(Send("status s length")), 4075, 30);
    ASSERT_EQ(Send("play s"), "");
    EXPECT_EQ(Send("status s mode"), "playing");
    ASSERT_TRUE(WaitFor([] { return Number(Send("status s position")) >= 500; }));
    ASSERT_EQ(Send("pause s"), "");
    EXPECT_EQ(Send("status s mode"), "paused");
    const long paused = Number(Send("status s position"));
    // The clock must not move while paused: checked against a clock that does.
    const auto pauseStart = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return Clock::now() - pauseStart > std::chrono::milliseconds(400); }));
    EXPECT_NEAR(Number(Send("status s position")), paused, 30);

    ASSERT_EQ(Send("seek s to 2500"), "");
    EXPECT_EQ(Send("status s mode"), "stopped");
    EXPECT_EQ(Send("status s position"), "2500");
    ASSERT_EQ(Send("play s"), "");
    ASSERT_TRUE(WaitFor([] { return Number(Send("status s position")) > 2700; }));
    EXPECT_GE(Number(Send("status s position")), 2500);
    ASSERT_TRUE(WaitFor([] { return Send("status s mode") == "stopped"; }));
    EXPECT_EQ(Send("status s position"), Send("status s length"));
    EXPECT_EQ(Send("status s error"), "");
}

// A server that answers every Range with the whole stream (200): the stream is taken
// whole and plays as from any other.
TEST_F(PeerStream, ServerWithoutRangesSendsTheWholeStream) {
    mci::SetOpenWait(std::chrono::seconds(20));
    ASSERT_EQ(Open("/audio/no-ranges.mp3"), "");
    EXPECT_NEAR(Number(Send("status s length")), 4075, 30);
    ASSERT_EQ(Send("play s from 3000"), "");
    ASSERT_TRUE(WaitFor([] { return Send("status s mode") == "stopped"; }));
    EXPECT_EQ(Send("status s error"), "");
    EXPECT_EQ(Send("status s position"), Send("status s length"));
}

// The rate is measured on the presentation clock (under Wine the sound itself stays at
// the normal speed: measured; the pitch is for a listener on Windows).
TEST_F(PeerStream, SpeedShowsOnTheClock) {
    mci::SetOpenWait(std::chrono::seconds(20));
    ASSERT_EQ(Open("/audio/long.mp3"), "");
    ASSERT_EQ(Send("set s speed 1500"), "");
    ASSERT_EQ(Send("play s from 1000"), "");
    ASSERT_TRUE(WaitFor([] { return Number(Send("status s position")) > 1200; }));
    const long from = Number(Send("status s position"));
    const auto start = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return Clock::now() - start >= std::chrono::seconds(2); }));
    const long moved = Number(Send("status s position")) - from;
    const long wall = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    EXPECT_NEAR(static_cast<double>(moved) / wall, 1.5, 0.2) << moved << " ms in " << wall;
    EXPECT_EQ(Send("status s speed"), "1500");
}

// Streams that fail say why, whether the failure comes inside the open or after it;
// none of them looks like an end.
TEST_F(PeerStream, BrokenStreamsSayWhy) {
    const struct {
        std::string address;
        const char* reason;
        const char* also;  // words the reason holds as well
    } cases[] = {
        {PeerUrl("/audio/missing.mp3"), "unplayable: ", "Not Found"},
        {PeerUrl("/audio/page.mp3"), "unplayable: not audio", ""},
        {PeerUrl("/audio/huge.mp3"), "unplayable: ", "too large"},
        {"http://127.0.0.1:1/x.mp3", "lost: ", "onnect"},  // nothing listening
        // The connection breaks off within the stream (under Wine inside the open: its
        // MP3 source reads the whole stream first).
        {PeerUrl("/audio/dies.mp3"), "lost: ", "broke off"},
    };
    for (const auto wait : {std::chrono::milliseconds(0), std::chrono::milliseconds(20000)}) {
        mci::SetOpenWait(wait);
        for (const auto& c : cases) {
            ASSERT_EQ(Send("open \"" + c.address + "\" alias s"), "") << c.address;
            ASSERT_EQ(Send("play s"), "");
            ASSERT_TRUE(WaitFor([] { return Send("status s mode") == "stopped"; })) << c.address;
            const std::string error = Send("status s error");
            EXPECT_TRUE(error.starts_with(c.reason)) << c.address << ": " << error;
            EXPECT_NE(error.find(c.also), std::string::npos) << c.address << ": " << error;
            EXPECT_EQ(Send("status s ready"), "false");
            ASSERT_EQ(Send("close s"), "");
        }
    }
}

// Where peer_server.py's breaking streams break off.
constexpr unsigned long kDropAt = 70000;

// The connection breaks off in the middle of the stream while it plays: a loss, not
// the end; played again from a place, the device asks the server for the bytes from
// there with a Range request and plays on.
TEST_F(PeerStream, DroppedStreamResumesAtAPlaceWithARange) {
    const std::string token = Token();
    const std::string path = "/audio/drops-once-" + token + ".mp3";
    mci::SetOpenWait(std::chrono::seconds(20));
    ASSERT_EQ(Open(path), "");
    // The server breaks off only answers asked a second or more after the first.
    const auto opened = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return Clock::now() - opened > std::chrono::milliseconds(1100); }));
    const long length = Number(Send("status s length"));
    ASSERT_NEAR(length, 8 * 4075, 300)
        << Send("status s error") << "\n" << PeerGet("/audio/ranges-" + token);
    // The break comes at byte 70000 of 130400: about 17.5 s in.
    ASSERT_EQ(Send("play s from 15000"), "");
    ASSERT_TRUE(WaitFor([] { return Send("status s mode") == "stopped"; }));
    const std::string error = Send("status s error");
    EXPECT_TRUE(error.starts_with("lost: ")) << error;
    const long lostAt = Number(Send("status s position"));
    EXPECT_LT(lostAt, length - 1000);

    ASSERT_EQ(Send("play s from 16000"), "");
    ASSERT_TRUE(WaitFor([] { return Number(Send("status s position")) > 18500; }));
    EXPECT_EQ(Send("status s mode"), "playing");
    EXPECT_EQ(Send("status s error"), "");
    // The bytes across the break were asked for again, from inside the stream, by a
    // Range after the answer that broke off (where the blocks start, and how often
    // before and after, is the decoder's affair: Wine's reads the whole stream at the
    // open and again at a start).
    const std::string ranges = PeerGet("/audio/ranges-" + token);
    const std::size_t broken = ranges.find(" (broken off)");
    ASSERT_NE(broken, std::string::npos) << ranges;
    bool askedAgain = false;
    for (std::size_t line = ranges.find('\n', broken); line != std::string::npos && !askedAgain;
         line = ranges.find('\n', line + 1)) {
        unsigned long first = 0, last = 0;
        askedAgain = std::sscanf(ranges.c_str() + line + 1, "bytes=%lu-%lu", &first, &last) == 2 &&
                     first > 0 && first < kDropAt && last >= kDropAt;
    }
    EXPECT_TRUE(askedAgain) << ranges;
}

// A server that takes the connection and never answers: the open returns at once,
// the stream stays "not ready", closing does not wait for the network either; with a
// short receive time-out the stream ends up stopped, saying it stalled.
TEST_F(PeerStream, SilentServerNeverHoldsUpTheCaller) {
    const auto start = Clock::now();
    ASSERT_EQ(Open("/stall"), "");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Send("status s mode"), "not ready");
        EXPECT_EQ(Send("status s position"), "0");
    }
    EXPECT_EQ(Send("seek s to 100"), "error " + std::to_string(mci::MCIERR_DEVICE_NOT_READY));
    ASSERT_EQ(Send("close s"), "");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

    const net::Limits saved = net::CurrentLimits();
    net::Limits limits = saved;
    limits.receiveTimeout = std::chrono::seconds(2);
    net::SetLimits(limits);
    ASSERT_EQ(Open("/stall"), "");
    ASSERT_EQ(Send("play s"), "");
    const bool stopped = WaitFor([] { return Send("status s mode") == "stopped"; });
    net::SetLimits(saved);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(Send("status s error").starts_with("lost: stalled")) << Send("status s error");
}

// A server slower than the open's wait: the stream opens "not ready" at once and plays
// when its data comes, from the place asked for.
TEST_F(PeerStream, SlowServerStartsLaterFromThePlaceAsked) {
    mci::SetOpenWait(std::chrono::milliseconds(100));
    ASSERT_EQ(Open("/audio/slow.mp3"), "");
    EXPECT_EQ(Send("status s mode"), "not ready");
    EXPECT_EQ(Send("status s position"), "0");
    ASSERT_EQ(Send("play s from 2000"), "");
    ASSERT_TRUE(WaitFor([] { return Send("status s mode") == "playing"; }));
    ASSERT_TRUE(WaitFor([] { return Number(Send("status s position")) > 2100; }));
    ASSERT_TRUE(WaitFor([] { return Send("status s mode") == "stopped"; }));
    EXPECT_EQ(Send("status s error"), "");
}

}  // namespace
