/*
 * Keeps window and thread timers as QTimers in one map keyed by window and id, so that setting the
 * same key replaces the old timer and destroying a window finds all of its timers. Their ticks run
 * in Qt's event loop and either call the given procedure or send WM_TIMER to the window.
 * Multimedia timers each own a std::thread that sleeps on a condition variable until the next
 * deadline. A second map, under its own mutex, lets timeKillEvent find, stop and join them.
 */
#include "platform/win/timers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/window_state.h"

namespace win {
namespace {

// Thread and window timers; user-interface thread only.
struct TimerKey {
    HWND hwnd;
    UINT_PTR id;
    // std::less gives a total order on pointers, which plain < does not promise for unrelated
    // ones; equal windows are ordered by id.
    bool operator<(const TimerKey& other) const {
        return hwnd != other.hwnd ? std::less<HWND>()(hwnd, other.hwnd) : id < other.id;
    }
};
std::map<TimerKey, std::unique_ptr<QTimer>>& Timers() {
    static std::map<TimerKey, std::unique_ptr<QTimer>> timers;
    return timers;
}
UINT_PTR lastThreadTimerId = 0;

DWORD TickCount() {
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
}

void Remove(const TimerKey& key) {
    auto& timers = Timers();
    auto it = timers.find(key);
    if (it == timers.end()) return;
    it->second->stop();
    // The timer may be the one whose tick is running now.
    it->second.release()->deleteLater();
    timers.erase(it);
}

// Multimedia timers, each with a thread of its own.
struct MultimediaTimer {
    UINT id = 0;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    // A timer still running at process exit is left to end with the process.
    ~MultimediaTimer() {
        if (thread.joinable()) thread.detach();
    }
};
std::mutex multimediaLock;
std::map<UINT, std::shared_ptr<MultimediaTimer>> multimediaTimers;
UINT lastMultimediaId = 0;

}  // namespace

namespace detail {

void KillWindowTimers(HWND hwnd) {
    auto& timers = Timers();
    // Keys are gathered first because Remove erases from the map being walked.
    std::vector<TimerKey> keys;
    for (const auto& [key, timer] : timers) {
        if (key.hwnd == hwnd) keys.push_back(key);
    }
    for (const TimerKey& key : keys) Remove(key);
}

}  // namespace detail

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
    if (!QCoreApplication::instance()) return 0;
    // A window timer needs a live window; a thread timer needs a procedure, since it has no window
    // to send WM_TIMER to.
    if (hwnd ? !IsWindow(hwnd) : !procedure) return 0;
    TimerKey key{hwnd, id};
    // The caller's id is ignored for thread timers: each call takes the next counter value, so the
    // Remove below finds nothing and any earlier thread timer keeps running.
    if (!hwnd) key.id = ++lastThreadTimerId;
    Remove(key);
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(static_cast<int>(std::max(milliseconds, USER_TIMER_MINIMUM)));
    QObject::connect(timer.get(), &QTimer::timeout, [key, procedure] {
        if (procedure) {
            // A copy: the procedure may kill its own timer.
            TIMERPROC call = procedure;
            call(key.hwnd, WM_TIMER, key.id, TickCount());
        } else {
            SendMessage(key.hwnd, WM_TIMER, key.id, 0);
        }
    });
    timer->start();
    Timers()[key] = std::move(timer);
    return key.id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = Timers();
    if (timers.find({hwnd, id}) == timers.end()) return 0;
    Remove({hwnd, id});
    return 1;
}

UINT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    if (delay == 0 || !callback) return 0;
    auto timer = std::make_shared<MultimediaTimer>();
    {
        std::lock_guard guard(multimediaLock);
        timer->id = ++lastMultimediaId;
        multimediaTimers[timer->id] = timer;
    }
    const bool periodic = (flags & TIME_PERIODIC) != 0;
    timer->thread = std::thread([timer, delay, callback, user, periodic] {
        // Deadlines step from the start time by delay, so a slow callback does not shift later
        // ticks; if one overruns its period, the next deadline has already passed and the next
        // tick follows at once.
        auto next = std::chrono::steady_clock::now();
        std::unique_lock guard(timer->lock);
        while (!timer->stopping) {
            next += std::chrono::milliseconds(delay);
            if (timer->wake.wait_until(guard, next, [&] { return timer->stopping; })) break;
            // The lock is dropped during the callback so that timeKillEvent, even one called from
            // inside the callback, can take it to set stopping.
            guard.unlock();
            callback(timer->id, 0, user, 0, 0);
            guard.lock();
            // A one-shot timer's thread ends here, but the timer stays in the map until
            // timeKillEvent removes it.
            if (!periodic) break;
        }
    });
    return timer->id;
}

UINT timeKillEvent(UINT id) {
    std::shared_ptr<MultimediaTimer> timer;
    {
        std::lock_guard guard(multimediaLock);
        auto it = multimediaTimers.find(id);
        if (it == multimediaTimers.end()) return 97;
        timer = it->second;
        multimediaTimers.erase(it);
    }
    {
        std::lock_guard guard(timer->lock);
        timer->stopping = true;
    }
    timer->wake.notify_all();
    // A tick that kills its own timer cannot wait for itself.
    if (timer->thread.get_id() == std::this_thread::get_id()) timer->thread.detach();
    else timer->thread.join();
    return 0;
}

}  // namespace win
