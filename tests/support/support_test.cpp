// The shared test support can fail: a wait that always succeeded, or an absence check
// that returned before the events it stands for, would make every test that uses them
// pass for nothing.

#include <gtest/gtest.h>
#include <httplib.h>

#include <QTimer>
#include <chrono>
#include <thread>

#include "loopback_server.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "user_interface_test.h"
#include "wait.h"

namespace {

using namespace std::chrono_literals;

// The suite makes the offscreen window system before its first test, so WaitFor here dispatches
// messages rather than sleeping.
class WaitTest : public support::UserInterfaceTest {};

TEST_F(WaitTest, WaitForDispatchesUntilTheConditionAndGivesUpAtTheDeadline) {
    bool fired = false;
    // The Qt timer fires only while messages are dispatched, so success shows that WaitFor ran the
    // event loop.
    QTimer::singleShot(20, [&] { fired = true; });
    EXPECT_TRUE(support::WaitFor([&] { return fired; }));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(support::WaitFor([] { return false; }, 100ms));
    // A WaitFor that gave up before its deadline would fail this check.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST_F(WaitTest, PostedMessagesFromAnotherThreadAreHandledWhenTheMarkerArrives) {
    constexpr win::UINT message = win::WM_USER + 5;
    int received = 0;
    const win::HWND hwnd = win::CreateWindowEx(
        0, "posted", win::WS_POPUP, 0, 0, 10, 10,
        [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (m == message) ++received;
            return win::DefWindowProc(h, m, w, l);
        });
    // Joined before checking, so all 50 posts have finished, which DispatchPostedMessages needs.
    std::thread([&] {
        for (int i = 0; i < 50; ++i) win::PostMessage(hwnd, message, 0, 0);
    }).join();
    // Nothing runs until this thread dispatches, so the posting thread never called the window
    // procedure.
    EXPECT_EQ(received, 0);
    ASSERT_TRUE(support::DispatchPostedMessages());
    // All 50 rather than some shows that the marker was handled after every earlier post.
    EXPECT_EQ(received, 50);
    win::DestroyWindow(hwnd);
}

TEST_F(WaitTest, TimersStartedBeforeHaveTickedByTheTimeTheFreshOneHas) {
    int ticks = 0;
    // A 1 ms timer started earlier: by the time the fresh timer has ticked 3 times, this one has
    // had at least 3 turns.
    const win::UINT_PTR id = win::SetTimer(
        nullptr, 0, 1, [&](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { ++ticks; });
    ASSERT_TRUE(support::LetTimersTick(3));
    EXPECT_GE(ticks, 3);
    win::KillTimer(nullptr, id);
}

// Recording, a crafted page over the routes, ranges of a body, a taken port.
TEST(LoopbackServer, RecordsServesCraftedPagesAndRanges) {
    support::LoopbackServer server;
    server.http.Get("/route", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("from the route", "text/plain");
    });
    server.http.Get("/crafted", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("from the route", "text/plain");
    });
    // This page takes over "/crafted" from the route above it, so the body below is the page's and
    // not "from the route".
    server.ServePage("/crafted", "0123456789", "application/octet-stream");
    ASSERT_TRUE(server.Start());

    httplib::Client client("127.0.0.1", server.Port());
    auto route = client.Get("/route?x=%41", {{"X-Test", "one"}});
    ASSERT_TRUE(route);
    EXPECT_EQ(route->body, "from the route");
    auto whole = client.Get("/crafted");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, "0123456789");
    auto part = client.Get("/crafted", {{"Range", "bytes=2-4"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "234");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    // The target keeps the query string with %41 still encoded; the path drops the query.
    EXPECT_EQ(requests[0].target, "/route?x=%41");
    EXPECT_EQ(requests[0].path, "/route");
    // Looked up in lower case although sent as "X-Test", so header lookup ignores case.
    EXPECT_EQ(requests[0].Header("x-test"), "one");
    for (const auto& [name, value] : requests[0].headers) {
        // Addresses that httplib records for each end of the connection must not appear among the
        // recorded headers.
        EXPECT_FALSE(name.starts_with("REMOTE_") || name.starts_with("LOCAL_")) << name;
    }
    EXPECT_EQ(server.RequestedPaths(),
              (std::vector<std::string>{"/route", "/crafted", "/crafted"}));
    server.ClearRequests();
    EXPECT_TRUE(server.Requests().empty());

    support::LoopbackServer second;
    // The port is still held by the first server; once that server stops, the same port can be
    // bound again.
    EXPECT_FALSE(second.Start(server.Port()));
    const int port = server.Port();
    server.Stop();
    EXPECT_TRUE(second.Start(port));
}

}  // namespace
