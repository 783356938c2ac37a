/*
 * Puts a media player on the session bus with Qt's D-Bus support. Publish builds a Session and
 * registers one virtual object at the fixed path. Every method call to that path goes through
 * PlayerObject to Session::Handle, which matches the call against kMethods, checks its signature,
 * and then serves properties, introspection or a player control, answering only after Refresh.
 * Refresh compares the player's state with `announced` and sends PropertiesChanged for just the
 * player properties that differ. Refresh is driven by two timers: `watch` repeats while playing,
 * and the single-shot `soon` is started by an application-wide event filter after most events.
 * Withdraw undoes Publish in reverse.
 */
#include "platform/bus/media_player_service.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/bus/session_bus_probe.h"

namespace bus {
namespace {

// The one path used both for the registration and as the sender of every signal.
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

// The two interfaces as desktops read them; Position changes without a signal.
const QString kInterfaces = QStringLiteral(R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read">
      <annotation name="org.qtproject.QtDBus.QtTypeName" value="QVariantMap"/>
    </property>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read">
      <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
    </property>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
)");

// The calls the service answers and the arguments each takes (a D-Bus signature).
struct Method {
    // A reference to one of the namespace-scope constants above, so it stays valid for the
    // program's life.
    const QString& interface;
    const char* name;
    const char* signature;
};
// Every member name here is distinct, so a call that leaves out its interface matches at most one
// entry. The signatures are compared exactly with the call's own signature.
const Method kMethods[] = {
    {kRootInterface, "Raise", ""},
    {kRootInterface, "Quit", ""},
    {kPlayerInterface, "Next", ""},
    {kPlayerInterface, "Previous", ""},
    {kPlayerInterface, "Pause", ""},
    {kPlayerInterface, "PlayPause", ""},
    {kPlayerInterface, "Stop", ""},
    {kPlayerInterface, "Play", ""},
    {kPlayerInterface, "Seek", "x"},
    {kPlayerInterface, "SetPosition", "ox"},
    {kPlayerInterface, "OpenUri", "s"},
    {kPropertiesInterface, "Get", "ss"},
    {kPropertiesInterface, "GetAll", "s"},
    {kPropertiesInterface, "Set", "ssv"},
    {kIntrospectableInterface, "Introspect", ""},
};

// A call names its interface, or may leave it out when the member is unambiguous.
const Method* FindMethod(const QDBusMessage& call) {
    // A member that matches under another interface keeps the scan going; a null result lets
    // Handle choose between UnknownMethod and UnknownInterface.
    for (const Method& method : kMethods) {
        if (call.member() != QLatin1String(method.name)) continue;
        if (call.interface().isEmpty() || call.interface() == method.interface) return &method;
    }
    return nullptr;
}

// The D-Bus path grammar: "/" alone, or "/"-separated non-empty elements of letters, digits and
// "_", with no trailing "/". For example "/a//b" fails at the second slash, "/a/" fails on its
// last byte, and "a" fails on its first.
bool IsObjectPath(std::string_view path) {
    if (path == "/") return true;
    if (path.empty() || path.front() != '/' || path.back() == '/') return false;
    // Zero, so the leading "/" is never taken as a doubled slash.
    char previous = 0;
    for (const char c : path) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && c != '/') return false;
        if (c == '/' && previous == '/') return false;
        previous = c;
    }
    return true;
}

// Only a valid path is published as the track id; any other id, empty included, becomes kNoTrack.
QString TrackIdOf(const TrackMetadata& track) {
    return QString::fromStdString(IsObjectPath(track.trackId) ? track.trackId
                                                              : std::string(kNoTrack));
}

