// What the Windows backend of the window system does of its own: messages reach the
// chain through Win32's queue and the one window procedure, with characters and
// windows turned into the program's; one copy per session; precise timers in the
// loop's wait.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/input.h"
#include "platform/win/precise_timer.h"
#include "platform/win/single_instance.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "wait.h"

namespace support {
// Runs this program as a second copy claiming `name`; its exit
// code, or -1 when it could not be started or did not end (win32_probes.cpp).
int RunSecondCopy(const std::string& name);
unsigned long CurrentProcessId();
}  // namespace support

namespace {

constexpr const char* kSecondCopyVariable = "VELMORANDIS_TEST_SECOND_COPY";

// Started again as the second copy, this program claims the name it is given and
// ends before any test: 0 when it found the first copy and handed over, 3 when it took
// the name itself.
class SecondCopy : public ::testing::Environment {
  public:
    void SetUp() override {
        const char* name = std::getenv(kSecondCopyVariable);
        if (name && *name) std::exit(win::ClaimSingleInstance(name, {}) ? 3 : 0);
    }
};
::testing::Environment* const secondCopy = ::testing::AddGlobalTestEnvironment(new SecondCopy);

using Clock = std::chrono::steady_clock;

// Posted, a message goes through Win32's queue and the window procedure to the chain:
// the procedure installed last first, then the one it replaced. A character posted as
// UTF-16 reaches the chain as its code page 936 bytes, lead byte first.
TEST(WindowsWindows, PostedMessagesReachTheWholeChainAndCharactersArriveAsAnsiBytes) {
    std::vector<std::string> seen;
    const win::UINT probe = win::WM_APP + 3;
    const win::HWND hwnd = win::CreateWindowEx(
        0, "chain", win::WS_POPUP, 0, 0, 10, 10,
        [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == probe) seen.push_back("first " + std::to_string(w));
            if (message == win::WM_CHAR) seen.push_back("char " + std::to_string(w));
            return win::DefWindowProc(h, message, w, l);
        });
    ASSERT_TRUE(win::IsWindow(hwnd));
    win::WNDPROC previous;
    previous = win::SetWindowProc(
        hwnd, [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == probe) seen.push_back("second " + std::to_string(w));
            return win::CallWindowProc(previous, h, message, w, l);
        });
    std::thread worker([&] { win::PostMessage(hwnd, probe, 7, 0); });
    worker.join();
    ASSERT_TRUE(win::PostMessage(hwnd, win::WM_CHAR, 0x4E2D, 0));  // 中, GBK D6 D0
    ASSERT_TRUE(win::PostMessage(hwnd, win::WM_CHAR, 'a', 0));
    ASSERT_TRUE(support::WaitFor([&] { return seen.size() == 5; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"second 7", "first 7", "char 214", "char 208",
                                              "char 97"}));
    win::DestroyWindow(hwnd);
}

// The windows inside focus messages are the program's handles, never Win32's.
TEST(WindowsWindows, FocusMessagesNameTheOtherWindowByItsHandle) {
    std::vector<std::pair<win::UINT, win::WPARAM>> seenByA;
    const win::HWND a = win::CreateWindowEx(
        0, "a", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 10, 10,
        [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == win::WM_SETFOCUS || message == win::WM_KILLFOCUS)
                seenByA.emplace_back(message, w);
            return win::DefWindowProc(h, message, w, l);
        });
    const win::HWND b = win::CreateWindowEx(0, "b", win::WS_POPUP | win::WS_VISIBLE, 20, 0, 10, 10);
    win::SetFocus(b);
    win::SetFocus(a);
    win::SetFocus(b);
    ASSERT_EQ(win::GetFocus(), b);
    ASSERT_GE(seenByA.size(), 2u);
    EXPECT_EQ(seenByA.back(),
              std::make_pair(win::WM_KILLFOCUS, reinterpret_cast<win::WPARAM>(b)));
    EXPECT_EQ(seenByA[seenByA.size() - 2],
              std::make_pair(win::WM_SETFOCUS, reinterpret_cast<win::WPARAM>(b)));
    win::DestroyWindow(b);
    win::DestroyWindow(a);
}

