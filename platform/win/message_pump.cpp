#include "platform/win/message_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace win {

void DispatchPendingMessages() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DispatchMessagesFor(int milliseconds) {
    if (milliseconds <= 0 || !QCoreApplication::instance()) return;
    // A local loop sleeps until a message or the deadline arrives instead of spinning.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(milliseconds);
    loop.exec();
}

}  // namespace win
