/*
 * Sends a desktop notification as a Notify call on the session bus's notification service. The bus
 * is first probed with a deadline, and then the call is handed to Qt's session connection without
 * waiting for a reply. Each text is converted from UTF-8 and shortened by Bounded before it goes
 * into the call.
 */
#include "platform/bus/notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "platform/bus/session_bus_probe.h"

namespace bus {

namespace {

QString Bounded(const std::string& utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Length is counted in UTF-16 units, so a 300-unit text keeps 256 units, or 255 when the 256th
    // unit is a high surrogate.
    if (text.size() > kMaxNotificationChars) {
        qsizetype cut = kMaxNotificationChars;
        // Never half of a surrogate pair.
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        text.truncate(cut);
    }
    return text;
}

}  // namespace

NotifyOutcome Notify(const std::string& appName, const std::string& summary,
                     const std::string& body) {
    // Asked first with a deadline: the bus library would wait for a silent bus forever.
    if (ProbeBus(SessionBusAddress()) == BusProbe::Silent) return NotifyOutcome::NoBus;
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) return NotifyOutcome::NoBus;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The arguments follow Notify's signature: the app name, replaced id 0 (a new notification),
    // no icon, the summary, the body, no actions, no hints and the expiry timeout.
    call << Bounded(appName) << static_cast<quint32>(0) << QString() << Bounded(summary)
         << Bounded(body) << QStringList() << QVariantMap()
         << static_cast<qint32>(kNotificationTimeoutMs);
    // send only queues the call, so Failed means it could not be queued.
    return connection.send(call) ? NotifyOutcome::Sent : NotifyOutcome::Failed;
}

}  // namespace bus
