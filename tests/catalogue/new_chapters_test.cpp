// 追更 against a loopback site whose book grows, each test on a private session bus
// (dbus-run-session) where a stand-in notification server records what it is sent.

#include "catalogue/new_chapters.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "catalogue/chapter_pages.h"
#include "catalogue/shelf_view.h"
#include "catalogue/site_search.h"
#include "loopback_server.h"
#include "platform/fs/files.h"
#include "platform/net/internet.h"
#include "player/chapter_news.h"
#include "player/player_session.h"
#include "player/shelf_keeping.h"
#include "state/settings.h"
#include "state/shelf.h"
#include "temp_dir.h"
#include "user_interface_test.h"
#include "wait.h"

namespace {

using support::WaitFor;

std::string Utf8(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

constexpr const char* kBookId = "501";

// A serialised book: its page states `stated` chapters (and "完结" once `finished`),
// its playlist pages give 50 chapters from the position asked. `failure` answers the
// book page with a 503, or not at all within the test's time-out.
struct GrowingSite {
    enum class Failure { None, Status503, Silence };

    GrowingSite() {
        server.http.Get(R"(/book/(\w+))", [this](const httplib::Request&, httplib::Response& r) {
            if (failure == Failure::Status503) {
                r.status = 503;
                r.set_content("busy", "text/html");
                return;
            }
            if (failure == Failure::Silence) {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                return;
            }
            r.set_content(Utf8(u8"<ul><li><span class=\"weaken\">章节：</span>") +
                              std::to_string(stated.load()) + "</li><li>" +
                              Utf8(finished ? u8"完结" : u8"连载中") + "</li></ul>",
                          "text/html; charset=utf-8");
        });
        server.http.Get(R"(/ajax/playlist/2/(\w+)/(\d+)/next)",
                        [this](const httplib::Request& request, httplib::Response& r) {
                            const int first = std::stoi(request.matches[2]);
                            std::string html = "<ul>";
                            for (int n = first; n <= stated && n < first + 50; ++n)
                                html += "\n" + Source(n) + "\n" + Name(n) + "\n";
                            r.set_content(html + "</ul>", "text/html; charset=utf-8");
                        });
        server.Start();
    }

    std::string Address(int n) const {
        return server.Url("/audio/" + std::string(kBookId) + "/" + std::to_string(n) + ".mp3");
    }
    std::string Source(int n) const {
        return "<input type=\"hidden\" value=\"" + Address(n) + "\" name=\"source\" />";
    }
    static std::string Name(int n) {
        return "<input type=\"hidden\" value=\"ep" + std::to_string(n) +
               "\" name=\"player-r-name\"/>";
    }
    std::vector<std::string> Paths() const { return server.RequestedPaths(); }

    support::LoopbackServer server;
    std::atomic<int> stated{20};
    std::atomic<bool> finished{false};
    std::atomic<Failure> failure{Failure::None};
};

// Stands in for the desktop's notification server on the private bus: records each
// Notify call's summary and body.
class NotificationRecorder : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("Notify")) return false;
        const QList<QVariant> args = message.arguments();
        if (args.size() == 8) {
            const std::lock_guard guard(lock);
            calls.push_back({args[3].toString().toStdString(), args[4].toString().toStdString()});
        }
        connection.send(message.createReply(QVariant::fromValue(quint32(1))));
        return true;
    }
    std::vector<std::pair<std::string, std::string>> Calls() {
        const std::lock_guard guard(lock);
        return calls;
    }

  private:
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> calls;
};

class NewChaptersTest : public support::UserInterfaceTest {
  protected:
    void SetUp() override {
        fs::OverrideRunDirectory(dir.path);
        std::filesystem::create_directories(dir.path + "/caches/lists");
        WriteSetting("site", "127.0.0.1:" + std::to_string(site.server.Port()));
        client.session = &session;
        ReadSiteBase(client);
        ShelfBook book;
        book.id = kBookId;
        book.title = "连载的书";
        book.followed = true;
        book.knownChapters = 20;
        book.lastListened = 1;
        PutBookFirst(book);
        ChapterList list;
        for (int n = 1; n <= 20; ++n) list.Append({"ep" + std::to_string(n), site.Address(n)});
        fs::WriteWholeFile(*ChapterListCacheFile(kBookId), list.CacheText());
        bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notifications"));
        ASSERT_TRUE(bus->isConnected());
        ASSERT_TRUE(bus->registerVirtualObject("/org/freedesktop/Notifications", &recorder));
        ASSERT_TRUE(bus->registerService("org.freedesktop.Notifications"));
    }
    void TearDown() override {
        bus->unregisterService("org.freedesktop.Notifications");
        bus->unregisterObject("/org/freedesktop/Notifications");
        QDBusConnection::disconnectFromBus("notifications");
    }

    // A round now, and its end: `checks` more checks ended.
    void CheckRound(NewChapterWatch& watch, int checks = 1) {
        const int ended = watch.ChecksEnded();
        const int rounds = watch.RoundsBegun();
        watch.CheckAllNow();
        ASSERT_TRUE(WaitFor([&] {
            return watch.RoundsBegun() > rounds && watch.ChecksEnded() >= ended + checks &&
                   watch.Idle();
        }));
    }

    static std::vector<std::string> CachedNames() {
        std::vector<std::string> names;
        for (const ChapterEntry& chapter :
             ChapterList::FromCacheFile(*ChapterListCacheFile(kBookId)).value_or(ChapterList()))
            names.push_back(chapter.name);
        return names;
    }
    static std::vector<std::string> Names(int from, int to) {
        std::vector<std::string> names;
        for (int n = from; n <= to; ++n) names.push_back("ep" + std::to_string(n));
        return names;
    }

