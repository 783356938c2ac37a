// Thread and window timers over SetTimer, and multimedia timers over timeSetEvent.
// Win32 calls a TIMERPROC of its own; the program's procedures are kept here by id.

#include "platform/win/timers.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/win/windows/window_state.h"

// After every platform header: the Win32 macros must not reach them.
#include "platform/bridge/windows_api.h"

namespace win {
namespace {

// The program's timer procedures. User-interface thread.
std::map<UINT_PTR, TIMERPROC> threadTimers;
struct WindowTimerKey {
    HWND hwnd;
    UINT_PTR id;
    bool operator<(const WindowTimerKey& other) const {
        return hwnd != other.hwnd ? std::less<HWND>()(hwnd, other.hwnd) : id < other.id;
    }
};
// Every running window timer; the procedure is empty for one whose window gets WM_TIMER.
std::map<WindowTimerKey, TIMERPROC> windowTimers;

void CALLBACK ThreadTimerTick(::HWND, ::UINT, ::UINT_PTR id, ::DWORD tickCount) {
    const auto found = threadTimers.find(id);
    if (found == threadTimers.end()) return;
    // A copy: the procedure may kill its own timer.
    TIMERPROC call = found->second;
    call(nullptr, WM_TIMER, id, static_cast<DWORD>(tickCount));
}

// Multimedia timers: winmm calls its callback on a thread of its own with the entry
// as the user value. An entry lives until its timer is killed; one killed from its
// own tick is freed by that tick once its callback has returned.
struct MultimediaTimer {
    LPTIMECALLBACK callback;
    DWORD_PTR user = 0;
    bool killedByItsTick = false;  // set and read on the tick's own thread
};
std::mutex multimediaLock;  // guards multimediaTimers
std::map<UINT, std::unique_ptr<MultimediaTimer>> multimediaTimers;
thread_local MultimediaTimer* tickRunning = nullptr;

void CALLBACK MultimediaTick(::UINT id, ::UINT, ::DWORD_PTR entry, ::DWORD_PTR, ::DWORD_PTR) {
    auto* timer = reinterpret_cast<MultimediaTimer*>(entry);
    tickRunning = timer;
    timer->callback(id, 0, timer->user, 0, 0);
    tickRunning = nullptr;
    if (timer->killedByItsTick) delete timer;
}

}  // namespace

namespace detail {

bool RunWindowTimer(HWND hwnd, UINT_PTR id) {
    const auto found = windowTimers.find({hwnd, id});
    if (found == windowTimers.end() || !found->second) return false;
    TIMERPROC call = found->second;
    call(hwnd, WM_TIMER, id, static_cast<DWORD>(::GetTickCount()));
    return true;
}

void ForgetWindowTimers(HWND hwnd) {
    std::erase_if(windowTimers, [hwnd](const auto& entry) { return entry.first.hwnd == hwnd; });
}

}  // namespace detail

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
    if (!hwnd) {
        if (!procedure) return 0;
        const UINT_PTR made = ::SetTimer(nullptr, 0, milliseconds, ThreadTimerTick);
        if (made != 0) threadTimers[made] = std::move(procedure);
        return made;
    }
    void* native = detail::NativeOf(hwnd);
    if (!native || ::SetTimer(static_cast<::HWND>(native), id, milliseconds, nullptr) == 0) return 0;
    windowTimers[{hwnd, id}] = std::move(procedure);
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    if (!hwnd) {
        if (threadTimers.erase(id) == 0) return 0;
        ::KillTimer(nullptr, id);
        return 1;
    }
    if (windowTimers.erase({hwnd, id}) == 0) return 0;
    if (void* native = detail::NativeOf(hwnd)) ::KillTimer(static_cast<::HWND>(native), id);
    return 1;
}

UINT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                  UINT flags) {
    if (delay == 0 || !callback) return 0;
    auto timer = std::make_unique<MultimediaTimer>();
    timer->callback = std::move(callback);
    timer->user = user;
    std::lock_guard guard(multimediaLock);
    // No tick can find the entry missing: winmm is given it before the timer exists.
    const UINT id = ::timeSetEvent(delay, resolution, MultimediaTick,
                                   reinterpret_cast<::DWORD_PTR>(timer.get()),
                                   ((flags & TIME_PERIODIC) ? TIME_PERIODIC : TIME_ONESHOT) |
                                       TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    if (id != 0) multimediaTimers[id] = std::move(timer);
    return id;
}

UINT timeKillEvent(UINT id) {
    std::unique_ptr<MultimediaTimer> timer;
    {
        std::lock_guard guard(multimediaLock);
        auto it = multimediaTimers.find(id);
        if (it == multimediaTimers.end()) return 97;
        timer = std::move(it->second);
        multimediaTimers.erase(it);
    }
    // Synchronous: no tick runs after this returns, unless this is the tick itself.
    ::timeKillEvent(id);
    if (tickRunning == timer.get()) {
        timer->killedByItsTick = true;
        timer.release();  // freed by the tick on its way out
    }
    return 0;
}

}  // namespace win
