// The player on a private session bus (each test under dbus-run-session), driven as
// media keys, sound menus and playerctl drive it, against chapters served on loopback.

#include "desktop_control/player_remote.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>

#include "app/program.h"
#include "chapter_server.h"
#include "player/artwork.h"
#include "player/listening.h"
#include "player/player_face.h"
#include "player/player_actions.h"
#include "player/player_input.h"
#include "player_fixture.h"
#include "remote_client.h"
#include "state/book_places.h"
#include "state/program_exit.h"

namespace {

// Sources are compiled to GBK; the bus speaks UTF-8.
QString Utf8(const char8_t* text) {
    return QString::fromUtf8(text);
}

class PlayerRemoteTest : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        MakeCaches();
        ASSERT_TRUE(
            fs::WriteWholeFile(dir.path + "/caches/cover.jpg", ArtworkBytes("default_cover.png")));
        Setting("albumid", "book-7");
        Setting("album", "测试之书");
        Setting("episode", "第1集");
        Setting("episodeid", "0");
        Setting("url", server.Url("/1.mp3"));
        for (int i = 1; i <= 3; ++i) {
            session.chapterList.Append(
                {"第" + std::to_string(i) + "集", server.Url("/" + std::to_string(i) + ".mp3")});
        }
        Open();
        ASSERT_TRUE(PublishPlayerRemote(session));
        client = std::make_unique<RemoteClient>(QString::fromStdString(PlayerRemoteBusName()));
        ASSERT_TRUE(client->Connected());
    }
    void TearDown() override {
        client.reset();
        WithdrawPlayerRemote();
        PlayerWindowTest::TearDown();
    }

    QString Status() { return client->Get(kPlayer, QStringLiteral("PlaybackStatus")).toString(); }

    ChapterServer server;
    std::unique_ptr<RemoteClient> client;
};

TEST_F(PlayerRemoteTest, OwnsItsNameAndSaysWhatItIs) {
    EXPECT_EQ(PlayerRemoteBusName(), "org.mpris.MediaPlayer2.velmorandis");
    const QVariantMap root = client->GetAll(kRoot);
    EXPECT_EQ(root.value("Identity").toString(), "Velmorandis");
    EXPECT_EQ(root.value("DesktopEntry").toString(), "velmorandis");
    EXPECT_TRUE(root.value("CanRaise").toBool());
    EXPECT_TRUE(root.value("CanQuit").toBool());
    EXPECT_FALSE(root.value("HasTrackList").toBool());
    const QVariantMap player = client->GetAll(kPlayer);
    EXPECT_EQ(player.value("PlaybackStatus").toString(), "Stopped");
    EXPECT_TRUE(player.value("CanControl").toBool());
    EXPECT_TRUE(player.value("CanPlay").toBool());
    EXPECT_TRUE(player.value("CanGoNext").toBool());
    EXPECT_FALSE(player.value("CanGoPrevious").toBool());
    EXPECT_EQ(player.value("Rate").toDouble(), 1.0);
    EXPECT_EQ(player.value("MinimumRate").toDouble(), 0.5);
    EXPECT_EQ(player.value("MaximumRate").toDouble(), 3.0);
    const QDBusMessage introspection =
        client->Call(QStringLiteral("org.freedesktop.DBus.Introspectable"), "Introspect");
    ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(introspection.arguments().at(0).toString().contains(
        "<interface name=\"org.mpris.MediaPlayer2.Player\">"));
}

