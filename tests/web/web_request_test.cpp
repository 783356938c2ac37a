/*
 * Tests the web request routine against servers on the loopback address. Most tests start a
 * LoopbackServer, register handlers, call web::WebRequest with a set of options, and then check
 * both the returned body and what the server recorded of the request. The pure helpers that build
 * headers, split addresses, compose flags and handle cookies are checked directly through case
 * tables. The second group drives the net layer itself through the open, connect, open-request,
 * send and read sequence, to check failed reads, header bounds and the size query. Where a test
 * uses webtest::ScopedLimits, it holds shorter limits for that test's whole scope.
 */
#include "web/web_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "loopback_server.h"
#include "platform/net/internet.h"
#include "raw_server.h"
#include "test_server.h"
#include "web/cookies.h"
#include "web/request_parts.h"

namespace {

using support::LoopbackServer;
using support::RecordedRequest;
using Lines = std::vector<std::pair<std::string, std::string>>;

// The agent the routine is expected to send when the caller's header block has no User-Agent line.
// Several tests compare against it.
const std::string kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Header lines of a recorded request other than Host, sorted by name as recorded.
Lines HeadersWithoutHost(const RecordedRequest& request) {
    // Host is set apart because its value carries the server's port, which differs from run to
    // run. Callers check it on its own.
    Lines lines;
    for (const auto& line : request.headers) {
        if (line.first != "Host") lines.push_back(line);
    }
    return lines;
}

// Given only a Referer line, the routine appends Accept, Accept-Language and Content-Type to the
// caller's block in that order. The server also receives a User-Agent that the block itself never
// shows.
TEST(WebRequest, CatalogueCallSendsExactlyTheDefaultLinesAndAgent) {
    LoopbackServer server;
    server.http.Get("/search/book/abc", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string("page\0body", 9), "text/html");
    });
    server.Start();

    // extraHeaders is both input and output. After the call it holds the completed block, with
    // lines joined by CRLF and no CRLF after the last line.
    std::string headers = "Referer: http://site.example/";
    const std::string body =
        web::WebRequest(server.Url("/search/book/abc"), {.extraHeaders = &headers});

    EXPECT_EQ(body, std::string("page\0body", 9));
    EXPECT_EQ(headers,
              "Referer: http://site.example/\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
              "Content-Type: application/x-www-form-urlencoded");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/search/book/abc");
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    EXPECT_EQ(requests[0].Values("Host"),
              std::vector<std::string>{"127.0.0.1:" + std::to_string(server.Port())});
    EXPECT_EQ(HeadersWithoutHost(requests[0]),
              (Lines{
                  {"Accept", "*/*"},
                  {"Accept-Language", "zh-cn"},
                  {"Content-Type", "application/x-www-form-urlencoded"},
                  {"Referer", "http://site.example/"},
                  {"User-Agent", kDefaultAgent},
              }));
}

// A User-Agent line in the caller's headers is the one sent, wherever it stands;
// a Referer line in lower case is not recognised, so a second one is added.
TEST(WebRequest, CallerLinesAgainstTheDefaults) {
    LoopbackServer server;
    server.http.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Start();
    const std::string url = server.Url("/");
    // agents and referers list every value the server received for that name, so two entries mean
    // the line was sent twice. In the lower-case case the second Referer is the request URL
    // itself, added as the default.
    struct Case {
        std::string headers;
        std::vector<std::string> agents;
        std::vector<std::string> referers;
    } cases[] = {
        {"User-Agent: Tester/1.0\r\nReferer: r", {"Tester/1.0"}, {"r"}},
        {"Referer: r\r\nUser-Agent: Tester/2.0", {"Tester/2.0"}, {"r"}},
        {"referer: lower", {kDefaultAgent}, {"lower", url}},
    };
    // Each case reads Requests().back(), which relies on every WebRequest call producing exactly
    // one recorded request.
    for (const Case& c : cases) {
        std::string headers = c.headers;
        EXPECT_EQ(web::WebRequest(url, {.extraHeaders = &headers}), "ok");
        const RecordedRequest request = server.Requests().back();
        EXPECT_EQ(request.Values("User-Agent"), c.agents) << c.headers;
        EXPECT_EQ(request.Values("Referer"), c.referers) << c.headers;
        EXPECT_EQ(request.Values("Accept"), std::vector<std::string>{"*/*"}) << c.headers;
    }
}