// A window timer with a procedure calls it from Win32's WM_TIMER; one without sends
// WM_TIMER to the chain; both end with the window.
TEST(WindowsWindows, WindowTimersCallTheirProcedureOrTheChain) {
    int procedureTicks = 0, chainTicks = 0;
    const win::HWND hwnd = win::CreateWindowEx(
        0, "timers", win::WS_POPUP, 0, 0, 10, 10,
        [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == win::WM_TIMER && w == 2) ++chainTicks;
            return win::DefWindowProc(h, message, w, l);
        });
    ASSERT_EQ(win::SetTimer(hwnd, 1, 10,
                            [&](win::HWND h, win::UINT message, win::UINT_PTR id, win::DWORD) {
                                if (h == hwnd && message == win::WM_TIMER && id == 1)
                                    ++procedureTicks;
                            }),
              1u);
    ASSERT_EQ(win::SetTimer(hwnd, 2, 10, {}), 2u);
    EXPECT_TRUE(support::WaitFor([&] { return procedureTicks >= 2 && chainTicks >= 2; }));
    win::DestroyWindow(hwnd);
    EXPECT_FALSE(win::KillTimer(hwnd, 1));
    EXPECT_FALSE(win::KillTimer(hwnd, 2));
}

// Precise timers tick on this thread, never before their period, with no minimum
// period of their own (SetTimer's would hold 3 ms to 10).
TEST(WindowsWindows, PreciseTimerTicksAtItsPeriodNeverEarly) {
    constexpr int kPeriod = 3;
    constexpr int kTicks = 30;
    std::vector<Clock::time_point> ticks;
    const auto uiThread = std::this_thread::get_id();
    bool onUiThread = true;
    const Clock::time_point start = Clock::now();
    const win::UINT id = win::SetPreciseTimer(kPeriod, [&](win::UINT) {
        onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
        ticks.push_back(Clock::now());
    });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(support::WaitFor([&] { return ticks.size() >= kTicks; }));
    EXPECT_TRUE(win::KillPreciseTimer(id));
    EXPECT_TRUE(onUiThread);
    // The n-th tick comes no sooner than n periods after the start.
    for (std::size_t n = 0; n < ticks.size(); ++n) {
        EXPECT_GE(ticks[n] - start, std::chrono::milliseconds(kPeriod) * static_cast<int>(n + 1))
            << "tick " << n;
    }
    const auto mean = std::chrono::duration<double, std::milli>(ticks.back() - start) /
                      static_cast<double>(ticks.size());
    RecordProperty("mean_period_ms", std::to_string(mean.count()));
    std::printf("precise timer: %zu ticks of %d ms, mean period %.2f ms\n", ticks.size(), kPeriod,
                mean.count());
    // Killed: a later timer's ticks come, this one's do not.
    const std::size_t after = ticks.size();
    int later = 0;
    const win::UINT next = win::SetPreciseTimer(kPeriod, [&](win::UINT) { ++later; });
    ASSERT_TRUE(support::WaitFor([&] { return later >= 3; }));
    win::KillPreciseTimer(next);
    EXPECT_EQ(ticks.size(), after);
    EXPECT_FALSE(win::KillPreciseTimer(id));
}

// The first copy holds the name; a second copy finds it, asks it to come forward
// (WM_COPYDATA to its message window) and is told to end.
TEST(WindowsSingleInstance, SecondCopyHandsOverToTheFirst) {
    const std::string name = "velmorandis-test-" + std::to_string(support::CurrentProcessId());
    int anotherStarts = 0;
    ASSERT_TRUE(win::ClaimSingleInstance(name, [&] { ++anotherStarts; }));
    // A second claim in the same process keeps the name.
    EXPECT_TRUE(win::ClaimSingleInstance(name, {}));
    EXPECT_EQ(support::RunSecondCopy(name), 0);
    EXPECT_TRUE(support::WaitFor([&] { return anotherStarts == 1; }));
    EXPECT_EQ(win::SingleInstanceSocketPath(name), "Local\\" + name);
}

}  // namespace