// What the listener last heard is where a media key picks up; play, pause and stop
// act as the skin's buttons do, and stop keeps the place as pause does.
TEST_F(PlayerRemoteTest, PlayPauseStartsTheSavedChapterAndTheKeysFollowIt) {
    client->Player("PlayPause");
    EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1);
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
    EXPECT_EQ(Status(), "Playing");
    EXPECT_EQ(session.chapterIndex, 0);
    EXPECT_EQ(server.RequestedPaths().front(), "/1.mp3");

    const struct {
        const char* key;
        StreamMode mode;
        const char* status;
    } keys[] = {
        {"PlayPause", StreamMode::Paused, "Paused"}, {"Pause", StreamMode::Paused, "Paused"},
        {"Play", StreamMode::Playing, "Playing"},    {"Play", StreamMode::Playing, "Playing"},
        {"Stop", StreamMode::Paused, "Paused"},      {"PlayPause", StreamMode::Playing, "Playing"},
    };
    for (const auto& k : keys) {
        const QDBusMessage answer = client->Player(k.key);
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << k.key;
        ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == k.mode; })) << k.key;
        EXPECT_EQ(Status(), k.status) << k.key;
        EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton),
                  k.mode == StreamMode::Playing)
            << k.key;
        EXPECT_EQ(StatusTimerPeriod(session), k.mode == StreamMode::Playing ? 500 : 0) << k.key;
    }
    EXPECT_EQ(session.chapterIndex, 0);
    EXPECT_EQ(ReadSetting("episodeid"), "0");
}

TEST_F(PlayerRemoteTest, MetadataNamesTheBookTheChapterAndTheCover) {
    const QVariantMap metadata = client->Metadata();
    EXPECT_EQ(metadata.value("mpris:trackid").value<QDBusObjectPath>().path().toStdString(),
              ChapterTrackId("book-7", 0));
    EXPECT_EQ(metadata.value("xesam:title").toString(), Utf8(u8"第1集"));
    EXPECT_EQ(metadata.value("xesam:album").toString(), Utf8(u8"测试之书"));
    // The cover under an address of the book's own, holding the cached cover's bytes.
    const QUrl art(metadata.value("mpris:artUrl").toString());
    EXPECT_TRUE(art.isLocalFile());
    EXPECT_EQ(fs::ReadWholeFile(art.toLocalFile().toStdString()),
              fs::ReadWholeFile(dir.path + "/caches/cover.jpg"));
    // No narrator or author known: no artist.
    EXPECT_FALSE(metadata.contains("xesam:artist"));

    // Nothing to play: no track, and nothing to play or pause.
    session.streamUrl.clear();
    const QVariantMap none = client->Metadata();
    EXPECT_EQ(none.value("mpris:trackid").value<QDBusObjectPath>().path(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    EXPECT_FALSE(none.contains("xesam:title"));
    EXPECT_FALSE(client->Get(kPlayer, "CanPlay").toBool());
    EXPECT_FALSE(client->Get(kPlayer, "CanPause").toBool());
}

// A desktop keeps a picture by its address: each book's cover has its own, and so has
// a new version of a book's cover; only the copy in use is kept. The narrator and the
// author, when the catalogue names them, are the artists.
TEST_F(PlayerRemoteTest, EachBooksCoverHasItsOwnAddressAndTheNarratorIsTheArtist) {
    const auto artFile = [&] {
        return QUrl(client->Metadata().value("mpris:artUrl").toString())
            .toLocalFile()
            .toStdString();
    };
    const std::string first = artFile();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fs::ReadWholeFile(first), ArtworkBytes("default_cover.png"));

    // Another book, its cover replacing the cached one, then shown as the catalogue
    // shows it.
    Setting("albumid", "book-8");
    ASSERT_TRUE(fs::WriteWholeFile(dir.path + "/caches/cover.jpg", ArtworkBytes("play.png")));
    ShowBook(session, {.cover = ShownBook::Cover{ArtworkBytes("play.png")}});
    const std::string second = artFile();
    EXPECT_NE(second, first);
    EXPECT_EQ(fs::ReadWholeFile(second), ArtworkBytes("play.png"));
    EXPECT_FALSE(std::filesystem::exists(first));
    // Asked again, the same address.
    EXPECT_EQ(artFile(), second);

    // Read with the book: a change of the settings alone shows with the next book shown.
    Setting("narrator", "王一帆");
    Setting("author", "刘慈欣");
    EXPECT_TRUE(client->Metadata().value("xesam:artist").toStringList().isEmpty());
    ShowBook(session, {});
    EXPECT_EQ(client->Metadata().value("xesam:artist").toStringList(),
              QStringList({Utf8(u8"王一帆"), Utf8(u8"刘慈欣")}));
}

// After a restart the desktop sees what the window shows: the saved chapter, ready to
// resume at the saved place (Paused, not Stopped at 0).
TEST_F(PlayerRemoteTest, AfterARestartTheSavedPlaceIsAPause) {
    Setting("episodeid", "1");
    Setting("episode", "第2集");
    Setting("url", server.Url("/2.mp3"));
    Setting("position", "3000");
    Setting("length", "4100");
    win::DestroyWindow(window);
    window = nullptr;
    session.skin.DetachWindow();
    Open();
    EXPECT_TRUE(session.timeText.starts_with("00:03 / ")) << session.timeText;
    EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 1);
    EXPECT_EQ(Status(), "Paused");
    EXPECT_EQ(client->Get(kPlayer, "Position").toLongLong(), 3'000'000);
    const QVariantMap metadata = client->Metadata();
    EXPECT_EQ(metadata.value("mpris:trackid").value<QDBusObjectPath>().path().toStdString(),
              ChapterTrackId("book-7", 1));
    EXPECT_EQ(metadata.value("xesam:title").toString(), Utf8(u8"第2集"));
}

