#include "platform/win/single_instance.h"

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <memory>

namespace win {
namespace {

// How long a later copy waits for the running one to take its request, in milliseconds.
constexpr int kHandOverWait = 500;
// What a later copy says.
const QByteArray kComeForward = "raise\n";

// The listening socket of this process. User-interface thread.
QPointer<QLocalServer> server;

bool HandOver(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kHandOverWait)) return false;
    socket.write(kComeForward);
    return socket.waitForBytesWritten(kHandOverWait);
}

}  // namespace

std::string SingleInstanceSocketPath(const std::string& name) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/'))
        return runtime.toStdString() + "/" + name + ".socket";
    return QDir::tempPath().toStdString() + "/" + name + "-" + std::to_string(::getuid()) +
           ".socket";
}

bool ClaimSingleInstance(const std::string& name, std::function<void()> onAnotherStart) {
    if (server) return true;
    const QString path = QString::fromStdString(SingleInstanceSocketPath(name));
    if (HandOver(path)) return false;
    // Nobody answered: a socket file still there is a crashed copy's.
    auto listener = std::make_unique<QLocalServer>();
    listener->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    if (!listener->listen(path)) {
        // Another copy may have started listening in between: hand over to it.
        if (HandOver(path)) return false;
        return true;  // no socket at all: run without the guard rather than not at all
    }
    QObject::connect(
        listener.get(), &QLocalServer::newConnection, listener.get(),
        [raw = listener.get(), onAnotherStart] {
            while (QLocalSocket* socket = raw->nextPendingConnection()) {
                QObject::connect(
                    socket, &QLocalSocket::readyRead, socket, [socket, onAnotherStart] {
                        if (!socket->readAll().contains(kComeForward) || !onAnotherStart) return;
                        onAnotherStart();
                    });
                QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                 &QObject::deleteLater);
            }
        });
    server = listener.release();
    return true;
}

}  // namespace win
