// Precise timers on the user-interface thread: one high-resolution waitable timer,
// set for the earliest tick, is among the handles the thread's loops wait on, so a
// tick comes at its time rather than at SetTimer's coarse granularity (about 15.6 ms
// on Windows). Inside the system's own modal loops (a menu shown) the ticks wait for
// the loop to end.

#include "platform/win/precise_timer.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "platform/win/windows/user_interface_thread.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

// Windows 10 1803's flag, missing from older headers.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace win {
namespace {

using Clock = std::chrono::steady_clock;

struct PreciseTimer {
    std::chrono::milliseconds period;
    Clock::time_point next;
    PRECISETIMERPROC procedure;
};

// User-interface thread only.
std::map<UINT, PreciseTimer> timers;
// Ids are never reused, so a stale id cannot stop a newer timer.
UINT lastPreciseTimerId = 0;

// An auto-reset waitable timer: high resolution where the system has it (Windows 10
// 1803 and later), else the ordinary one.
HANDLE WaitableTimer() {
    static const HANDLE timer = [] {
        HANDLE made = ::CreateWaitableTimerExW(nullptr, nullptr,
                                               CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                               TIMER_ALL_ACCESS);
        if (!made) made = ::CreateWaitableTimerW(nullptr, FALSE, nullptr);
        return made;
    }();
    return timer;
}

std::optional<Clock::time_point> NextTick() {
    if (timers.empty()) return std::nullopt;
    Clock::time_point earliest = Clock::time_point::max();
    for (const auto& [id, timer] : timers) earliest = std::min(earliest, timer.next);
    return earliest;
}

void ArmForNextTick() {
    const HANDLE waitable = WaitableTimer();
    const auto next = NextTick();
    if (!waitable || !next) return;
    const auto hundredNanoseconds =
        std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10'000'000>>>(
            *next - Clock::now())
            .count();
    // Negative: relative to now.
    LARGE_INTEGER due;
    due.QuadPart = -std::max<long long>(1, hundredNanoseconds);
    ::SetWaitableTimer(waitable, &due, 0, nullptr, nullptr, FALSE);
}

}  // namespace

void RunDuePreciseTimers() {
    if (timers.empty()) return;
    const Clock::time_point now = Clock::now();
    std::vector<UINT> due;
    for (const auto& [id, timer] : timers) {
        if (timer.next <= now) due.push_back(id);
    }
    if (due.empty()) return;
    for (UINT id : due) {
        const auto found = timers.find(id);
        if (found == timers.end()) continue;  // killed by an earlier tick
        PreciseTimer& timer = found->second;
        // Periods missed while the thread was busy are skipped, not made up in a burst.
        while (timer.next <= now) timer.next += timer.period;
        // A copy: the procedure may kill its own timer.
        PRECISETIMERPROC call = timer.procedure;
        call(id);
    }
    ArmForNextTick();
}

bool WaitForMessagesOrEvent(unsigned long milliseconds, void* event) {
    HANDLE handles[2];
    DWORD count = 0;
    if (event) handles[count++] = static_cast<HANDLE>(event);
    DWORD timeout = milliseconds;
    DWORD waitableIndex = MAXIMUM_WAIT_OBJECTS;
    if (const auto next = NextTick()) {
        if (const HANDLE waitable = WaitableTimer()) {
            waitableIndex = count;
            handles[count++] = waitable;
        }
        // Also bounded by the next tick, should the waitable timer not fire.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
        timeout = static_cast<DWORD>(std::min<long long>(timeout, std::max<long long>(0, left)));
    }
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(count, count ? handles : nullptr, timeout,
                                                     QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    RunDuePreciseTimers();
    // Woken for a tick that was killed meanwhile: the timer is set again for the next.
    if (woke == WAIT_OBJECT_0 + waitableIndex) ArmForNextTick();
    return event && woke == WAIT_OBJECT_0;
}

UINT SetPreciseTimer(UINT milliseconds, PRECISETIMERPROC procedure) {
    if (milliseconds == 0 || !procedure) return 0;
    const UINT id = ++lastPreciseTimerId;
    const auto period = std::chrono::milliseconds(milliseconds);
    timers[id] = {period, Clock::now() + period, std::move(procedure)};
    ArmForNextTick();
    return id;
}

BOOL KillPreciseTimer(UINT id) {
    return timers.erase(id) != 0 ? 1 : 0;
}

}  // namespace win
