#include "web/message_waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <optional>

#include "platform/win/message_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

win::UserInterface& Ui() {
    static int argc = 1;
    static char name[] = "web_tests";
    static char* argv[] = {name, nullptr};
    static win::UserInterface ui(argc, argv);
    return ui;
}

// The wait lasts its time and messages posted meanwhile are delivered during it.
TEST(WaitWhilePumping, WaitsItsTimeAndDispatchesMeanwhile) {
    Ui();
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
    Ui();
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

}  // namespace