// CompleteHeaders fills in Accept, Referer (set to the URL), Accept-Language and Content-Type, in
// that order, for any of them missing from the given block. Given lines keep their place and
// value. A non-empty jar adds a final Cookie line, as the third case shows: "Referer: r" plus
// "a=1; b=2" ends in "Cookie: a=1; b=2".
TEST(WebRequest, HeaderCompletionKeepsLinesTheCallerGave) {
    struct Case {
        std::string given;
        std::string cookieJar;
        std::string sent;
    } cases[] = {
        {"", "",
         "Accept: */*\r\nReferer: http://u/\r\nAccept-Language: zh-cn\r\n"
         "Content-Type: application/x-www-form-urlencoded"},
        {"Accept: text/html\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: text/plain", "",
         "Accept: text/html\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: text/plain"},
        {"Referer: r", "a=1; b=2",
         "Referer: r\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nCookie: a=1; b=2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(web::CompleteHeaders(c.given, "http://u/", c.cookieJar), c.sent) << c.given;
    }
    // UserAgentFor trims the spaces around the value, so "  Tester/3 " yields "Tester/3". A block
    // without the line yields the default agent.
    EXPECT_EQ(web::UserAgentFor("Referer: r\r\nUser-Agent:  Tester/3 \r\nX: y"), "Tester/3");
    EXPECT_EQ(web::UserAgentFor("Referer: r"), kDefaultAgent);
}

TEST(WebRequest, AddressSplit) {
    struct Case {
        std::string url;
        bool https;
        std::string host;
        int port;
        std::string path;
    } cases[] = {
        {"http://Example.com", false, "example.com", 80, "/"},
        {"http://example.com?x=1", false, "example.com", 80, "/"},
        {"http://example.com:8080/a", false, "example.com", 8080, "/a"},
        {"https://example.com/p?q=1", true, "example.com", 443, "/p?q=1"},
        {"HTTPS://Example.COM/Mixed/Case", true, "example.com", 443, "/Mixed/Case"},
        {"example.com/x/y", false, "example.com", 80, "/x/y"},
        {"example.com:81", false, "example.com", 81, "/"},
    };
    for (const Case& c : cases) {
        const web::Address address = web::SplitAddress(c.url);
        EXPECT_EQ(address.https, c.https) << c.url;
        EXPECT_EQ(address.host, c.host) << c.url;
        EXPECT_EQ(address.port, c.port) << c.url;
        EXPECT_EQ(address.path, c.path) << c.url;
    }
}

// Hostile addresses and header blocks: the host is looked for after the scheme, a
// stray lead byte does not swallow the "/" after it, and the agent comes from its
// own line wherever that line stands.
TEST(WebRequest, HostileAddressesAndAgentLines) {
    struct AddressCase {
        std::string url;
        std::string host;
        int port;
        std::string path;
    } addresses[] = {
        {"http://t/a", "t", 80, "/a"},       {"http://h:81/x/y", "h", 81, "/x/y"},
        {"https://s/p", "s", 443, "/p"},     {"HTTP://T/Keep", "t", 80, "/Keep"},
        {"http://tp/x", "tp", 80, "/x"},     {"\x81//a", "\x81", 80, "//a"},
        {"http://\x81/b", "\x81", 80, "/b"},
    };
    for (const AddressCase& c : addresses) {
        const web::Address address = web::SplitAddress(c.url);
        EXPECT_EQ(address.host, c.host) << testing::PrintToString(c.url);
        EXPECT_EQ(address.port, c.port) << testing::PrintToString(c.url);
        EXPECT_EQ(address.path, c.path) << testing::PrintToString(c.url);
    }

    // The User-Agent name matches in any case. A line with an empty value yields an empty agent,
    // not the default.
    struct AgentCase {
        std::string headers;
        std::string agent;
    } agents[] = {
        {"Referer: x\r\nUser-Agent: a", "a"},
        {"Referer: x\r\nuser-agent:  b/1 \r\nX: y", "b/1"},
        {"USER-AGENT: c", "c"},
        {"X: 1\r\nUser-Agent:", ""},
    };
    for (const AgentCase& c : agents) {
        EXPECT_EQ(web::UserAgentFor(c.headers), c.agent) << testing::PrintToString(c.headers);
    }
}

// The exact flag words are pinned for two combinations of cookie handling and the two booleans.
// Any change to how RequestFlags composes its bits shows up here.
TEST(WebRequest, RequestFlags) {
    using web::CookieHandling;
    EXPECT_EQ(web::RequestFlags(CookieHandling::Platform, false, false), 0x80004010u);
    EXPECT_EQ(web::RequestFlags(CookieHandling::CallerJar, true, true), 0x80A80010u);
}

// The split addresses reach the server as the requested targets.
TEST(WebRequest, RequestsThePathOfTheAddress) {
    LoopbackServer server;
    // The ".*" pattern makes every target answer "ok", so only the recorded target differs between
    // the cases.
    server.http.Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Start();
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        std::string url;
        std::string target;
    } cases[] = {
        {"http://" + hostAndPort, "/"},
        {"http://" + hostAndPort + "?x=1", "/"},
        {hostAndPort + "/a?b=1", "/a?b=1"},
        {"HTTP://" + hostAndPort + "/Keep/Case", "/Keep/Case"},
    };
    // "?x=1" with no path reaches the server as "/", matching what SplitAddress returned for the
    // same form.
    for (const Case& c : cases) {
        EXPECT_EQ(web::WebRequest(c.url), "ok") << c.url;
        EXPECT_EQ(server.Requests().back().target, c.target) << c.url;
    }
}

