#include "platform/win/precise_timer.h"

#include <QCoreApplication>
#include <QTimer>
#include <map>
#include <memory>

namespace win {
namespace {

// User-interface thread only.
std::map<UINT, std::unique_ptr<QTimer>>& PreciseTimers() {
    static std::map<UINT, std::unique_ptr<QTimer>> timers;
    return timers;
}
// Ids are never reused, so a stale id cannot stop a newer timer.
UINT lastPreciseTimerId = 0;

}  // namespace

UINT SetPreciseTimer(UINT milliseconds, PRECISETIMERPROC procedure) {
    if (milliseconds == 0 || !procedure || !QCoreApplication::instance()) return 0;
    const UINT id = ++lastPreciseTimerId;
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(static_cast<int>(milliseconds));
    QObject::connect(timer.get(), &QTimer::timeout, [id, procedure] {
        // A copy: the procedure may kill its own timer, which frees this connection.
        PRECISETIMERPROC call = procedure;
        call(id);
    });
    timer->start();
    PreciseTimers()[id] = std::move(timer);
    return id;
}

BOOL KillPreciseTimer(UINT id) {
    auto& timers = PreciseTimers();
    auto it = timers.find(id);
    if (it == timers.end()) return 0;
    it->second->stop();
    // The timer may be the one whose tick is running now.
    it->second.release()->deleteLater();
    timers.erase(it);
    return 1;
}

}  // namespace win