// A lost stream waiting to be tried again is heard by no one: Paused, until it plays
// again.
TEST_F(PlayerRemoteTest, ReconnectingIsAPause) {
    using namespace std::chrono_literals;
    server.unavailableFor = 6s;
    SetRecoveryTimings(session, {.stall = 5s,
                                 .backOff = {300ms, 600ms, 1200ms},
                                 .every = 1s,
                                 .giveUpAfter = 60s,
                                 .saveEvery = 5s});
    session.chapterList = {{"第1集", server.Url("/drops.mp3")}, {"第2集", server.Url("/2.mp3")}};
    session.streamUrl = server.Url("/drops.mp3");
    client->Player("Play");
    ASSERT_TRUE(
        WaitFor([&] { return Status() == "Playing" && session.player.GetPositionMs() > 0; }));
    ASSERT_TRUE(WaitFor([&] { return session.timeText == kReconnectingText; }, 30s));
    EXPECT_EQ(Status(), "Paused");
    // Heard again: Playing.
    EXPECT_TRUE(WaitFor(
        [&] { return session.timeText != kReconnectingText && Status() == "Playing"; }, 60s));
}

// The end of the book: the window shows play and the desktop Stopped, at the end.
TEST_F(PlayerRemoteTest, TheEndOfTheBookIsStoppedInBoth) {
    session.chapterIndex = 2;
    StartChapter(session);
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
    EXPECT_EQ(Status(), "Playing");
    ASSERT_TRUE(WaitFor([&] { return session.skin.GetElementVisible(session.playButton) == 1; },
                        std::chrono::seconds(30)));
    EXPECT_EQ(Status(), "Stopped");
    EXPECT_GT(client->Get(kPlayer, "Position").toLongLong(), 3'500'000);
    EXPECT_EQ(client->Metadata().value("xesam:title").toString(), Utf8(u8"第3集"));
}

// A book id comes from the site's pages: whatever it holds, each chapter's id is a
// valid object path of bounded length that still tells books apart.
TEST_F(PlayerRemoteTest, AnyBookIdMakesAValidTrackId) {
    const std::string longId(100000, 'x');
    const std::string ids[] = {"",     "../../etc", "a/b",  "=[]\r\n",
                               "书名", "_41",       longId, longId + "y"};
    std::set<std::string> seen;
    for (const std::string& id : ids) {
        // Opened as the catalogue opens a book: the id written, then the book shown.
        Setting("albumid", id);
        ShowBook(session, {});
        const std::string trackId = ChapterTrackId(id, 2);
        EXPECT_TRUE(seen.insert(trackId).second) << trackId;
        EXPECT_LE(trackId.size(), 200u);
        // An invalid path would not reach the client at all.
        // The settings file keeps an id as it can (line breaks go); the track id follows.
        EXPECT_EQ(
            client->Metadata().value("mpris:trackid").value<QDBusObjectPath>().path().toStdString(),
            ChapterTrackId(ReadSetting("albumid"), session.chapterIndex))
            << trackId;
    }
}

