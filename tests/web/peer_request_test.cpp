// The requests of the Windows edition (libcurl over Schannel, our dispatching while a
// request waits) against a server of the Linux host, tests/web/peer_server.py, which
// scripts/test-windows starts and names in VELMORANDIS_PEER_PORT. On Linux the same
// behaviours are tested against servers inside the test program (web_request_test.cpp).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/net/internet.h"
#include "web/web_request.h"

namespace {

std::string PeerUrl(const std::string& path) {
    const char* port = std::getenv("VELMORANDIS_PEER_PORT");
    return port ? "http://127.0.0.1:" + std::string(port) + path : std::string();
}

class PeerRequest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(PeerUrl("/").empty())
            << "VELMORANDIS_PEER_PORT is not set: run through scripts/test-windows";
    }
};

// The request on the wire is exactly what the program gives: the agent, its lines and
// Host, nothing added by the library or the system.
TEST_F(PeerRequest, SendsExactlyTheProgramsLines) {
    std::string headers = "Referer: http://site.example/";
    web::RequestFailure failure;
    const std::string head =
        web::WebRequest(PeerUrl("/echo?q=1"), {.extraHeaders = &headers, .failure = &failure});
    EXPECT_FALSE(failure);
    const std::string port = std::getenv("VELMORANDIS_PEER_PORT");
    EXPECT_EQ(head,
              "GET /echo?q=1 HTTP/1.1\r\n"
              "Host: 127.0.0.1:" +
                  port +
                  "\r\n"
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
                  "Referer: http://site.example/\r\n"
                  "Accept: */*\r\n"
                  "Accept-Language: zh-cn\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\n"
                  "\r\n");
}

TEST_F(PeerRequest, ReceivedCookiesReachTheCaller) {
    std::string jar, received;
    EXPECT_EQ(
        web::WebRequest(PeerUrl("/cookie"), {.cookieJar = &jar, .receivedCookies = &received}),
        "ok");
    EXPECT_NE(received.find("sid=abc123"), std::string::npos) << received;
}

// Time-outs hold on Windows sockets: a silent server and a drip-fed body both fail
// within their limits, long before the server would have finished.
TEST_F(PeerRequest, SilentAndDripFedServersFailWithinTheirLimits) {
    const net::Limits saved = net::CurrentLimits();
    net::Limits shortened{std::chrono::seconds(5), std::chrono::milliseconds(500),
                          net::kDefaultLimits.bodyCap};
    shortened.lowSpeedBytes = 256;
    shortened.lowSpeedWindow = std::chrono::milliseconds(1000);
    net::SetLimits(shortened);
    for (const char* path : {"/stall", "/drip"}) {
        web::RequestFailure failure;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(web::WebRequest(PeerUrl(path), {.failure = &failure}), "") << path;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(failure.kind, web::RequestFailure::Kind::Timeout) << path;
        // The drip would take 20 s.
        EXPECT_LT(took, std::chrono::seconds(10)) << path;
    }
    net::SetLimits(saved);
}

// A request blocked on a silent server ends at once when cancelled from another thread.
TEST_F(PeerRequest, CancelEndsABlockedRequest) {
    web::RequestFailure failure;
    std::string body = "untouched";
    std::thread request([&] { body = web::WebRequest(PeerUrl("/stall"), {.failure = &failure}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto cancelled = std::chrono::steady_clock::now();
    web::CancelRequests();
    request.join();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(5));
    EXPECT_EQ(body, "");
    EXPECT_EQ(failure.kind, web::RequestFailure::Kind::Cancelled);
}

TEST_F(PeerRequest, RefusedPortFailsAsRefused) {
    web::RequestFailure failure;
    // Port 1 on the loopback interface: nobody listens there.
    EXPECT_EQ(web::WebRequest("http://127.0.0.1:1/", {.failure = &failure}), "");
    EXPECT_EQ(failure.kind, web::RequestFailure::Kind::Refused);
}

}  // namespace
