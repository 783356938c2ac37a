// The message loop of the Windows backend over the thread's Win32 queue: quitting
// before the loop, from another thread, and while a blocking call is waited for with
// dispatching. (On Linux win_test.cpp tests the loop with windows.)

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"

namespace {

TEST(WindowsMessageLoop, QuitPostedBeforeTheLoopEndsItAtOnce) {
    win::PostQuitMessage(3);
    EXPECT_EQ(win::RunMessageLoop(), 3);
}

TEST(WindowsMessageLoop, QuitFromAnotherThreadEndsTheLoop) {
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        win::PostQuitMessage(7);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(win::RunMessageLoop(), 7);
    poster.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The work runs on a thread of its own; a quit arriving meanwhile interrupts it, and
// the loop outside still sees the quit.
TEST(WindowsMessageLoop, QuitWhileDispatchingInterruptsTheWork) {
    std::atomic<bool> stop{false}, interrupted{false};
    std::thread::id workThread;
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        win::PostQuitMessage(5);
    });
    win::RunWhileDispatching(
        [&] {
            workThread = std::this_thread::get_id();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!stop && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [&] {
            interrupted = true;
            stop = true;
        });
    poster.join();
    EXPECT_TRUE(interrupted);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(win::RunMessageLoop(), 5);
}

// Without a quit the work simply finishes; off the user-interface thread it runs
// where it is called.
TEST(WindowsMessageLoop, WorkFinishesWithoutInterrupt) {
    bool interrupted = false, ran = false;
    win::RunWhileDispatching([&] { ran = true; }, [&] { interrupted = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(interrupted);

    std::thread::id caller, worker;
    std::thread other([&] {
        caller = std::this_thread::get_id();
        win::RunWhileDispatching([&] { worker = std::this_thread::get_id(); }, [] {});
    });
    other.join();
    EXPECT_EQ(worker, caller);
}

TEST(WindowsMessageLoop, DispatchingForAWhileWaitsThatLong) {
    const auto start = std::chrono::steady_clock::now();
    win::DispatchMessagesFor(150);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

}  // namespace