// Stopped and any value outside the three named ones both fall through to "Stopped".
QString StatusName(PlaybackStatus status) {
    switch (status) {
        case PlaybackStatus::Playing:
            return QStringLiteral("Playing");
        case PlaybackStatus::Paused:
            return QStringLiteral("Paused");
        case PlaybackStatus::Stopped:
            break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MetadataMap(const TrackMetadata& track) {
    QVariantMap map;
    const QString trackId = TrackIdOf(track);
    map[QStringLiteral("mpris:trackid")] = QVariant::fromValue(QDBusObjectPath(trackId));
    // With no track (or an id that is not a valid path) only the track id is published, even if a
    // title or length is set.
    if (trackId == QLatin1String(kNoTrack.data(), kNoTrack.size())) return map;
    if (!track.title.empty())
        map[QStringLiteral("xesam:title")] = QString::fromStdString(track.title);
    if (!track.album.empty())
        map[QStringLiteral("xesam:album")] = QString::fromStdString(track.album);
    if (!track.artists.empty()) {
        QStringList artists;
        for (const std::string& artist : track.artists) artists << QString::fromStdString(artist);
        map[QStringLiteral("xesam:artist")] = artists;
    }
    if (!track.artFile.empty()) {
        // The local file as a percent-encoded file URL.
        map[QStringLiteral("mpris:artUrl")] =
            QUrl::fromLocalFile(QString::fromStdString(track.artFile)).toString(QUrl::FullyEncoded);
    }
    // An unknown, zero or negative length is left out rather than published.
    if (track.lengthUs && *track.lengthUs > 0)
        map[QStringLiteral("mpris:length")] = static_cast<qlonglong>(*track.lengthUs);
    return map;
}

// Overflow is only possible when both operands share a sign, so the sign of `b` tells which end to
// clamp to. For example max + 1 gives max, and min + (-5) gives min.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// Every call to the object path arrives here, on the thread the object lives on.
class PlayerObject final : public QDBusVirtualObject {
  public:
    using Handler = std::function<bool(const QDBusMessage&, const QDBusConnection&)>;
    explicit PlayerObject(Handler handler) : handler(std::move(handler)) {}

    QString introspect(const QString&) const override { return kInterfaces; }
    // Returning the handler's result tells Qt whether the message was dealt with; Handle returns
    // false only for messages that are not method calls.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        return handler(message, connection);
    }

  private:
    Handler handler;
};

// Sees every event the user-interface thread handles, to ask for one comparison after
// anything that may have changed the player: input, a posted message, a queued call.
// Timers and painting are left out: they follow changes rather than make them, and the
// comparison's own timer must not wake it again.
class ChangeNudge final : public QObject {
  public:
    explicit ChangeNudge(std::function<void()> nudge) : nudge(std::move(nudge)) {}

    // Runs before the event reaches its receiver and always returns false, so the event is never
    // swallowed. Because `soon` has a zero interval, the comparison runs after the event has been
    // handled.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Timer:
            case QEvent::Paint:
            case QEvent::UpdateRequest:
            case QEvent::DeferredDelete:
                break;
            default:
                nudge();
        }
        return false;
    }

  private:
    std::function<void()> nudge;
};

}  // namespace

// Everything that exists only while published. Its timers, object and filter are members, so they
// go away together with the raw pointer the lambdas hold.
struct MediaPlayerService::Session {
    MediaPlayerIdentity identity;
    MediaPlayerControls controls;
    QDBusConnection connection = QDBusConnection::sessionBus();
    QString busName;
    // Registered at kObjectPath. Its handler calls back into this Session.
    std::unique_ptr<PlayerObject> object;
    // Only while playing: a chapter then ends, and its length becomes known, by itself.
    // Otherwise nothing changes unless the thread handles something, and `soon` compares
    // once after that: the idle player wakes for nothing.
    QTimer watch;
    // Single-shot with a zero interval. The nudge starts it only when it is idle, so a burst of
    // events yields one comparison.
    QTimer soon;
    std::unique_ptr<ChangeNudge> nudge;
    // What the desktop was last told.
    MediaPlayerState announced;

    // Without a state control the player reads as stopped, with no track and every capability
    // false.
    MediaPlayerState State() const {
        return controls.state ? controls.state() : MediaPlayerState{};
    }
    std::int64_t Position() const { return controls.positionUs ? controls.positionUs() : 0; }

    // CanQuit and CanRaise follow whether those controls are set. The empty lists say no URI is
    // accepted, matching the refusal of OpenUri.
    QVariantMap RootProperties() const {
        return {
            {QStringLiteral("CanQuit"), bool(controls.quit)},
            {QStringLiteral("CanRaise"), bool(controls.raise)},
            {QStringLiteral("HasTrackList"), false},
            {QStringLiteral("Identity"), QString::fromStdString(identity.identity)},
            {QStringLiteral("DesktopEntry"), QString::fromStdString(identity.desktopEntry)},
            {QStringLiteral("SupportedUriSchemes"), QStringList()},
            {QStringLiteral("SupportedMimeTypes"), QStringList()},
        };
    }

    // Without Position, which is read only when asked for.
    QVariantMap PlayerProperties(const MediaPlayerState& state) const {
        // Without a speed control, rate, minimum and maximum are all published as 1.0.
        const RateRange rate = state.rate.value_or(RateRange{});
        return {
            {QStringLiteral("PlaybackStatus"), StatusName(state.status)},
            {QStringLiteral("Rate"), rate.rate},
            {QStringLiteral("MinimumRate"), rate.minimum},
            {QStringLiteral("MaximumRate"), rate.maximum},
            {QStringLiteral("Metadata"), MetadataMap(state.track)},
            {QStringLiteral("Volume"), state.volume},
            {QStringLiteral("CanGoNext"), state.canGoNext},
            {QStringLiteral("CanGoPrevious"), state.canGoPrevious},
            {QStringLiteral("CanPlay"), state.canPlay},
            {QStringLiteral("CanPause"), state.canPause},
            {QStringLiteral("CanSeek"), state.canSeek},
            {QStringLiteral("CanControl"), true},
        };
    }