// POST sends postText as its body and copies it into postBytes. HEAD returns an empty body but
// fills receivedHeaders. Any other method number falls back to GET.
TEST(WebRequest, PostAndHeadSendTheirBodies) {
    LoopbackServer server;
    // The handler runs on the server's thread, so postedBody is written there and read here under
    // this lock.
    std::mutex postedLock;
    std::string postedBody;  // guarded by postedLock
    server.http.Post("/form", [&](const httplib::Request& request, httplib::Response& response) {
        const std::lock_guard lock(postedLock);
        postedBody = request.body;
        response.set_content("got " + std::to_string(request.body.size()), "text/plain");
    });
    server.http.Get("/form", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("get", "text/plain");
    });
    server.Start();

    // Large enough that a client would otherwise ask for "100 Continue".
    const std::string text(2000, 'x');
    std::string postBytes;
    EXPECT_EQ(web::WebRequest(server.Url("/form"),
                              {.method = web::kPost, .postText = text, .postBytes = &postBytes}),
              "got 2000");
    EXPECT_EQ(postBytes, text);
    const RecordedRequest post = server.Requests().back();
    EXPECT_EQ(post.method, "POST");
    {
        const std::lock_guard lock(postedLock);
        EXPECT_EQ(postedBody, text);
    }
    // The form Content-Type is the default from the completed block, since the caller supplied no
    // headers.
    EXPECT_EQ(post.Values("Content-Length"), std::vector<std::string>{"2000"});
    EXPECT_EQ(post.Values("Content-Type"),
              std::vector<std::string>{"application/x-www-form-urlencoded"});
    // No Expect line is sent, so the 2000-byte body goes at once without waiting on an interim
    // answer.
    EXPECT_TRUE(post.Values("Expect").empty());

    std::string headers;
    EXPECT_EQ(
        web::WebRequest(server.Url("/form"), {.method = web::kHead, .receivedHeaders = &headers}),
        "");
    EXPECT_EQ(server.Requests().back().method, "HEAD");
    // The status line arriving for HEAD shows the headers were fetched even though the body is
    // empty.
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << headers;

    // A method outside the three is GET.
    EXPECT_EQ(web::WebRequest(server.Url("/form"), {.method = 7}), "get");
}

TEST(WebRequest, ReceivedCookiesFromSetCookieLinesInAnyCase) {
    LoopbackServer server;
    server.http.Get("/cookies/set", [](const httplib::Request&, httplib::Response& response) {
        // The lower-case name checks that Set-Cookie lines are recognised whatever their case.
        // Attributes such as path are left out of receivedCookies, which keeps only "a=1".
        response.set_header("set-cookie", "a=1; path=/cookies");
        response.set_header("Set-Cookie", "b=2");
        response.set_content("ok", "text/plain");
    });
    server.Start();

    std::string received;
    std::string headers;
    web::WebRequest(server.Url("/cookies/set"),
                    {.receivedCookies = &received, .receivedHeaders = &headers});
    EXPECT_EQ(received, "a=1; b=2");
    // The lower-case line is expected back spelled "Set-Cookie", with its attributes intact.
    EXPECT_NE(headers.find("\r\nSet-Cookie: a=1; path=/cookies\r\n"), std::string::npos) << headers;
    // The raw block ends with the blank line that closes the headers.
    EXPECT_TRUE(headers.ends_with("\r\n\r\n"));

    // With a cookie text the received cookies are merged into it, and lose their
    // spaces on the way.
    std::string jar = "c=3";
    web::WebRequest(server.Url("/cookies/set"), {.cookieJar = &jar, .receivedCookies = &received});
    // Received cookies come first, followed by the jar's cookies that were not overridden, all
    // joined by "; ".
    EXPECT_EQ(jar, "a=1; b=2; c=3");
    EXPECT_EQ(received, "a=1;b=2");

    // ReceivedCookies is given the block after NormaliseSetCookie has rewritten the lower-case
    // name, so it picks up both lines.
    EXPECT_EQ(web::ReceivedCookies(web::NormaliseSetCookie(
                  "HTTP/1.1 200 OK\r\nset-cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n")),
              "a=1; b=2");
    // A block without any Set-Cookie line gives an empty string.
    EXPECT_EQ(web::ReceivedCookies("HTTP/1.1 200 OK\r\n\r\n"), "");
}

