// Loading a book's chapter list from the site's paged playlist, and caching it.

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <ctime>
#include <regex>

#include "catalogue_fixture.h"
#include "platform/text/ansi_text.h"
#include "raw_server.h"
#include "state/program_exit.h"
#include "state/stored_text.h"

namespace {

class ChapterPagesTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        LoadSearchWindow(client, nullptr);
    }
    void AddChapters(int count) {
        for (int n = 1; n <= count; ++n)
            client.searchWindow->AddChapter(
                {"第" + std::to_string(n) + "集", "http://a/" + std::to_string(n)});
    }
    std::vector<std::string> PlaylistTargets() {
        std::vector<std::string> targets;
        for (const auto& request : RequestsTo("/ajax/playlist/")) targets.push_back(request.target);
        return targets;
    }
};

TEST(PlaylistTimestamp, ThirteenDigitsFromLocalEightOClock) {
    const std::string stamp = PlaylistTimestamp();
    ASSERT_TRUE(std::regex_match(stamp, std::regex("[0-9]{13}"))) << stamp;
    EXPECT_EQ(PlaylistTimestamp(true).size(), 10u);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long long expected = static_cast<long long>(timegm(&local)) - 8 * 3600;
    EXPECT_NEAR(std::stoll(stamp.substr(0, 10)), expected, 5);
}

// From no chapters: the first address has no position; pages follow until a short
// one, names decoded, and the whole list is cached and becomes chapterList.
TEST_F(ChapterPagesTest, WholeListFromTheSite) {
    LoadChapterPages(client, "10001");
    const std::vector<std::string> targets = PlaylistTargets();
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_TRUE(std::regex_match(targets[0], std::regex(R"(/ajax/playlist/2/10001\?_=[0-9]{13})")))
        << targets[0];
    EXPECT_TRUE(targets[1].starts_with("/ajax/playlist/2/10001/51/next?_=")) << targets[1];
    EXPECT_TRUE(targets[3].starts_with("/ajax/playlist/2/10001/121/next?_=")) << targets[3];
    EXPECT_EQ(RequestsTo("/ajax/playlist/")[0].Header("Referer"), client.siteBase + "/book/10001");
    EXPECT_FALSE(client.chapterListLoading);

    ASSERT_EQ(RowCount(client.searchWindow->chapterListView), 120);
    const std::string audio = client.siteBase + "/audio/10001/";
    EXPECT_EQ(CellText(client.searchWindow->chapterListView, 2, kStreamColumn), audio + "3.mp3");
    const std::vector<std::string> names = {
        "第1集 “科学边界”", "第2集 射手和农场主(上)", "第3集 红岸基地-上-下", "第4集 叶文洁's 选择",
        "第5集 三体游戏",   "第6集 宇宙闪烁 ",        "第7集  古筝行动"};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(CellText(client.searchWindow->chapterListView, row, kChapterTitleColumn),
                  names[row])
            << row;

    const std::string cache = ReadCache(ChapterListCache("10001"));
    EXPECT_TRUE(
        cache.starts_with(names[0] + "|" + audio + "1.mp3*" + names[1] + "|" + audio + "2.mp3*"));
    EXPECT_TRUE(cache.ends_with("*第120集|" + audio + "120.mp3"));
    ASSERT_EQ(session.chapterList.Count(), 120);
    EXPECT_EQ(*session.chapterList.At(2), (ChapterEntry{names[2], audio + "3.mp3"}));
    EXPECT_EQ(client.searchWindow->StatusText(), "已载入 120 集");
}

// A playlist page that does not come is no end of the list: the chapters listed so far
// play, nothing is cached as if complete, and the status line says why.
TEST_F(ChapterPagesTest, AFailedPageIsNoEndOfTheList) {
    AddChapters(45);
    client.siteBase = "http://127.0.0.1:1";
    LoadChapterPages(client, "10001", 120);
    EXPECT_FALSE(client.chapterListLoading);
    EXPECT_EQ(client.searchWindow->StatusText(), "无法连接 127.0.0.1:1: 连接被拒绝");
    EXPECT_FALSE(fs::FileExists(CachePath(ChapterListCache("10001"))));
    EXPECT_EQ(session.chapterList.Count(), 45);
    EXPECT_EQ(RowCount(client.searchWindow->chapterListView), 45);
}