    // The watch runs only while playing: it starts on the first comparison that sees Playing and
    // stops on the first that does not.
    void Refresh() {
        const MediaPlayerState now = State();
        if (now.status != PlaybackStatus::Playing) {
            watch.stop();
        } else if (!watch.isActive()) {
            watch.start();
        }
        // Equal structs mean nothing to send. Otherwise the published maps are compared key by
        // key. For example, a volume change from 0.5 to 0.7 sends only {Volume: 0.7}.
        if (now == announced) return;
        const QVariantMap all = PlayerProperties(now);
        const QVariantMap before = PlayerProperties(announced);
        QVariantMap changed;
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (before.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
        }
        // A new picture in the same file: the same metadata, announced again.
        if (now.track.artStamp != announced.track.artStamp)
            changed.insert(QStringLiteral("Metadata"), all.value(QStringLiteral("Metadata")));
        // Updated even when the maps turn out equal, so that difference is not compared again.
        announced = now;
        if (changed.isEmpty()) return;
        QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kPropertiesInterface,
                                                         QStringLiteral("PropertiesChanged"));
        // The invalidated list is empty. Position never appears, since PlayerProperties leaves it
        // out.
        signal << kPlayerInterface << changed << QStringList();
        connection.send(signal);
    }

    void AnnounceSeeked(std::int64_t positionUs) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kObjectPath, kPlayerInterface, QStringLiteral("Seeked"));
        signal << static_cast<qlonglong>(positionUs);
        connection.send(signal);
    }

    // A caller that asked for no reply gets none, neither an answer nor an error.
    static void Answer(const QDBusMessage& call, const QDBusConnection& connection,
                       const QVariantList& arguments = {}) {
        if (!call.isReplyRequired()) return;
        connection.send(call.createReply(arguments));
    }
    static void Refuse(const QDBusMessage& call, const QDBusConnection& connection,
                       QDBusError::ErrorType type, const QString& why) {
        if (!call.isReplyRequired()) return;
        connection.send(call.createErrorReply(type, why));
    }

    static void Run(const std::function<void()>& action) {
        if (action) action();
    }

    // Rejects a negative target or one past the known length; exactly the length is allowed.
    // Seeked reports the requested target, not whatever position the player reaches.
    void MoveTo(std::int64_t target, const MediaPlayerState& state) {
        if (!state.canSeek || !controls.setPosition || target < 0) return;
        if (state.track.lengthUs && target > *state.track.lengthUs) return;
        controls.setPosition(target);
        AnnounceSeeked(target);
    }

    void Seek(std::int64_t offset) {
        const MediaPlayerState state = State();
        if (!state.canSeek) return;
        // Relative to the current position, saturated and then floored at zero. For example, 5 s
        // with an offset of -10 s goes to 0.
        const std::int64_t target = std::max<std::int64_t>(0, SaturatingAdd(Position(), offset));
        // Past the end is the next track, when there is one.
        if (state.track.lengthUs && target > *state.track.lengthUs) {
            // Past the end with no next track does nothing; the call is still answered.
            if (state.canGoNext) Run(controls.next);
            return;
        }
        MoveTo(target, state);
    }

    void SetPosition(const QString& trackId, std::int64_t target) {
        const MediaPlayerState state = State();
        // A request meant for another track comes too late: ignored.
        if (trackId != TrackIdOf(state.track) ||
            trackId == QLatin1String(kNoTrack.data(), kNoTrack.size()))
            return;
        MoveTo(target, state);
    }

    // A property write: the value must be a finite double.
    void Set(const QDBusMessage& call, const QDBusConnection& connection) {
        // Three arguments are present because Handle already checked the signature "ssv".
        const QString interface = call.arguments().at(0).toString();
        const QString name = call.arguments().at(1).toString();
        const QVariant value = call.arguments().at(2).value<QDBusVariant>().variant();
        const bool writable = interface == kPlayerInterface &&
                              (name == QLatin1String("Volume") || name == QLatin1String("Rate"));
        if (!writable) {
            // A default state's map supplies the player keys, and Position is added because the
            // map omits it. Such names are read-only; anything else is unknown.
            const bool known =
                (interface == kRootInterface && RootProperties().contains(name)) ||
                (interface == kPlayerInterface &&
                 (PlayerProperties({}).contains(name) || name == QLatin1String("Position")));
            Refuse(call, connection,
                   known ? QDBusError::PropertyReadOnly : QDBusError::UnknownProperty, name);
            return;
        }
        // The variant must hold exactly a double: an integer value is refused even though it would
        // convert.
        if (value.metaType() != QMetaType::fromType<double>() || !std::isfinite(value.toDouble())) {
            Refuse(call, connection, QDBusError::InvalidArgs, QStringLiteral("a finite double"));
            return;
        }
        const double number = value.toDouble();
        if (name == QLatin1String("Volume")) {
            // Clamped, so 1.5 becomes 1.0. Without a volume control the write is accepted and
            // ignored.
            if (controls.setVolume) controls.setVolume(std::clamp(number, 0.0, 1.0));
        } else if (const std::optional<RateRange> rate = State().rate; rate && controls.setRate) {
            // Zero would mean paused, which is PlaybackStatus's business.
            if (number != 0) controls.setRate(std::clamp(number, rate->minimum, rate->maximum));
        }
        Refresh();
        Answer(call, connection);
    }

    // Set is routed first because it checks interfaces itself. Get and GetAll read Position once
    // per call, alongside the other properties.
    void Properties(const QDBusMessage& call, const QDBusConnection& connection) {
        const QString interface = call.arguments().at(0).toString();
        if (call.member() == QLatin1String("Set")) return Set(call, connection);
        QVariantMap properties;
        if (interface == kRootInterface) {
            properties = RootProperties();
        } else if (interface == kPlayerInterface) {
            properties = PlayerProperties(State());
            properties.insert(QStringLiteral("Position"), static_cast<qlonglong>(Position()));
        } else {
            // An interface outside the two is refused for both Get and GetAll.
            return Refuse(call, connection, QDBusError::UnknownInterface, interface);
        }
        if (call.member() == QLatin1String("GetAll")) return Answer(call, connection, {properties});
        const QString name = call.arguments().at(1).toString();
        if (!properties.contains(name))
            return Refuse(call, connection, QDBusError::UnknownProperty, name);
        // Get's reply is a variant, so the value is wrapped.
        Answer(call, connection, {QVariant::fromValue(QDBusVariant(properties.value(name)))});
    }

    // Every method call gets exactly one reply, either an answer or an error, whenever the caller
    // wants one.
    bool Handle(const QDBusMessage& call, const QDBusConnection& connection) {
        if (call.type() != QDBusMessage::MethodCallMessage) return false;
        const Method* method = FindMethod(call);
        if (!method) {
            const QString interface = call.interface();
            // A member missing from an interface listed here, or with no interface named, is an
            // unknown method; any other interface is unknown.
            const bool ours = interface.isEmpty() || interface == kRootInterface ||
                              interface == kPlayerInterface || interface == kPropertiesInterface ||
                              interface == kIntrospectableInterface;
            Refuse(call, connection,
                   ours ? QDBusError::UnknownMethod : QDBusError::UnknownInterface, call.member());
            return true;
        }
        // For example, Seek sent with an "i" argument instead of "x" is refused here.
        if (call.signature() != QLatin1String(method->signature)) {
            Refuse(
                call, connection, QDBusError::InvalidArgs,
                QStringLiteral("expected arguments \"%1\"").arg(QLatin1String(method->signature)));
            return true;
        }
        const QString name = QLatin1String(method->name);
        if (method->interface == kPropertiesInterface) {
            Properties(call, connection);
            return true;
        }
        if (method->interface == kIntrospectableInterface) {
            Answer(call, connection,
                   {QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object "
                                   "Introspection 1.0//EN\"\n"
                                   "\"http://www.freedesktop.org/standards/dbus/1.0/"
                                   "introspect.dtd\">\n<node>") +
                    kInterfaces + QStringLiteral("</node>\n")});
            return true;
        }
        if (name == QLatin1String("OpenUri")) {
            Refuse(call, connection, QDBusError::NotSupported,
                   QStringLiteral("this player opens no addresses"));
            return true;
        }
        // At most one of these names matches. Next and Previous are dropped when the current state
        // forbids them, yet still answered.
        if (name == QLatin1String("Raise")) Run(controls.raise);
        if (name == QLatin1String("Quit")) Run(controls.quit);
        if (name == QLatin1String("Next") && State().canGoNext) Run(controls.next);
        if (name == QLatin1String("Previous") && State().canGoPrevious) Run(controls.previous);
        if (name == QLatin1String("Play")) Run(controls.play);
        if (name == QLatin1String("Pause")) Run(controls.pause);
        if (name == QLatin1String("PlayPause")) Run(controls.playPause);
        if (name == QLatin1String("Stop")) Run(controls.stop);
        if (name == QLatin1String("Seek")) Seek(call.arguments().at(0).toLongLong());
        if (name == QLatin1String("SetPosition")) {
            SetPosition(call.arguments().at(0).value<QDBusObjectPath>().path(),
                        call.arguments().at(1).toLongLong());
        }
        // What the call changed goes out before its answer.
        Refresh();
        Answer(call, connection);
        return true;
    }
};