// Next and previous act as the buttons do, and the desktop hears of the new chapter;
// at either end they do nothing at all, where the buttons would stop the stream.
TEST_F(PlayerRemoteTest, NextMovesOnAndIsAnnounced) {
    client->Player("PlayPause");
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
    client->Player("Next");
    EXPECT_EQ(session.chapterIndex, 1);
    EXPECT_EQ(ReadSetting("episodeid"), "1");
    const QVariantMap metadata =
        RemoteClient::Unpack(client->WaitForChange("Metadata", [&](const QVariant& value) {
            return RemoteClient::Unpack(value).value("xesam:title").toString() == Utf8(u8"第2集");
        }));
    EXPECT_EQ(metadata.value("xesam:title").toString(), Utf8(u8"第2集"));
    EXPECT_EQ(metadata.value("mpris:trackid").value<QDBusObjectPath>().path().toStdString(),
              ChapterTrackId("book-7", 1));
    EXPECT_TRUE(
        client
            ->WaitForChange("CanGoPrevious", [&](const QVariant& value) { return value.toBool(); })
            .toBool());
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));

    client->Player("Next");
    EXPECT_EQ(session.chapterIndex, 2);
    EXPECT_FALSE(client->Get(kPlayer, "CanGoNext").toBool());
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
    client->Player("Next");
    EXPECT_EQ(session.chapterIndex, 2);
    EXPECT_EQ(session.player.Mode(), StreamMode::Playing);
    client->Player("Previous");
    client->Player("Previous");
    EXPECT_EQ(session.chapterIndex, 0);
    client->Player("Previous");
    EXPECT_EQ(session.chapterIndex, 0);
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
}

// Seek and SetPosition move within the chapter: past the end is the next chapter; a
// playing chapter plays on from the new place; a paused one starts exactly there at
// the next play; a place in another track or past the end moves nothing. Each move is
// announced with its place. (The served chapter lasts about four seconds.)
TEST_F(PlayerRemoteTest, SeekAndSetPositionMoveWithinTheChapter) {
    const auto position = [&] { return session.player.GetPositionMs(); };
    const auto trackOf = [&](int index) {
        return QVariant::fromValue(
            QDBusObjectPath(QString::fromStdString(ChapterTrackId("book-7", index))));
    };
    client->Player("PlayPause");
    ASSERT_TRUE(WaitFor([&] { return client->Get(kPlayer, "CanSeek").toBool(); }));
    EXPECT_GT(client->Metadata().value("mpris:length").toLongLong(), 3'000'000);
    client->Player("Seek", {qlonglong(60'000'000)});
    EXPECT_EQ(session.chapterIndex, 1);
    ASSERT_TRUE(WaitFor([&] { return client->Get(kPlayer, "CanSeek").toBool(); }));

    client->Player("SetPosition", {trackOf(1), qlonglong(2'500'000)});
    ASSERT_TRUE(WaitFor(
        [&] { return session.player.Mode() == StreamMode::Playing && position() >= 2500; }));
    ASSERT_TRUE(WaitFor([&] { return !client->seeks.received.empty(); }));
    EXPECT_EQ(client->seeks.received.back().arguments().at(0).toLongLong(), 2'500'000);
    EXPECT_GE(client->Get(kPlayer, "Position").toLongLong(), 2'500'000);
    client->Player("Seek", {qlonglong(-2'000'000)});
    ASSERT_TRUE(
        WaitFor([&] { return session.player.Mode() == StreamMode::Playing && position() < 2000; }));

    client->Player("Pause");
    client->Player("SetPosition", {trackOf(1), qlonglong(3'000'000)});
    client->Player("SetPosition", {trackOf(0), qlonglong(0)});
    client->Player("SetPosition", {trackOf(1), qlonglong(60'000'000)});
    EXPECT_EQ(client->Get(kPlayer, "Position").toLongLong(), 3'000'000);
    EXPECT_TRUE(session.timeText.starts_with("00:03 / ")) << session.timeText;
    EXPECT_EQ(ReadSetting("position"), "3000");
    EXPECT_EQ(Status(), "Paused");
    client->Player("Play");
    // Heard from there at once (the chapter then ends within a second and moves on).
    ASSERT_TRUE(
        WaitFor([&] { return session.player.Mode() == StreamMode::Playing && position() > 0; }));
    EXPECT_EQ(session.chapterIndex, 1);
    EXPECT_GE(position(), 3000);
}