    TempDir dir;
    GrowingSite site;
    PlayerSession session;
    CatalogueClient client;
    NotificationRecorder recorder;
    std::unique_ptr<QDBusConnection> bus;
    static constexpr NewChapterTimings kQuick{.firstCheckDelay = std::chrono::milliseconds(0),
                                              .checkInterval = std::chrono::hours(1),
                                              .requestSpacing = std::chrono::milliseconds(0),
                                              .caughtUpInterval = std::chrono::hours(1)};
};

// The count grows from 20 to 23 between two checks: the first asks for the page only;
// the second asks for the one playlist page from chapter 21, appends the three chapters
// in order, counts them on the shelf and notifies. Once the page says "完结", the book
// is not asked for again.
TEST_F(NewChaptersTest, GrowingBookGetsItsNewChaptersOnceAndFinishedBooksAreLeftAlone) {
    NewChapterWatch watch(client, kQuick);
    CheckRound(watch);
    EXPECT_EQ(site.Paths(), std::vector<std::string>{"/book/501"});
    EXPECT_EQ(FindShelfBook(kBookId)->newChapters, 0);

    site.server.ClearRequests();
    site.stated = 23;
    CheckRound(watch);
    EXPECT_EQ(site.Paths(),
              (std::vector<std::string>{"/book/501", "/ajax/playlist/2/501/21/next"}));
    EXPECT_EQ(CachedNames(), Names(1, 23));
    const ShelfBook book = *FindShelfBook(kBookId);
    EXPECT_EQ(book.newChapters, 3);
    EXPECT_EQ(book.knownChapters, 23);
    EXPECT_EQ(ShelfTitleText(book), "+3  连载的书");
    EXPECT_EQ(ShelfTitleText(book, 2), "+3  ↓ 连载的书");
    ASSERT_TRUE(WaitFor([&] { return !recorder.Calls().empty(); }));
    EXPECT_EQ(recorder.Calls().front(),
              std::make_pair(Utf8(u8"连载的书"), Utf8(u8"新增 3 集")));

    site.server.ClearRequests();
    site.stated = 24;
    site.finished = true;
    CheckRound(watch);
    EXPECT_TRUE(FindShelfBook(kBookId)->finished);
    EXPECT_EQ(CachedNames(), Names(1, 24));
    site.server.ClearRequests();
    CheckRound(watch, 0);
    EXPECT_TRUE(site.Paths().empty());
}

// A site that answers 503 or not at all costs one request, bounded by the time-outs,
// and changes nothing.
TEST_F(NewChaptersTest, FailedBookPageCostsOneRequestAndChangesNothing) {
    const net::Limits saved = net::CurrentLimits();
    net::Limits impatient = saved;
    impatient.receiveTimeout = std::chrono::seconds(1);
    net::SetLimits(impatient);
    const std::optional<std::string> cacheBefore = fs::ReadWholeFile(*ChapterListCacheFile(kBookId));
    const ShelfBook shelfBefore = *FindShelfBook(kBookId);
    for (GrowingSite::Failure failure :
         {GrowingSite::Failure::Status503, GrowingSite::Failure::Silence}) {
        NewChapterWatch watch(client, kQuick);
        site.server.ClearRequests();
        site.stated = 23;
        site.failure = failure;
        CheckRound(watch);
        EXPECT_EQ(watch.RequestsMade(), 1);
        EXPECT_EQ(site.Paths(), std::vector<std::string>{"/book/501"});
        EXPECT_EQ(fs::ReadWholeFile(*ChapterListCacheFile(kBookId)), cacheBefore);
        EXPECT_EQ(FindShelfBook(kBookId), shelfBefore);
    }
    EXPECT_TRUE(recorder.Calls().empty());
    net::SetLimits(saved);
}

// The listener waits at the newest chapter of the open book: the book is checked on the
// caught-up interval, the new chapter is announced and becomes current, and with
// "有更新自动播放" it plays.
TEST_F(NewChaptersTest, CaughtUpListenerGetsTheNewChapter) {
    for (const bool autoPlay : {false, true}) {
        SCOPED_TRACE(autoPlay);
        SetAutoPlayNewChapters(autoPlay);
        WriteSetting("albumid", kBookId);
        WriteSetting("serialize", "1");
        session.chapterList = ChapterList::FromCacheFile(*ChapterListCacheFile(kBookId)).value();
        const int last = session.chapterList.Count() - 1;
        session.chapterIndex = last;
        session.watch.atBookEnd = true;
        site.stated = last + 2;
        NewChapterTimings caughtUp = kQuick;
        caughtUp.firstCheckDelay = std::chrono::hours(1);
        caughtUp.caughtUpInterval = std::chrono::milliseconds(20);
        NewChapterWatch watch(client, caughtUp);
        watch.Start();
        // What the player tells its listeners when a book's end is reached.
        for (const auto& listener : session.playbackListeners) listener();
        ASSERT_TRUE(WaitFor([&] { return watch.ChecksEnded() >= 1 && watch.Idle(); }));
        EXPECT_EQ(session.chapterList.Count(), last + 2);
        EXPECT_EQ(session.chapterIndex, last + 1);
        EXPECT_EQ(session.streamUrl, site.Address(last + 2));
        EXPECT_EQ(session.playRequested, autoPlay);
        if (!autoPlay) EXPECT_EQ(session.newChaptersNotice, "新增 1 集");
        session.player.Close();
    }
}

}  // namespace
