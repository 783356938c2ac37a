#include "platform/win/message_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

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

void RunWhileDispatching(const std::function<void()>& work,
                         const std::function<void()>& interrupt) {
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done.store(true);
        // Delivered by the loop below, or dropped with it when it never ran.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    if (!done.load()) loop.exec();
    // The loop only ends early when every loop is told to end: the program is ending.
    if (!done.load()) interrupt();
    worker.join();
}

}  // namespace win
