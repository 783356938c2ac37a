// The session bus service on its own, with a player made of counters: the protocol's
// rules for seeking, speed and names, which the real player cannot all show yet.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusObjectPath>
#include <cstring>
#include <future>
#include <limits>

#include "platform/bus/media_player_service.h"
#include "platform/bus/session_bus_probe.h"
#include "remote_client.h"
#include "temp_dir.h"
#include "user_interface_test.h"

namespace {

using support::WaitFor;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kLengthUs = 60'000'000;
const QString kTrack = QStringLiteral("/org/example/track/1");

class BusServiceTest : public support::UserInterfaceTest {
  protected:
    void SetUp() override {
        state.track.trackId = kTrack.toStdString();
        state.track.lengthUs = kLengthUs;
        state.canSeek = true;
        state.canGoNext = true;
        bus::MediaPlayerControls controls;
        controls.state = [this] { return state; };
        controls.positionUs = [this] { return positionUs; };
        controls.next = [this] { ++nexts; };
        controls.raise = [this] { ++raises; };
        controls.setPosition = [this](std::int64_t to) { moves.push_back(positionUs = to); };
        controls.setRate = [this](double rate) { state.rate->rate = rate; };
        ASSERT_TRUE(
            service.Publish({.name = "servicetest", .identity = "Test", .desktopEntry = "test"},
                            std::move(controls)));
        client = std::make_unique<RemoteClient>(QString::fromStdString(service.BusName()));
    }
    void TearDown() override {
        client.reset();
        service.Withdraw();
    }

