#pragma once

// A controller of the player's remote control on a connection of its own to the session
// bus, as media keys and playerctl are: calls wait for their answers with a deadline
// while the player's side is dispatched on this same thread.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "wait.h"

inline const QString kMprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Keeps every signal it is given.
class SignalRecorder : public QObject {
    Q_OBJECT
  public:
    std::vector<QDBusMessage> received;
  public slots:
    void Take(const QDBusMessage& message) { received.push_back(message); }
};

class RemoteClient {
  public:
    explicit RemoteClient(QString service)
        : service(std::move(service)),
          connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                   QStringLiteral("remote-client"))) {
        connection.connect(this->service, kMprisPath, kProperties,
                           QStringLiteral("PropertiesChanged"), &changes, SLOT(Take(QDBusMessage)));
        connection.connect(this->service, kMprisPath, kPlayer, QStringLiteral("Seeked"), &seeks,
                           SLOT(Take(QDBusMessage)));
    }
    ~RemoteClient() { QDBusConnection::disconnectFromBus(QStringLiteral("remote-client")); }

    bool Connected() const { return connection.isConnected(); }

    // The answer, or an error message; an invalid message when none came in time.
    QDBusMessage Call(const QString& interface, const QString& member,
                      const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, kMprisPath, interface, member);
        call.setArguments(arguments);
        QDBusPendingCall pending = connection.asyncCall(call, kAnswerWithinMs);
        support::WaitFor([&] { return pending.isFinished(); },
                         std::chrono::milliseconds(kAnswerWithinMs + 1000));
        return pending.isFinished() ? pending.reply() : QDBusMessage();
    }
    // Sends a call without waiting for its answer.
    void Send(const QString& interface, const QString& member) {
        connection.asyncCall(
            QDBusMessage::createMethodCall(service, kMprisPath, interface, member));
    }
    QDBusMessage Player(const QString& member, const QVariantList& arguments = {}) {
        return Call(kPlayer, member, arguments);
    }

    QVariant Get(const QString& interface, const QString& name) {
        const QDBusMessage answer = Call(kProperties, QStringLiteral("Get"), {interface, name});
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
        return answer.arguments().at(0).value<QDBusVariant>().variant();
    }
    QVariantMap GetAll(const QString& interface) {
        const QDBusMessage answer = Call(kProperties, QStringLiteral("GetAll"), {interface});
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
        return Unpack(answer.arguments().at(0));
    }
    QVariantMap Metadata() { return Unpack(Get(kPlayer, QStringLiteral("Metadata"))); }
    QDBusMessage Set(const QString& name, const QVariant& value) {
        return Call(kProperties, QStringLiteral("Set"),
                    {kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
    }

    // Waits for a PropertiesChanged of the player interface that holds `property`;
    // returns the value, invalid when none came before the deadline.
    QVariant WaitForChange(const QString& property,
                           std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        return WaitForChange(
            property, [](const QVariant&) { return true; }, deadline);
    }
    // The same for a value `wanted` accepts: a property announced more than once (a
    // chapter's metadata, then the next one's) may still show its earlier value when
    // the wait starts. Returns the last value announced when none is accepted in time.
    QVariant WaitForChange(const QString& property,
                           const std::function<bool(const QVariant&)>& wanted,
                           std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        QVariant last;
        support::WaitFor(
            [&] {
                for (const QDBusMessage& signal : changes.received) {
                    if (signal.arguments().size() < 2 || signal.arguments().at(0) != kPlayer)
                        continue;
                    const QVariantMap changed = Unpack(signal.arguments().at(1));
                    if (!changed.contains(property)) continue;
                    last = changed.value(property);
                    if (wanted(last)) return true;
                }
                return false;
            },
            deadline);
        return last;
    }

    // a{sv} arrives as a QDBusArgument inside variants.
    static QVariantMap Unpack(const QVariant& value) {
        if (value.canConvert<QDBusArgument>()) {
            QVariantMap map;
            value.value<QDBusArgument>() >> map;
            return map;
        }
        return value.toMap();
    }

    static constexpr int kAnswerWithinMs = 10000;
    SignalRecorder changes;
    SignalRecorder seeks;

  private:
    QString service;
    QDBusConnection connection;
};
