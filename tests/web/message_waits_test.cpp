#include "web/message_waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "loopback_server.h"
#include "platform/win/window.h"
#include "test_server.h"
#include "user_interface_test.h"
#include "web/web_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// The wait lasts its time and messages posted meanwhile are delivered during it.
TEST(WaitWhilePumping, WaitsItsTimeAndDispatchesMeanwhile) {
    support::EnsureUserInterface();
    struct Case {
        double amount;
        int unit;
    } cases[] = {{100, web::kMilliseconds}, {0.1, web::kSeconds}, {20, 5}};
    for (const Case& c : cases) {
        std::optional<Clock::time_point> delivered;
        QTimer::singleShot(10, [&] { delivered = Clock::now(); });
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(web::WaitWhilePumping(c.amount, c.unit));
        const Clock::time_point end = Clock::now();
        EXPECT_GE(end - start, std::chrono::milliseconds(100)) << c.amount << " unit " << c.unit;
        ASSERT_TRUE(delivered) << c.amount << " unit " << c.unit;
        EXPECT_LT(*delivered, end);
    }
}

// Without an amount, or with one that is not positive, nothing is waited for and
// nothing is dispatched.
TEST(WaitWhilePumping, NothingToWaitFor) {
    support::EnsureUserInterface();
    bool delivered = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(web::WaitWhilePumping());
    EXPECT_TRUE(web::WaitWhilePumping(0));
    EXPECT_TRUE(web::WaitWhilePumping(-5, web::kSeconds));
    EXPECT_FALSE(delivered);
    web::PumpPendingInput();
    EXPECT_TRUE(delivered);
}

// A window whose procedure notes when a click arrives and whether a request was
// still waiting then; `onClick` runs inside the handler.
class ClickTarget {
  public:
    explicit ClickTarget(std::function<void()> onClick = {}) : onClick(std::move(onClick)) {
        window = win::CreateWindowEx(0, "target", 0, 0, 0, 100, 100,
                                     [this](win::HWND hwnd, win::UINT message, win::WPARAM w,
                                            win::LPARAM l) -> win::LRESULT {
                                         if (message == win::WM_LBUTTONDOWN) {
                                             handledAt = Clock::now();
                                             duringRequest = requestWaiting;
                                             if (this->onClick) this->onClick();
                                             return 0;
                                         }
                                         return win::DefWindowProc(hwnd, message, w, l);
                                     });
    }
    ~ClickTarget() { win::DestroyWindow(window); }

    // Posts a click from another thread after `delay`, as the window system would.
    std::thread ClickAfter(std::chrono::milliseconds delay) {
        return std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            postedAt = Clock::now();
            win::PostMessage(window, win::WM_LBUTTONDOWN, 0, win::MAKELPARAM(10, 10));
        });
    }

    double LatencyMs() const {
        return std::chrono::duration<double, std::milli>(*handledAt - postedAt).count();
    }

    win::HWND window = nullptr;
    bool requestWaiting = false;
    std::optional<Clock::time_point> handledAt;
    bool duringRequest = false;
    Clock::time_point postedAt;
    std::function<void()> onClick;
};

// A site that takes the connection and never answers: the window still answers a
// click while the request waits, and the request still ends in its time-out.
TEST(RequestWait, WindowAnswersWhileASilentSiteHoldsTheRequest) {
    support::EnsureUserInterface();
    const webtest::ScopedLimits limits(
        {std::chrono::seconds(5), std::chrono::seconds(1), net::kDefaultLimits.bodyCap});
    const webtest::SilentServer silent;
    ClickTarget target;
    std::thread clicker = target.ClickAfter(std::chrono::milliseconds(200));
    target.requestWaiting = true;
    const std::string body = web::WebRequest(silent.Url());
    target.requestWaiting = false;
    clicker.join();

    EXPECT_EQ(body, "");
    ASSERT_TRUE(target.handledAt) << "the click was not handled during the request";
    EXPECT_TRUE(target.duringRequest);
    std::printf("click answered %.2f ms after it was posted, while the request waited\n",
                target.LatencyMs());
}

// A close during a request ends it: the request comes back failed at once instead of
// with the page the site would send later.
TEST(RequestWait, CancelFromAHandlerEndsTheRequestInProgress) {
    support::EnsureUserInterface();
    support::LoopbackServer server;
    std::mutex lock;
    std::condition_variable changed;
    bool arrived = false, released = false;  // guarded by lock
    server.http.Get("/held", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock held(lock);
        arrived = true;
        changed.notify_all();
        changed.wait_for(held, std::chrono::seconds(5), [&] { return released; });
        response.set_content("late page", "text/html");
    });
    server.http.Get("/ok", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Start();

    ClickTarget target([] { web::CancelRequests(); });
    std::thread clicker([&] {
        std::unique_lock held(lock);
        changed.wait_for(held, std::chrono::seconds(5), [&] { return arrived; });
        held.unlock();
        target.ClickAfter(std::chrono::milliseconds(0)).join();
    });
    target.requestWaiting = true;
    const std::string body = web::WebRequest(server.Url("/held"));
    target.requestWaiting = false;
    const Clock::time_point returned = Clock::now();
    {
        std::lock_guard held(lock);
        released = true;
    }
    changed.notify_all();
    clicker.join();

    EXPECT_EQ(body, "");
    ASSERT_TRUE(target.handledAt);
    EXPECT_TRUE(target.duringRequest);
    std::printf("close answered %.2f ms after it was posted; the request ended %.2f ms after it\n",
                target.LatencyMs(),
                std::chrono::duration<double, std::milli>(returned - *target.handledAt).count());
    // A request started after the cancel is not affected.
    EXPECT_EQ(web::WebRequest(server.Url("/ok")), "ok");
}

}  // namespace