// Hostile Set-Cookie lines: a lead byte at a value's end does not join the next
// line to it, and a name set twice keeps its later value, so merging again
// changes nothing.
TEST(WebRequest, HostileReceivedCookies) {
    // In the third case "a" keeps the position of its first line but takes the value of its later
    // line, giving "a=2; b=1".
    struct Case {
        std::string headers;
        std::string received;
    } cases[] = {
        {"Set-Cookie: a=\x81\r\nSet-Cookie: b=2\r\n\r\n", "a=\x81; b=2"},
        {"Set-Cookie: a=\x81; path=/\r\nSet-Cookie: b=2\r\n\r\n", "a=\x81; b=2"},
        {"Set-Cookie: a=1\r\nSet-Cookie: b=1\r\nSet-Cookie: a=2; path=/\r\n\r\n", "a=2; b=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(web::ReceivedCookies(c.headers), c.received) << testing::PrintToString(c.headers);
    }

    // In the last case "x=\x81 ;y=1" merged with "y=2" gives "y=2; x=\x81". The received cookie
    // comes first and the space before ";" is dropped.
    struct MergeCase {
        std::string jar, received, merged;
    } merges[] = {
        {"a=0; c=3", "a=1;a=2", "a=2; c=3"},
        {"a=\x81; b=2", "", "a=\x81; b=2"},
        {"x=\x81 ;y=1", "y=2", "y=2; x=\x81"},
    };
    for (const MergeCase& c : merges) {
        std::string jar = c.jar;
        std::string received = c.received;
        web::MergeCookies(jar, received);
        EXPECT_EQ(jar, c.merged) << testing::PrintToString(c.jar);
        std::string nothing;
        // Merging an empty received string into an already merged jar must leave the jar
        // unchanged.
        web::MergeCookies(jar, nothing);
        EXPECT_EQ(jar, c.merged) << "merged again: " << testing::PrintToString(c.jar);
    }
}

// Same-named received values replace the jar's values. Duplicate names in the jar collapse to one,
// and received is rewritten with its spaces removed. In the first case the jar becomes "a=9; c=3":
// "d=deleted" stays in received but does not enter the jar.
TEST(WebRequest, MergeCookies) {
    struct Case {
        std::string jar, received;
        std::string mergedJar, receivedAfter;
    } cases[] = {
        {"a=1; c=3", "a=9; d=deleted", "a=9; c=3", "a=9;d=deleted"},
        {"", "s=1", "s=1", "s=1"},
        {"a=1; b=2", "", "a=1; b=2", ""},
        {"a=1; a=1", "", "a=1", ""},
        // Full-width spaces go as well.
        {"x=1;\xA1\xA1y=2", "y=3", "y=3; x=1", "y=3"},
    };
    for (const Case& c : cases) {
        std::string jar = c.jar;
        std::string received = c.received;
        web::MergeCookies(jar, received);
        EXPECT_EQ(jar, c.mergedJar) << c.jar << " + " << c.received;
        EXPECT_EQ(received, c.receivedAfter) << c.jar << " + " << c.received;
    }
}

// Without a cookie text the platform's store sends back what the site set; with
// one, only the caller's cookies go.
TEST(WebRequest, CookieStoreUnlessTheCallerKeepsCookies) {
    LoopbackServer server;
    server.http.Get("/store/set", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "sid=42; Path=/store");
        response.set_content("set", "text/plain");
    });
    server.http.Get("/store/check", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("checked", "text/plain");
    });
    server.Start();

    // With no jar, the platform store keeps sid=42 from /store/set. Its Path=/store covers
    // /store/check, so the second call sends it.
    web::WebRequest(server.Url("/store/set"));
    web::WebRequest(server.Url("/store/check"));
    EXPECT_EQ(server.Requests().back().Values("Cookie"), std::vector<std::string>{"sid=42"});

    std::string emptyJar;
    // An empty jar still counts as the caller keeping cookies, so the store's sid=42 is not sent.
    web::WebRequest(server.Url("/store/check"), {.cookieJar = &emptyJar});
    EXPECT_TRUE(server.Requests().back().Values("Cookie").empty());

    std::string jar = "own=1";
    // Only the caller's cookie goes out, with sid=42 absent.
    web::WebRequest(server.Url("/store/check"), {.cookieJar = &jar});
    EXPECT_EQ(server.Requests().back().Values("Cookie"), std::vector<std::string>{"own=1"});
}

