/*
 * Tests the program's Win32-style layer on the thread running the test: messages posted from other
 * threads, chained window procedures, signed values packed into message parameters, thread and
 * multimedia timers, threads, and focus changes. Handlers write to plain, non-atomic variables
 * that the test then reads, so they must run on this thread, and WaitFor has to let them run while
 * it polls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win/input.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/threads.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "user_interface_test.h"
#include "wait.h"

namespace {

using support::WaitFor;
using WinTest = support::UserInterfaceTest;

// WM_USER and above are a window's own message numbers, so DefWindowProc gives this one no
// handling of its own.
constexpr win::UINT testMessage = win::WM_USER + 7;

// Posted from two threads: each thread's messages arrive on the user-interface thread
// in the order they were posted; none arrives once the window is gone.
TEST_F(WinTest, PostedMessagesArriveInOrderOnTheUserInterfaceThreadAndNeverAfterTheWindowIsGone) {
    std::vector<std::pair<int, int>> received;
    bool allOnUiThread = true;
    // Taken before the window is made, so every handler call can be compared with the thread
    // running the test.
    const std::thread::id uiThread = std::this_thread::get_id();
    win::HWND hwnd = win::CreateWindowEx(0, "posting", win::WS_POPUP, 0, 0, 10, 10,
        [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == testMessage) {
                allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
                received.emplace_back(static_cast<int>(w), static_cast<int>(l));
                return 0;
            }
            return win::DefWindowProc(h, message, w, l);
        });
    ASSERT_TRUE(win::IsWindow(hwnd));
    constexpr int perThread = 200;
    std::vector<std::thread> posters;
    for (int source = 0; source < 2; ++source) {
        // Captured by value: each thread gets its own copy of source (0 or 1) and hwnd, and posts
        // source as wParam and its count 0 to 199 as lParam.
        posters.emplace_back([=] {
            for (int i = 0; i < perThread; ++i) win::PostMessage(hwnd, testMessage, source, i);
        });
    }
    // Joined first, so all 400 messages are posted before the wait begins.
    for (auto& poster : posters) poster.join();
    ASSERT_TRUE(WaitFor([&] { return received.size() == 2 * perThread; }));
    EXPECT_TRUE(allOnUiThread);
    int next[2] = {0, 0};
    // The two threads may interleave, but each source's indices must rise by one: (0,0), (1,0),
    // (0,1) passes, while (0,1) before (0,0) fails.
    for (auto [source, index] : received) EXPECT_EQ(index, next[source]++);

    // Posted, then the window goes before the queue is dispatched.
    received.clear();
    // Queued while the window is still alive; after the window is destroyed, dispatching the queue
    // must drop it rather than deliver it.
    EXPECT_TRUE(win::PostMessage(hwnd, testMessage, 0, 0));
    win::DestroyWindow(hwnd);
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_FALSE(win::PostMessage(hwnd, testMessage, 0, 1));
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_TRUE(received.empty());
}

TEST_F(WinTest, ProcedureChainGivesThePreviousHandlingAndDestroyIsAnnounced) {
    std::vector<win::UINT> seen;
    win::HWND hwnd = win::CreateWindowEx(0, "chain", win::WS_POPUP, 0, 0, 10, 10,
        [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == testMessage) return 5;
            if (message == win::WM_DESTROY) seen.push_back(message);
            return win::DefWindowProc(h, message, w, l);
        });
    // Declared apart from its assignment so the lambda, which captures it by reference, sees the
    // procedure that SetWindowProc returns.
    win::WNDPROC previous;
    previous = win::SetWindowProc(hwnd, [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) {
        if (message == testMessage) return win::CallWindowProc(previous, h, message, w, l) + 1;
        return win::CallWindowProc(previous, h, message, w, l);
    });
    // The new procedure runs first and adds 1 to the 5 from the procedure it replaced.
    EXPECT_EQ(win::SendMessage(hwnd, testMessage, 0, 0), 6);
    // The default handling of a close destroys the window.
    win::SendMessage(hwnd, win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(win::IsWindow(hwnd));
    EXPECT_EQ(seen, std::vector<win::UINT>{win::WM_DESTROY});
    // Sent to a destroyed handle, the message reaches no procedure, and the call gives 0.
    EXPECT_EQ(win::SendMessage(hwnd, testMessage, 0, 0), 0);
}

TEST_F(WinTest, PackingKeepsSignedCoordinatesAndWheelDeltas) {
    // The low word is 0xFFFB: GET_X_LPARAM sign-extends it back to -5, whereas LOWORD would give
    // 65531.
    const win::LPARAM point = win::MAKELPARAM(-5, 300);
    EXPECT_EQ(win::GET_X_LPARAM(point), -5);
    EXPECT_EQ(win::GET_Y_LPARAM(point), 300);
    // The delta sits in the high word as a signed 16-bit value, and MK_LBUTTON in the low word
    // must survive next to it.
    EXPECT_EQ(win::GET_WHEEL_DELTA_WPARAM(win::MAKEWPARAM(win::MK_LBUTTON, -120)), -120);
    EXPECT_EQ(win::LOWORD(win::MAKEWPARAM(win::MK_LBUTTON, -120)), win::MK_LBUTTON);
}

TEST_F(WinTest, ThreadTimersTickOnTheUserInterfaceThreadUntilKilled) {
    int ticks = 0;
    const std::thread::id uiThread = std::this_thread::get_id();
    bool onUiThread = true;
    // A null window with id 0 asks for a new nonzero id, ticking every 1 ms.
    const win::UINT_PTR id = win::SetTimer(nullptr, 0, 1, [&](win::HWND, win::UINT message, win::UINT_PTR, win::DWORD) {
        onUiThread = onUiThread && std::this_thread::get_id() == uiThread && message == win::WM_TIMER;
        ++ticks;
    });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
    EXPECT_TRUE(onUiThread);
    EXPECT_TRUE(win::KillTimer(nullptr, id));
    const int after = ticks;
    // Gives a killed timer time to tick again; the count must not move.
    ASSERT_TRUE(support::LetTimersTick());
    EXPECT_EQ(ticks, after);
    // The id is already gone, so a second kill fails.
    EXPECT_FALSE(win::KillTimer(nullptr, id));
}

TEST_F(WinTest, ThreadsAndMultimediaTimersCanBeWaitedFor) {
    std::atomic<int> value{0};
    // The parameter 42 reaches the thread as its intptr_t argument, and the 20 ms sleep keeps the
    // wait from being trivially satisfied.
    win::HANDLE thread = win::CreateThread([&](std::intptr_t parameter) -> win::DWORD {
        win::Sleep(20);
        value = static_cast<int>(parameter);
        return 0;
    }, 42);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(win::WaitForSingleObject(thread, win::INFINITE), win::WAIT_OBJECT_0);
    EXPECT_EQ(value, 42);
    win::CloseHandle(thread);

    // Atomic because the test does not assume which thread runs the multimedia callback.
    std::atomic<int> ticks{0};
    const win::UINT id = win::timeSetEvent(5, 0, [&](win::UINT, win::UINT, win::DWORD_PTR, win::DWORD_PTR, win::DWORD_PTR) { ++ticks; }, 0, win::TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
    EXPECT_EQ(win::timeKillEvent(id), 0u);
    const int after = ticks;
    // A timer of the same period started after the kill: by its third tick the killed
    // one would have ticked too.
    std::atomic<int> laterTicks{0};
    const win::UINT later = win::timeSetEvent(
        5, 0, [&](win::UINT, win::UINT, win::DWORD_PTR, win::DWORD_PTR, win::DWORD_PTR) { ++laterTicks; },
        0, win::TIME_PERIODIC);
    ASSERT_NE(later, 0u);
    EXPECT_TRUE(WaitFor([&] { return laterTicks >= 3; }));
    win::timeKillEvent(later);
    EXPECT_EQ(ticks, after);
    // Unlike the first kill, which gave 0, a second kill of the same id is refused with a nonzero
    // result.
    EXPECT_EQ(win::timeKillEvent(id), 97u);
}

TEST_F(WinTest, FocusMovesWithKillAndSetMessages) {
    std::vector<std::pair<char, win::UINT>> seen;
    auto recorder = [&](char name) {
        // name is copied into the procedure, since recorder's parameter ends when recorder
        // returns.
        return [&, name](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == win::WM_SETFOCUS || message == win::WM_KILLFOCUS) seen.emplace_back(name, message);
            return win::DefWindowProc(h, message, w, l);
        };
    };
    win::HWND a = win::CreateWindowEx(0, "a", win::WS_POPUP, 0, 0, 10, 10, recorder('a'));
    win::HWND b = win::CreateWindowEx(0, "b", win::WS_POPUP, 20, 0, 10, 10, recorder('b'));
    win::SetFocus(a);
    win::SetFocus(b);
    EXPECT_EQ(win::GetFocus(), b);
    const std::vector<std::pair<char, win::UINT>> expected = {
        {'a', win::WM_SETFOCUS}, {'a', win::WM_KILLFOCUS}, {'b', win::WM_SETFOCUS}};
    EXPECT_EQ(seen, expected);
    win::DestroyWindow(b);
    // Destroying the window that has focus leaves no window with focus.
    EXPECT_EQ(win::GetFocus(), nullptr);
    win::DestroyWindow(a);
}

}  // namespace