    bus::MediaPlayerState state;
    std::int64_t positionUs = 10'000'000;
    std::vector<std::int64_t> moves;
    int nexts = 0;
    int raises = 0;
    bus::MediaPlayerService service;
    std::unique_ptr<RemoteClient> client;
};

// Seek moves by an offset from the position, never before 0; past the end it is the
// next track; extreme offsets saturate instead of wrapping. Each move is announced.
TEST_F(BusServiceTest, SeekMovesWithinTheTrackAndPastItsEndToTheNext) {
    const struct {
        std::int64_t offset;
        std::optional<std::int64_t> movedTo;
        int nexts;
    } cases[] = {
        {5'000'000, 15'000'000, 0},  {-3'000'000, 7'000'000, 0},
        {-20'000'000, 0, 0},         {kMin, 0, 0},
        {50'000'000, 60'000'000, 0}, {50'000'001, std::nullopt, 1},
        {kMax, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        positionUs = 10'000'000;
        moves.clear();
        nexts = 0;
        client->seeks.received.clear();
        ASSERT_EQ(client->Player("Seek", {qlonglong(c.offset)}).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(nexts, c.nexts) << c.offset;
        if (!c.movedTo) {
            EXPECT_TRUE(moves.empty()) << c.offset;
            continue;
        }
        ASSERT_EQ(moves, std::vector<std::int64_t>{*c.movedTo}) << c.offset;
        ASSERT_TRUE(WaitFor([&] { return !client->seeks.received.empty(); })) << c.offset;
        EXPECT_EQ(client->seeks.received.front().arguments().at(0).toLongLong(), *c.movedTo);
        EXPECT_EQ(client->Get(kPlayer, "Position").toLongLong(), *c.movedTo);
    }
}

// SetPosition names its track: a request for another track, a place outside this one,
// or a player that cannot seek changes nothing.
TEST_F(BusServiceTest, SetPositionOnlyForTheCurrentTrackAndInsideIt) {
    const struct {
        QString track;
        std::int64_t to;
        bool canSeek;
        bool moves;
    } cases[] = {
        {kTrack, 42'000'000, true, true},
        {kTrack, 0, true, true},
        {kTrack, kLengthUs, true, true},
        {kTrack, kLengthUs + 1, true, false},
        {kTrack, -1, true, false},
        {"/org/example/track/2", 5, true, false},
        {"/org/mpris/MediaPlayer2/TrackList/NoTrack", 5, true, false},
        {kTrack, 5, false, false},
    };
    for (const auto& c : cases) {
        state.canSeek = c.canSeek;
        moves.clear();
        client->Player("SetPosition",
                       {QVariant::fromValue(QDBusObjectPath(c.track)), qlonglong(c.to)});
        EXPECT_EQ(moves.size(), c.moves ? 1u : 0u) << c.track.toStdString() << " " << c.to;
    }
    // Without seeking, Seek is ignored as well.
    client->Player("Seek", {qlonglong(1'000'000)});
    EXPECT_TRUE(moves.empty());
}

// Without a speed control the rate is the fixed 1.0 and writes are ignored; with one,
// a write goes to it within its range, and 0 (paused) is not a rate.
TEST_F(BusServiceTest, RateOnlyWithASpeedControl) {
    client->Set("Rate", 2.0);
    EXPECT_EQ(client->Get(kPlayer, "Rate").toDouble(), 1.0);
    state.rate = bus::RateRange{.rate = 1.0, .minimum = 0.5, .maximum = 3.0};
    // Changed outside any event while stopped: the player tells the service.
    service.Refresh();
    EXPECT_EQ(client->WaitForChange("MaximumRate").toDouble(), 3.0);
    const struct { double asked, rate; } cases[] = {{1.5, 1.5}, {8.0, 3.0}, {0.1, 0.5}, {0.0, 0.5}};
    for (const auto& c : cases) {
        client->Set("Rate", c.asked);
        EXPECT_EQ(client->Get(kPlayer, "Rate").toDouble(), c.rate) << c.asked;
    }
}

TEST_F(BusServiceTest, ControlsTheDesktopCannotUseAreNotOffered) {
    const QVariantMap root = client->GetAll(kRoot);
    EXPECT_TRUE(root.value("CanRaise").toBool());
    EXPECT_FALSE(root.value("CanQuit").toBool());
    client->Call(kRoot, "Raise");
    client->Call(kRoot, "Quit");  // nothing to call: answered all the same
    EXPECT_EQ(raises, 1);
    // Next while the player says there is none is not passed on.
    state.canGoNext = false;
    client->Player("Next");
    EXPECT_EQ(nexts, 0);
}

// Another process holds the name: this one takes a name of its own, as the protocol
// suggests for a second instance.
TEST_F(BusServiceTest, TakesAnInstanceNameWhenTheNameIsHeld) {
    service.Withdraw();  // one object path per connection
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other-holder"));
    ASSERT_TRUE(other.registerService(QStringLiteral("org.mpris.MediaPlayer2.heldname")));
    bus::MediaPlayerService second;
    ASSERT_TRUE(
        second.Publish({.name = "heldname", .identity = "Second", .desktopEntry = "x"}, {}));
    EXPECT_EQ(second.BusName(),
              "org.mpris.MediaPlayer2.heldname.instance" + std::to_string(::getpid()));
    second.Withdraw();
    EXPECT_EQ(second.BusName(), "");
    QDBusConnection::disconnectFromBus(QStringLiteral("other-holder"));
}

// A bus that accepts connections and never answers, as a stopped bus daemon does: the
// kernel completes each connection and nobody reads it.
class SilentBus {
  public:
    SilentBus() : path(dir.path + "/bus") {
        descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(descriptor, 16), 0);
    }
    ~SilentBus() { ::close(descriptor); }
    std::string Address() const { return "unix:path=" + path; }

  private:
    TempDir dir;
    std::string path;
    int descriptor = -1;
};

// Every form of address: the local sockets are asked (a list in turn, escapes undone),
// other transports are left to the bus library, and a silent or missing bus is told
// apart from a live one. The live one is the private bus this test runs on.
TEST(SessionBusProbe, TellsALiveBusFromASilentOne) {
    const std::string live = bus::SessionBusAddress();
    ASSERT_FALSE(live.empty());
    SilentBus silent;
    std::string escaped = silent.Address();
    for (std::size_t at = 0; (at = escaped.find('/', at)) != std::string::npos;)
        escaped.replace(at, 1, "%2f");
    const struct {
        std::string address;
        bus::BusProbe expected;
    } cases[] = {
        {live, bus::BusProbe::Answers},
        {"unix:path=/nonexistent/bus;" + live, bus::BusProbe::Answers},
        // The bus library would take the first that accepts, and wait on it.
        {silent.Address() + ";" + live, bus::BusProbe::Silent},
        {"", bus::BusProbe::Silent},
        {silent.Address(), bus::BusProbe::Silent},
        {escaped, bus::BusProbe::Silent},
        {"unix:path=/nonexistent/bus", bus::BusProbe::Silent},
        {"unix:path=" + std::string(4000, 'x'), bus::BusProbe::Silent},
        {"unix:guid=0123", bus::BusProbe::Silent},
        {"tcp:host=127.0.0.1,port=1", bus::BusProbe::Unknown},
        // Only the first few of a long list are tried.
        {";;;;" + live, bus::BusProbe::Silent},
    };
    for (const auto& c : cases) EXPECT_EQ(bus::ProbeBus(c.address), c.expected) << c.address;
}

// A silent session bus: nothing is published, and the call comes back (the bus library
// alone would wait forever).
TEST(SilentSessionBus, PublishesNothing) {
    SilentBus silent;
    setenv("DBUS_SESSION_BUS_ADDRESS", silent.Address().c_str(), 1);
    support::EnsureUserInterface();
    bus::MediaPlayerService service;
    auto published = std::async(std::launch::async, [&] {
        return service.Publish({.name = "silent", .identity = "Silent", .desktopEntry = "x"}, {});
    });
    ASSERT_EQ(published.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(published.get());
}

}  // namespace