// A 503 sent with some 6 KB of headers (thirty cookies and a Retry-After) and a short
// body is a failed page as a plain 503 is: never the end of the list.
TEST_F(ChapterPagesTest, A503WithManyHeadersIsNoEndOfTheList) {
    support::RawServer busy([](const std::string&) {
        std::string answer = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 120\r\n";
        for (int n = 0; n < 30; ++n)
            answer += "Set-Cookie: session" + std::to_string(n) + "=" + std::string(160, 'c') +
                      "; Path=/; HttpOnly\r\n";
        answer += "Content-Type: text/html\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbusy";
        return support::RawServer::Answer{answer};
    });
    AddChapters(45);
    client.siteBase = busy.Url("");
    LoadChapterPages(client, "10001", 120);
    ASSERT_EQ(busy.Heads().size(), 1u);
    EXPECT_TRUE(busy.Heads()[0].starts_with("GET /ajax/playlist/2/10001/46/next?_="))
        << busy.Heads()[0];
    EXPECT_FALSE(client.chapterListLoading);
    EXPECT_EQ(client.searchWindow->StatusText(), "无法连接 " + busy.Host() + ": HTTP 503");
    EXPECT_FALSE(fs::FileExists(CachePath(ChapterListCache("10001"))));
    EXPECT_EQ(session.chapterList.Count(), 45);
}

// A hundred chapters named 100 KB each: the names are cut where they are taken, so the
// list cached is read back at the next start, all of it.
TEST_F(ChapterPagesTest, HugeNamesStillReadBackAfterARestart) {
    std::string page;
    for (int n = 1; n <= 100; ++n)
        page += "<input type=\"hidden\" value=\"http://h/" + std::to_string(n) +
                ".mp3\" name=\"source\" />\n<input type=\"hidden\" value=\"" + std::to_string(n) +
                std::string(100 * 1024, 'x') + "\" name=\"player-r-name\"/>\n";
    site->ServePage("/ajax/playlist/2/90010", page);
    site->ServePage("/ajax/playlist/2/90010/101/next", "");
    LoadChapterPages(client, "90010");
    ASSERT_EQ(client.searchWindow->Chapters().Count(), 100);
    EXPECT_EQ(client.searchWindow->Chapters().At(0)->name.size(), kMaxStoredTextBytes);
    // The next start.
    session.chapterList.Clear();
    WriteSetting("albumid", "90010");
    ReadChapterListCache(session.chapterList);
    ASSERT_EQ(session.chapterList.Count(), 100);
    EXPECT_EQ(*session.chapterList.At(99), *client.searchWindow->Chapters().At(99));
    EXPECT_TRUE(session.chapterList.At(99)->name.starts_with("100xxx"));
}

// With chapters already listed, the first address asks from the next position.
TEST_F(ChapterPagesTest, OnlyMissingChaptersAreFetched) {
    AddChapters(45);
    LoadChapterPages(client, "10001");
    const std::vector<std::string> targets = PlaylistTargets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_TRUE(
        std::regex_match(targets[0], std::regex(R"(/ajax/playlist/2/10001/46/next\?_=[0-9]{13})")))
        << targets[0];
    EXPECT_TRUE(targets[1].starts_with("/ajax/playlist/2/10001/96/next?_="));
    EXPECT_EQ(RowCount(client.searchWindow->chapterListView), 120);
    EXPECT_EQ(CellText(client.searchWindow->chapterListView, 45, kChapterTitleColumn), "第46集");
    EXPECT_EQ(session.chapterList.Count(), 120);
}

// A page longer than 100 bytes without usable chapters ends the list as a short page does.
TEST_F(ChapterPagesTest, PagesWithoutUsableChaptersEndTheList) {
    const std::string source =
        "<input type=\"hidden\" value=\"http://h/1.mp3\" name=\"source\" />\n";
    const std::string name = "<input type=\"hidden\" value=\"n\" name=\"player-r-name\"/>\n";
    const std::string padding(120, ' ');
    struct Case {
        const char* id;
        std::string page;
    } cases[] = {
        {"90001", "<ul>" + padding + "</ul>"},
        {"90002", source + source + name + padding},
    };
    for (const Case& c : cases) {
        site->ServePage(std::string("/ajax/playlist/2/") + c.id, c.page);
        site->ClearRequests();
        client.searchWindow->ClearChapters();
        LoadChapterPages(client, c.id);
        EXPECT_EQ(PlaylistTargets().size(), 1u) << c.id;
        EXPECT_EQ(RowCount(client.searchWindow->chapterListView), 0) << c.id;
        EXPECT_EQ(ReadCache(ChapterListCache(c.id)), "") << c.id;
        EXPECT_TRUE(session.chapterList.Empty()) << c.id;
        EXPECT_FALSE(client.chapterListLoading);
    }
}