TEST(WebRequest, Redirects) {
    LoopbackServer server;
    server.http.Get("/from", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/to");
        response.set_content("moved", "text/plain");
    });
    server.http.Get("/to", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("arrived", "text/plain");
    });
    server.http.Get("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/hostname");
        response.set_content("moved", "text/plain");
    });
    server.Start();

    std::string headers;
    EXPECT_EQ(
        web::WebRequest(server.Url("/from"), {.receivedHeaders = &headers, .noRedirect = true}),
        "moved");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 302 ")) << headers;
    // A single recorded request confirms that noRedirect made no follow-up request to /to.
    EXPECT_EQ(server.Requests().size(), 1u);

    EXPECT_EQ(web::WebRequest(server.Url("/from"), {.receivedHeaders = &headers}), "arrived");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 ")) << headers;
    EXPECT_EQ(server.Requests().back().target, "/to");
    // The block goes to the new address as it was built.
    EXPECT_EQ(server.Requests().back().Values("Referer"),
              std::vector<std::string>{server.Url("/from")});

    // A redirect to a file URL is not followed. The 302 body and headers are returned as the
    // answer.
    EXPECT_EQ(web::WebRequest(server.Url("/elsewhere"), {.receivedHeaders = &headers}), "moved");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 302 ")) << headers;
}

// Through a proxy, an http request names the whole address.
TEST(WebRequest, ProxyReceivesTheWholeAddress) {
    LoopbackServer proxy;
    proxy.http.Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("via proxy", "text/plain");
    });
    proxy.Start();
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    EXPECT_EQ(web::WebRequest("http://catalogue.invalid/a?b=1", {.proxy = proxyAddress}),
              "via proxy");
    const RecordedRequest request = proxy.Requests().back();
    // The target is the absolute URL, query included, and Host names the original host without the
    // proxy's port.
    EXPECT_EQ(request.target, "http://catalogue.invalid/a?b=1");
    EXPECT_EQ(request.Values("Host"), std::vector<std::string>{"catalogue.invalid"});
}

// A site that takes the connection and never answers ends in the receive time-out.
TEST(WebRequest, SilentServerTimesOut) {
    // The second limit is cut to 300 ms so the silent server ends the request quickly. The body
    // cap keeps its default.
    const webtest::ScopedLimits limits(
        {std::chrono::seconds(5), std::chrono::milliseconds(300), net::kDefaultLimits.bodyCap});
    const webtest::SilentServer silent;
    std::string headers = "Referer: r";
    std::string received = "untouched";
    EXPECT_EQ(
        web::WebRequest(silent.Url(), {.extraHeaders = &headers, .receivedHeaders = &received}),
        "");
    // The header query failed: the buffer of spaces is what comes back.
    EXPECT_EQ(received, std::string(5000, ' '));
}

// Hostile pacing. A body drip-fed a byte at a time never reaches the idle time-out
// but fails the low-speed limit; a body that flows well but for too long fails the
// request's deadline. Either way the page counts as failed, long before the site
// would have finished sending it.
TEST(WebRequest, SlowResponsesFailWithinTheirLimits) {
    // Idle time-out is 2 s, the total deadline 6 s, and the low-speed floor 256 bytes per 500 ms.
    // /drip sends 1 byte every 50 ms, about 10 bytes per window, so it fails the floor. /steady
    // sends about 2000 bytes per window, so it passes the floor.
    net::Limits shortened{std::chrono::seconds(5), std::chrono::seconds(2),
                          net::kDefaultLimits.bodyCap};
    shortened.totalDeadline = std::chrono::seconds(6);
    shortened.lowSpeedBytes = 256;
    shortened.lowSpeedWindow = std::chrono::milliseconds(500);
    const webtest::ScopedLimits limits(shortened);

    LoopbackServer server;
    // `pieces` pieces of `size` bytes, one every 50 ms, while the client listens.
    const auto paced = [](int pieces, std::size_t size) {
        return [pieces, size](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "text/html",
                [pieces, size, sent = 0](std::size_t, httplib::DataSink& sink) mutable {
                    // The count is checked before the increment takes effect, so exactly `pieces`
                    // pieces are written. The next call then closes the stream.
                    if (sent++ == pieces) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    const std::string piece(size, 'p');
                    return sink.write(piece.data(), piece.size());
                });
        };
    };
    // 60 pieces at 50 ms each take about 3 s, longer than the 2 s idle limit would allow if pauses
    // counted, yet no single pause reaches it.
    server.http.Get("/drip", paced(60, 1));      // 20 bytes a second for 3 s
    // 40 pieces of 200 bytes give 8000 bytes in about 2 s. That fits the default page deadline but
    // not the 700 ms one in the third case.
    server.http.Get("/steady", paced(40, 200));  // 4 KB a second for 2 s
    server.Start();

    struct Case {
        const char* path;
        std::chrono::milliseconds deadline;
        std::size_t size;
    } cases[] = {
        {"/drip", web::kPageDeadline, 0},
        {"/steady", web::kPageDeadline, 8000},
        {"/steady", std::chrono::milliseconds(700), 0},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string body = web::WebRequest(server.Url(c.path), {.deadline = c.deadline});
        const auto took = std::chrono::steady_clock::now() - start;
        // A failed page comes back empty, so the expected size is 0 for both failing cases and
        // 8000 for the case that completes.
        EXPECT_EQ(body.size(), c.size) << c.path << " within " << c.deadline.count() << " ms";
        // The timing is printed for the reader and is not asserted.
        std::printf("%s within %lld ms: %zu bytes after %lld ms\n", c.path,
                    static_cast<long long>(c.deadline.count()), body.size(),
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }
}