MediaPlayerService::MediaPlayerService() = default;

// Tearing down through Withdraw unregisters the bus name and object before the Session goes.
MediaPlayerService::~MediaPlayerService() {
    Withdraw();
}

bool MediaPlayerService::Publish(const MediaPlayerIdentity& identity,
                                 MediaPlayerControls controls) {
    // Any earlier publication is withdrawn first, so publishing again replaces it.
    Withdraw();
    // Asked first with a deadline: the bus library would wait for a silent bus forever.
    if (ProbeBus(SessionBusAddress()) == BusProbe::Silent) return false;
    // On the heap, so `raw` keeps pointing at it after it moves into `session`. Any early return
    // destroys it, along with its object.
    auto fresh = std::make_unique<Session>();
    if (!fresh->connection.isConnected()) return false;
    fresh->identity = identity;
    fresh->controls = std::move(controls);
    Session* raw = fresh.get();
    fresh->object = std::make_unique<PlayerObject>(
        [raw](const QDBusMessage& call, const QDBusConnection& connection) {
            return raw->Handle(call, connection);
        });
    if (!fresh->connection.registerVirtualObject(kObjectPath, fresh->object.get(),
                                                 QDBusConnection::SingleNode)) {
        return false;
    }
    // The fallback carries the process id. For example, the name "reader" in process 4242 gives
    // "org.mpris.MediaPlayer2.reader.instance4242".
    const QString base =
        QStringLiteral("org.mpris.MediaPlayer2.") + QString::fromStdString(identity.name);
    for (const QString& name :
         {base, base + QStringLiteral(".instance") + QString::number(::getpid())}) {
        // The first name the bus grants is kept.
        if (fresh->connection.registerService(name)) {
            fresh->busName = name;
            break;
        }
    }
    // With neither name, the object registered above is unregistered before giving up.
    if (fresh->busName.isEmpty()) {
        fresh->connection.unregisterObject(kObjectPath);
        return false;
    }
    // Seeded with the current state, so the first Refresh sends nothing; it only starts the watch
    // if the player is already playing.
    fresh->announced = fresh->State();
    fresh->watch.setInterval(kStateWatchPeriodMs);
    QObject::connect(&fresh->watch, &QTimer::timeout, [raw] { raw->Refresh(); });
    fresh->soon.setSingleShot(true);
    fresh->soon.setInterval(0);
    QObject::connect(&fresh->soon, &QTimer::timeout, [raw] { raw->Refresh(); });
    fresh->nudge = std::make_unique<ChangeNudge>([raw] {
        if (!raw->soon.isActive()) raw->soon.start();
    });
    // Installed on the application object, so it sees the events the application dispatches, not
    // only those of one window.
    QCoreApplication::instance()->installEventFilter(fresh->nudge.get());
    fresh->Refresh();
    session = std::move(fresh);
    return true;
}

bool MediaPlayerService::Published() const {
    return session != nullptr;
}

std::string MediaPlayerService::BusName() const {
    return session ? session->busName.toStdString() : std::string();
}

void MediaPlayerService::Refresh() {
    if (session) session->Refresh();
}

bool MediaPlayerService::Watching() const {
    // True while either a periodic comparison or a pending one is scheduled.
    return session && (session->watch.isActive() || session->soon.isActive());
}

void MediaPlayerService::AnnounceSeeked(std::int64_t positionUs) {
    if (session) session->AnnounceSeeked(positionUs);
}

void MediaPlayerService::Withdraw() {
    if (!session) return;
    // After the application object is gone the bus library is too: only forget.
    if (!QCoreApplication::instance()) {
        (void)session.release();
        return;
    }
    // The filter goes first, so nothing restarts `soon` during teardown. The name is released
    // before the object is unregistered.
    QCoreApplication::instance()->removeEventFilter(session->nudge.get());
    session->watch.stop();
    session->soon.stop();
    session->connection.unregisterService(session->busName);
    session->connection.unregisterObject(kObjectPath);
    session.reset();
}

}  // namespace bus