// Hostile stream addresses: separators and control characters are encoded, so the
// cache reads back as the same chapters; an address with nothing after the scheme is
// dropped with its name.
TEST_F(ChapterPagesTest, HostileAddressesCannotSplitTheList) {
    const auto chapter = [](const std::string& source, const std::string& name) {
        return "<input type=\"hidden\" value=\"http://" + source +
               "\" name=\"source\" />\n<input type=\"hidden\" value=\"" + name +
               "\" name=\"player-r-name\"/>\n";
    };
    site->ServePage("/ajax/playlist/2/90003",
                    chapter("h/1.mp3|/home/user/local.mp3", "a") + chapter("h/2*3|x|y.mp3", "b") +
                        chapter("", "dropped") + chapter("h/3\t\x01.mp3", "c"));
    site->ServePage("/ajax/playlist/2/90003/4/next", "");
    LoadChapterPages(client, "90003");
    const ChapterList expected{{"a", "http://h/1.mp3%7C/home/user/local.mp3"},
                               {"b", "http://h/2%2A3%7Cx%7Cy.mp3"},
                               {"c", "http://h/3%09%01.mp3"}};
    EXPECT_EQ(client.searchWindow->Chapters(), expected);
    EXPECT_EQ(session.chapterList, expected);
    EXPECT_EQ(ChapterList::FromCacheText(ReadCache(ChapterListCache("90003"))), expected);
}

// A playlist page of chapters `first` and `first` + 1.
std::string PlaylistPage(int first) {
    std::string body;
    for (int n = first; n <= first + 1; ++n)
        body += "<input type=\"hidden\" value=\"http://h/" + std::to_string(n) +
                ".mp3\" name=\"source\" />\n<input type=\"hidden\" value=\"" + std::to_string(n) +
                "\" name=\"player-r-name\"/>\n";
    return body;
}

// A playlist that never ends: every page brings two fresh chapters, at the address
// each position asks for (`pages` pages are served).
void ServeEndlessPlaylist(demo_site::DemoSite& site, const std::string& id, int pages) {
    for (int page = 0; page < pages; ++page)
        site.ServePage("/ajax/playlist/2/" + id +
                           (page == 0 ? "" : "/" + std::to_string(2 * page + 1) + "/next"),
                       PlaylistPage(2 * page + 1));
}

// The stated count, the hard limits and a repeated page each end a playlist that
// would go on; only a list the stated count completes is cached, the others still
// become chapterList.
TEST_F(ChapterPagesTest, EndlessPlaylistStops) {
    ServeEndlessPlaylist(*site, "90004", 40);
    // The same page at every position.
    site->ServePage("/ajax/playlist/2/90005", PlaylistPage(1));
    site->ServePage("/ajax/playlist/2/90005/3/next", PlaylistPage(1));
    const struct {
        const char* id;
        int stated;
        ChapterLoadLimits limits;
        std::size_t requests;
        int rows;
        bool cached;
    } cases[] = {
        {"90004", 5, {}, 3, 6, true},           // the page past the stated count is the last
        {"90004", 4, {}, 3, 6, true},           // one more page asked, as for an honest site
        {"90004", 0, {1000, 6}, 6, 12, false},  // page limit
        {"90004", 0, {7, 500}, 4, 7, false},    // chapter limit, inside a page
        {"90005", 0, {}, 2, 2, false},          // the repeated page adds nothing
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.id) + " stated " + std::to_string(c.stated);
        site->ClearRequests();
        client.searchWindow->ClearChapters();
        std::filesystem::remove(CachePath(ChapterListCache(c.id)));
        session.chapterList.Clear();
        LoadChapterPages(client, c.id, c.stated, c.limits);
        EXPECT_EQ(PlaylistTargets().size(), c.requests) << label;
        EXPECT_EQ(RowCount(client.searchWindow->chapterListView), c.rows) << label;
        EXPECT_EQ(session.chapterList.Count(), c.rows) << label;
        EXPECT_EQ(ReadCache(ChapterListCache(c.id)) != "<missing>", c.cached) << label;
        EXPECT_FALSE(client.chapterListLoading);
    }
}