TEST(WebRequest, BodyCap) {
    // The cap is 1 MiB. The half-cap body must arrive whole, while the endless stream must be cut
    // off.
    constexpr std::size_t kCap = 1 << 20;
    const webtest::ScopedLimits limits({std::chrono::seconds(5), std::chrono::seconds(10), kCap});
    LoopbackServer server;
    server.http.Get("/half", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(kCap / 2, 'h'), "application/octet-stream");
    });
    server.http.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [](std::size_t, httplib::DataSink& sink) {
                                                  // The provider never calls done, so only the cap or
                                                  // the time limits can end this response.
                                                  static const std::string chunk(64 * 1024, 'e');
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    });
    server.Start();

    EXPECT_EQ(web::WebRequest(server.Url("/half")).size(), kCap / 2);
    std::string headers;
    // The body is empty but the status line is 200, so the failure comes from the cap and not from
    // the status.
    EXPECT_EQ(web::WebRequest(server.Url("/endless"), {.receivedHeaders = &headers}), "");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 ")) << headers;
}

// A body of many reads, its length no multiple of a read, arrives byte for byte in order.
TEST(WebRequest, BodyOfManyReadsArrivesWhole) {
    std::string page;
    // The page is a run of comma-separated counters past 300000 bytes. Any dropped, repeated or
    // reordered read changes the string.
    for (int n = 0; page.size() < 300000; ++n) page += std::to_string(n) + ",";
    page += "end";
    LoopbackServer server;
    server.http.Get("/page", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(page, "text/html");
    });
    server.Start();
    // Comparing with == inside EXPECT_TRUE reports a mismatch without printing both 300 KB
    // strings.
    EXPECT_TRUE(web::WebRequest(server.Url("/page")) == page);
}

// A status of 400 or more fails the request whatever the length of its header block: a
// 503 with some 6 KB of headers (thirty cookies, a Retry-After) is as failed as a plain
// one, though its block is too long for the raw headers' buffer.
TEST(WebRequest, FailedStatusWithAnyHeaderBlock) {
    LoopbackServer server;
    server.http.Get("/busy", [](const httplib::Request& request, httplib::Response& response) {
        // Each of the 30 cookies is about 190 bytes, roughly 5.7 KB in all, which is more than the
        // 5000-byte header buffer.
        response.status = 503;
        response.set_header("Retry-After", "120");
        if (request.has_param("cookies")) {
            for (int n = 0; n < 30; ++n)
                response.set_header("Set-Cookie", "session" + std::to_string(n) + "=" +
                                                      std::string(160, 'c') + "; Path=/");
        }
        response.set_content("busy", "text/plain");
    });
    server.ServePage("/fine", "fine");
    server.Start();
    const struct {
        const char* path;
        web::RequestFailure::Kind kind;
        int status;
        bool headersFit;
    } cases[] = {
        {"/fine", web::RequestFailure::Kind::None, 0, true},
        {"/busy", web::RequestFailure::Kind::HttpStatus, 503, true},
        {"/busy?cookies=1", web::RequestFailure::Kind::HttpStatus, 503, false},
    };
    for (const auto& c : cases) {
        web::RequestFailure failure;
        std::string headers;
        const std::string body =
            web::WebRequest(server.Url(c.path), {.receivedHeaders = &headers, .failure = &failure});
        EXPECT_EQ(failure.kind, c.kind) << c.path;
        EXPECT_EQ(failure.httpStatus, c.status) << c.path;
        // A failed status still returns the body the site sent, "busy".
        EXPECT_EQ(body, c.status ? "busy" : "fine") << c.path;
        // A block longer than the buffer leaves it as it was.
        EXPECT_EQ(headers == std::string(5000, ' '), !c.headersFit) << c.path;
    }
}

// A request that cannot be opened writes none of the caller's variables.
TEST(WebRequest, FailureToOpenLeavesOutParametersAlone) {
    std::string headers = "Referer: r";
    std::string received = "untouched";
    // An empty URL fails before the header block is completed, so extraHeaders keeps its original
    // text.
    EXPECT_EQ(web::WebRequest("", {.extraHeaders = &headers, .receivedHeaders = &received}), "");
    EXPECT_EQ(headers, "Referer: r");
    EXPECT_EQ(received, "untouched");
    // Port 70000 does not fit in 16 bits, and the call returns an empty body.
    EXPECT_EQ(web::WebRequest("http://127.0.0.1:70000/"), "");
}

}  // namespace