// The player's own buttons reach the desktop too, within the service's watch.
TEST_F(PlayerRemoteTest, TheSkinsButtonsAreAnnounced) {
    OnElementReleased(session, session.playButton, session.playButton);
    EXPECT_EQ(client->WaitForChange("PlaybackStatus").toString(), "Playing");
    client->changes.received.clear();
    OnElementReleased(session, session.pauseButton, session.pauseButton);
    EXPECT_EQ(client->WaitForChange("PlaybackStatus").toString(), "Paused");
}

TEST_F(PlayerRemoteTest, VolumeIsTheKnobsVoice) {
    EXPECT_EQ(client->Set("Volume", 0.5).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(ReadSetting("voice"), "500");
    EXPECT_EQ(session.volumeLevel, 500);
    EXPECT_EQ(session.skin.GetElementX(session.volumeKnob), VolumeKnobX(500));
    EXPECT_EQ(client->WaitForChange("Volume").toDouble(), 0.5);
    EXPECT_EQ(client->Get(kPlayer, "Volume").toDouble(), 0.5);

    // Out of range is clamped; what is not a finite number is refused and changes nothing.
    const struct {
        QVariant value;
        const char* voice;
        bool refused;
    } cases[] = {
        {0.25, "250", false},
        {1.7, "1000", false},
        {-0.2, "0", false},
        {std::numeric_limits<double>::quiet_NaN(), "0", true},
        {std::numeric_limits<double>::infinity(), "0", true},
        {QString("loud"), "0", true},
        {1, "0", true},
    };
    for (const auto& c : cases) {
        const QDBusMessage answer = client->Set("Volume", c.value);
        EXPECT_EQ(answer.type() == QDBusMessage::ErrorMessage, c.refused)
            << c.value.toString().toStdString();
        if (c.refused) {
            EXPECT_EQ(answer.errorName(), QDBusError::errorString(QDBusError::InvalidArgs));
        }
        EXPECT_EQ(ReadSetting("voice"), c.voice) << c.value.toString().toStdString();
    }
}

// Not playing and not touched, the remote sets no timer, so the idle player sleeps;
// changes made on the player itself are still announced, and playing is watched.
TEST_F(PlayerRemoteTest, SleepsWhileIdleAndStillAnnouncesThePlayersChanges) {
    ASSERT_TRUE(WaitFor([&] { return !PlayerRemoteWatching(); }));
    DoPlayerAction(session, PlayerAction::VolumeUp);
    EXPECT_EQ(client->WaitForChange("Volume").toDouble(), session.volumeLevel / 1000.0);
    ASSERT_TRUE(WaitFor([&] { return !PlayerRemoteWatching(); }));
    DoPlayerAction(session, PlayerAction::SpeedDown);
    EXPECT_EQ(client->WaitForChange("Rate").toDouble(), CurrentSpeed(session) / 10.0);
    ASSERT_TRUE(WaitFor([&] { return !PlayerRemoteWatching(); }));

    OnElementReleased(session, session.playButton, session.playButton);
    EXPECT_EQ(client->WaitForChange("PlaybackStatus").toString(), "Playing");
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
    EXPECT_TRUE(PlayerRemoteWatching());
    OnElementReleased(session, session.pauseButton, session.pauseButton);
    ASSERT_TRUE(WaitFor([&] { return !PlayerRemoteWatching(); }));
    EXPECT_EQ(Status(), "Paused");
}

// Rate is the listening speed: a desktop's rate becomes the menu's nearest step, kept
// for the book as a choice in the menu is, and a step taken on the player is announced.
TEST_F(PlayerRemoteTest, RateIsTheListeningSpeed) {
    const struct {
        double asked;
        std::int32_t tenths;
    } cases[] = {{1.5, 15}, {1.26, 13}, {8.0, 30}, {0.0, 30}, {0.2, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(client->Set("Rate", c.asked).type(), QDBusMessage::ReplyMessage) << c.asked;
        EXPECT_EQ(CurrentSpeed(session), c.tenths) << c.asked;
        EXPECT_EQ(client->Get(kPlayer, "Rate").toDouble(), c.tenths / 10.0) << c.asked;
    }
    client->Set("Rate", 1.5);
    EXPECT_EQ(session.skin.GetElementText(session.timeElement), "1.5x");
    EXPECT_EQ(ReadSetting("speed"), "150");
    EXPECT_EQ(ReadBookPlace("book-7")->speedPercent, 150);

    client->changes.received.clear();
    DoPlayerAction(session, PlayerAction::SpeedUp);
    // The announcement of the 1.5 set above may arrive after the clear.
    EXPECT_EQ(client->WaitForChange("Rate", [](const QVariant& rate) { return rate.toDouble() != 1.5; })
                  .toDouble(),
              1.6);
}

// What the player cannot do is refused with the protocol's errors, and it plays on.
TEST_F(PlayerRemoteTest, WhatItCannotDoIsRefused) {
    const struct {
        QString interface;
        QString member;
        QVariantList arguments;
        QDBusError::ErrorType error;
    } calls[] = {
        {kPlayer, "OpenUri", {QString("http://example.org/a.mp3")}, QDBusError::NotSupported},
        {kPlayer, "Seek", {QString("10")}, QDBusError::InvalidArgs},
        {kPlayer, "Next", {1}, QDBusError::InvalidArgs},
        {kPlayer, "Shuffle", {}, QDBusError::UnknownMethod},
        {kProperties, "Get", {kPlayer, QString("Nonsense")}, QDBusError::UnknownProperty},
        {kProperties,
         "Get",
         {QString("org.example.None"), QString("Volume")},
         QDBusError::UnknownInterface},
        {kProperties,
         "Set",
         {kPlayer, QString("PlaybackStatus"),
          QVariant::fromValue(QDBusVariant(QString("Playing")))},
         QDBusError::PropertyReadOnly},
        {kProperties,
         "Set",
         {kRoot, QString("Identity"), QVariant::fromValue(QDBusVariant(QString("x")))},
         QDBusError::PropertyReadOnly},
    };
    for (const auto& c : calls) {
        const QDBusMessage answer = client->Call(c.interface, c.member, c.arguments);
        EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage) << c.member.toStdString();
        EXPECT_EQ(answer.errorName().toStdString(), QDBusError::errorString(c.error).toStdString())
            << c.member.toStdString();
    }
    EXPECT_EQ(Status(), "Stopped");
    client->Player("Play");
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
}

// With no session bus the player publishes nothing, says nothing and works as before.
// The bus is chosen at its first use in a process: CTest runs each test in its own.
class NoSessionBusTest : public PlayerWindowTest {
  protected:
    static void SetUpTestSuite() {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmorandis-test-bus", 1);
        PlayerWindowTest::SetUpTestSuite();
    }
    // Outlives the stream, which the fixture stops.
    ChapterServer server;
};

TEST_F(NoSessionBusTest, ThePlayerWorksAsBefore) {
    if (QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "a bus was joined earlier";
    Setting("url", server.Url("/1.mp3"));
    Open();
    EXPECT_FALSE(PublishPlayerRemote(session));
    EXPECT_EQ(PlayerRemoteBusName(), "");
    OnElementReleased(session, session.playButton, session.playButton);
    ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
    WithdrawPlayerRemote();
}

// The program publishes itself at start, and a desktop's Quit ends it, even during the
// opening transition, with the name given up. It ends the program: CTest runs it in a
// process of its own.
TEST(RemoteQuit, EndsTheProgramAndGivesUpTheName) {
    support::EnsureUserInterface();
    TempDir dir;
    fs::OverrideRunDirectory(dir.path);
    std::unique_ptr<RemoteClient> client;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (client || PlayerRemoteBusName().empty()) return;
        client = std::make_unique<RemoteClient>(QString::fromStdString(PlayerRemoteBusName()));
        client->Send(kRoot, "Quit");
    });
    driver.start(10);
    PlayerSession session;
    EXPECT_EQ(RunProgram(session), 0);
    driver.stop();
    ASSERT_TRUE(client);
    EXPECT_EQ(ExitRoutineRunCount(), 1);
    EXPECT_EQ(PlayerRemoteBusName(), "");
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString(kRemoteName).prepend("org.mpris.MediaPlayer2.")));
}

}  // namespace