// A second press on "关闭" (or Escape) while a playlist that never ends loads stops the
// loading at once and closes the window: the chapters listed so far become the playback
// sequence, nothing is cached, and no further page is asked. The first press's status
// says so.
TEST_F(ChapterPagesTest, ASecondCloseStopsTheLoadingAtOnce) {
    ServeEndlessPlaylist(*site, "90007", 300);
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "关闭");
        site->ClearRequests();
        if (!client.searchWindow) LoadSearchWindow(client, nullptr);
        const SearchWindowRef window(client);
        std::string statusAfterFirst;
        std::size_t pagesAtSecond = 0;
        ChapterList listedAtSecond;
        int presses = 0;
        QTimer presser;
        QObject::connect(&presser, &QTimer::timeout, [&] {
            if (!window) return;
            const int rows = RowCount(window->chapterListView);
            if (presses == 0 && rows >= 4) {
                ++presses;
                Button(window->closeButton)->click();
                statusAfterFirst = window->StatusText();
            } else if (presses == 1 && rows >= 10) {
                ++presses;
                pagesAtSecond = PlaylistTargets().size();
                listedAtSecond = window->Chapters();
                if (escape)
                    QTest::keyClick(WidgetOf(*window), Qt::Key_Escape);
                else
                    Button(window->closeButton)->click();
            }
        });
        presser.start(1);
        LoadChapterPages(client, "90007");
        presser.stop();
        ASSERT_EQ(presses, 2);
        EXPECT_TRUE(statusAfterFirst.find("载入完成后关闭窗口；再按一次即停止") !=
                    std::string::npos)
            << statusAfterFirst;
        EXPECT_TRUE(!client.searchWindow);
        EXPECT_FALSE(client.chapterListLoading);
        // The page under way when the press came may still reach the server.
        EXPECT_LE(PlaylistTargets().size(), pagesAtSecond + 1);
        EXPECT_EQ(session.chapterList, listedAtSecond);
        EXPECT_FALSE(fs::FileExists(CachePath(ChapterListCache("90007"))));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A quit from a handler run inside the loading's waits ends the loading at once and
// with it the program's loop: no further page is asked and nothing is cached.
TEST_F(ChapterPagesTest, QuitDuringTheLoadingStopsIt) {
    ServeEndlessPlaylist(*site, "90006", 40);
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        if (RowCount(client.searchWindow->chapterListView) > 0 && !ProgramEnding()) EndProgram();
    });
    quit.start(1);
    bool loaded = false;
    QTimer::singleShot(0, [&] {
        LoadChapterPages(client, "90006");
        loaded = true;
    });
    EXPECT_EQ(win::RunMessageLoop(), 0);
    quit.stop();
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(ProgramEnding());
    ResetExitRoutineForTesting();
    EXPECT_LE(PlaylistTargets().size(), 2u);
    EXPECT_LE(RowCount(client.searchWindow->chapterListView), 4);
    EXPECT_EQ(ReadCache(ChapterListCache("90006")), "<missing>");
    EXPECT_FALSE(client.chapterListLoading);
}

// A book id that could leave caches/lists is never a file name; the list still
// becomes chapterList.
TEST_F(ChapterPagesTest, UnsafeBookIdIsNotCached) {
    AddChapters(2);
    for (const char* id : {"../../x", "", "a/b"}) {
        WriteChapterListCache(client, id);
        EXPECT_EQ(session.chapterList,
                  (ChapterList{{"第1集", "http://a/1"}, {"第2集", "http://a/2"}}))
            << id;
    }
    EXPECT_FALSE(fs::FileExists(dir.path + "/x.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path + "/caches/lists"));
}

// Another book opened while a list loads (its handler runs inside the loading's
// waits) takes the list over: the earlier loading neither adds its chapters to the new
// list nor caches the mixture.
TEST_F(ChapterPagesTest, ANewerListSupersedesTheOneLoading) {
    bool opened = false;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] {
        if (opened || RowCount(client.searchWindow->chapterListView) == 0) return;
        opened = true;
        client.searchWindow->ClearChapters();
        LoadChapterPages(client, "10003");
    });
    other.start(5);
    LoadChapterPages(client, "10001");
    other.stop();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(client.chapterListLoading);
    ASSERT_EQ(RowCount(client.searchWindow->chapterListView), 12);
    EXPECT_EQ(CellText(client.searchWindow->chapterListView, 11, kChapterTitleColumn), "第12章");
    EXPECT_EQ(session.chapterList.Count(), 12);
    EXPECT_EQ(text::SplitAnsi(ReadCache(ChapterListCache("10003")), "*").size(), 12u);
    EXPECT_EQ(ReadCache(ChapterListCache("10001")), "<missing>");
}

}  // namespace