namespace {

// Holds the result of one send, the result of one read, and the byte count that read reported.
struct Exchange {
    bool sent = false;
    bool read = false;
    std::uint32_t count = 0;
};

// Opens, connects and sends a bare GET, then makes a single read of up to 16 bytes. The handles
// are locals, so they are destroyed in reverse order of creation, the request first.
Exchange SendAndRead(const std::string& host, int port, const std::string& path) {
    const net::InternetHandle internet(
        net::InternetOpenA("agent", net::INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
    const net::InternetHandle connection(
        net::InternetConnectA(internet.get(), host, static_cast<std::uint16_t>(port), "", "",
                              net::INTERNET_SERVICE_HTTP, 0, 0));
    const net::InternetHandle request(
        net::HttpOpenRequestA(connection.get(), "GET", path, "HTTP/1.1", "", 0, 0));
    Exchange exchange;
    exchange.sent = net::HttpSendRequestA(request.get(), "Accept: */*", "");
    char buffer[16];
    exchange.read = net::InternetReadFile(request.get(), buffer, sizeof buffer, &exchange.count);
    return exchange;
}

// Inside the layer a failed read is told apart from the end of an empty body.
TEST(Internet, FailedReadIsNotAnEmptyBody) {
    // The 4096-byte cap is what stops the endless body. Its send is expected to fail, with no read
    // after it succeeding.
    const webtest::ScopedLimits limits({std::chrono::seconds(5), std::chrono::seconds(10), 4096});
    LoopbackServer server;
    server.http.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("", "text/plain");
    });
    server.http.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain",
                                              [](std::size_t, httplib::DataSink& sink) {
                                                  static const std::string chunk(1024, 'e');
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    });
    server.Start();

    const Exchange empty = SendAndRead("127.0.0.1", server.Port(), "/empty");
    EXPECT_TRUE(empty.sent);
    EXPECT_TRUE(empty.read);
    // An empty body reads successfully with a count of 0, so reaching the end of the body is not
    // reported as a failure.
    EXPECT_EQ(empty.count, 0u);

    const Exchange endless = SendAndRead("127.0.0.1", server.Port(), "/endless");
    EXPECT_FALSE(endless.sent);
    EXPECT_FALSE(endless.read);
    EXPECT_EQ(endless.count, 0u);

    // A host with a user part would send the request elsewhere: it is refused.
    EXPECT_FALSE(SendAndRead("user@127.0.0.1", server.Port(), "/empty").sent);
}

// Records the send result, the error the layer reports, the raw header block and the body read up
// to its end.
struct Answer {
    bool sent = false;
    net::RequestError error = net::RequestError::None;
    std::string headers;
    std::string body;
};

// Fetches the headers in two steps: a query with a null buffer learns the size, and a second query
// fills a buffer of that size. Reading then continues until a read returns no bytes.
Answer Fetch(const std::string& url) {
    const net::InternetHandle internet(
        net::InternetOpenA("agent", net::INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
    const web::Address address = web::SplitAddress(url);
    const net::InternetHandle connection(net::InternetConnectA(
        internet.get(), address.host, static_cast<std::uint16_t>(address.port), "", "",
        net::INTERNET_SERVICE_HTTP, 0, 0));
    const net::InternetHandle request(
        net::HttpOpenRequestA(connection.get(), "GET", address.path, "HTTP/1.1", "", 0, 0));
    Answer answer;
    answer.sent = net::HttpSendRequestA(request.get(), "Accept: */*", "");
    answer.error = net::InternetRequestError(request.get());
    std::uint32_t size = 0;
    // The first query only sets size. Its return value is ignored.
    net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size);
    answer.headers.resize(size);
    if (size > 0 && net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF,
                                        answer.headers.data(), &size)) {
        // The second query may report a shorter length than the first, so the block is trimmed to
        // it.
        answer.headers.resize(size);
    }
    char piece[4096];
    // count starts at 1 only so the loop is entered. It stops on a read of zero bytes, and the
    // loop does not separate a failed read from the end of the body.
    for (std::uint32_t count = 1; count > 0;) {
        net::InternetReadFile(request.get(), piece, sizeof piece, &count);
        answer.body.append(piece, count);
    }
    return answer;
}

// Returns `line` repeated `count` times, or an empty string when count is 0 or less.
std::string Repeated(int count, const std::string& line) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += line;
    return lines;
}

