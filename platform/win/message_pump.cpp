#include "platform/win/message_pump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace win {

void DispatchPendingMessages() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DispatchMessagesFor(int milliseconds) {
    if (milliseconds <= 0 || !QCoreApplication::instance()) return;
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        static_cast<int>(deadline.remainingTime()));
    }
}

}  // namespace win