// A site that sends header or trailer lines without end, or too many or too long ones,
// fails the request as too large the moment the bound is passed: long before the
// request's deadline (a time-out would say the bound never held), having kept no more
// than the bound. Below the bound, a block as large as a real site's busiest (thirty
// cookies) still reads, and trailers stay out of the header block.
TEST(Internet, HeaderAndTrailerLinesAreBounded) {
    net::Limits limits = net::kDefaultLimits;
    // The 20 s deadline is far longer than the test should take, so a case that ended by time-out
    // would show as a slow run with a Timeout error rather than TooLarge.
    limits.totalDeadline = std::chrono::seconds(20);
    const webtest::ScopedLimits scoped(limits);
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunkedBody =
        "Transfer-Encoding: chunked\r\nContent-Type: text/html\r\n\r\n5\r\nhello\r\n0\r\n";
    const std::string trailer = "X-Trailer: " + std::string(100, 't') + "\r\n";
    const std::string cookie = "Set-Cookie: c=" + std::string(180, 'v') + "; path=/\r\n";
    const std::string plainBody = "Content-Length: 5\r\n\r\nhello";
    struct Case {
        const char* what;
        std::string head, repeated;
        bool fails;
    } cases[] = {
        {"endless trailers", ok + chunkedBody, trailer, true},
        {"endless header lines", ok, "X-Header: " + std::string(40, 'h') + "\r\n", true},
        {"endless interim responses", "", "HTTP/1.1 100 Continue\r\n\r\n", true},
        {"one line past the bytes",
         ok + "X-Long: " + std::string(net::kMaxHeaderBytes, 'l') + "\r\n" + plainBody, "", true},
        {"lines past the count", ok + Repeated(net::kMaxHeaderLines, "A: b\r\n") + plainBody, "",
         true},
        {"trailers past the count",
         ok + chunkedBody + Repeated(net::kMaxHeaderLines, "T: u\r\n") + "\r\n", "", true},
        {"thirty cookies", ok + Repeated(30, cookie) + plainBody, "", false},
        {"a few trailers", ok + chunkedBody + "X-T: 1\r\nSet-Cookie: t=1\r\n\r\n", "", false},
    };
    for (const Case& c : cases) {
        // RawServer sends `head` and then, it appears, keeps sending `repeated`, which is how the
        // endless cases never end on their own.
        const support::RawServer server(c.head, c.repeated);
        const Answer answer = Fetch(server.Url("/page"));
        // Success or failure, the kept header block never exceeds kMaxHeaderBytes.
        EXPECT_LE(answer.headers.size(), net::kMaxHeaderBytes) << c.what;
        if (c.fails) {
            EXPECT_FALSE(answer.sent) << c.what;
            EXPECT_EQ(answer.error, net::RequestError::TooLarge) << c.what;
            EXPECT_EQ(answer.body, "") << c.what;
        } else {
            EXPECT_TRUE(answer.sent) << c.what;
            EXPECT_EQ(answer.body, "hello") << c.what;
            EXPECT_TRUE(answer.headers.starts_with(ok)) << c.what;
            EXPECT_TRUE(answer.headers.ends_with("\r\n\r\n")) << c.what;
            // The trailer X-T from the "a few trailers" case must not appear in the header block.
            EXPECT_EQ(answer.headers.find("X-T:"), std::string::npos) << c.what;
        }
    }

    // Through the routine the program calls, endless trailers are a failed page.
    const support::RawServer endless(ok + chunkedBody, trailer);
    web::RequestFailure failure;
    // Through WebRequest the bound shows as a failed page with an empty body.
    EXPECT_EQ(web::WebRequest(endless.Url("/page"), {.failure = &failure}), "");
    EXPECT_TRUE(failure);
    // The failure must not be a time-out, so the bound stopped the read before the deadline did.
    EXPECT_NE(failure.kind, web::RequestFailure::Kind::Timeout);
}

// A query into a buffer that is too small fails and sets size to what it needs. A buffer of that
// size then succeeds.
TEST(Internet, HeaderQueryReportsTheSizeItNeeds) {
    LoopbackServer server;
    server.http.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Start();
    const net::InternetHandle internet(
        net::InternetOpenA("agent", net::INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
    const net::InternetHandle connection(net::InternetConnectA(
        internet.get(), "127.0.0.1", static_cast<std::uint16_t>(server.Port()), "", "",
        net::INTERNET_SERVICE_HTTP, 0, 0));
    const net::InternetHandle request(
        net::HttpOpenRequestA(connection.get(), "GET", "/", "HTTP/1.1", "", 0, 0));
    ASSERT_TRUE(net::HttpSendRequestA(request.get(), "", ""));

    char small[8];
    std::uint32_t size = sizeof small;
    EXPECT_FALSE(
        net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF, small, &size));
    ASSERT_GT(size, sizeof small);
    std::string buffer(size, '\0');
    EXPECT_TRUE(
        net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size));
    // The block is trimmed to the length reported by the successful query.
    buffer.resize(size);
    EXPECT_TRUE(buffer.starts_with("HTTP/1.1 200 OK\r\n")) << buffer;
    EXPECT_TRUE(buffer.ends_with("\r\n\r\n")) << buffer;
}

}  // namespace
