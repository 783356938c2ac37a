// Opening a book from the search window while another one plays: the messages
// dispatched during the opening must not move the sequence on the list being replaced,
// and nothing of the old book plays on under the new one.

#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <thread>

#include "catalogue/book_page.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/search_window_handlers.h"
#include "catalogue/site_search.h"
#include "chapter_server.h"
#include "loopback_server.h"
#include "platform/fs/files.h"
#include "platform/mci/mci.h"
#include "player/player_input.h"
#include "player_fixture.h"
#include "search_window_widgets.h"
#include "state/book_places.h"

namespace {

class BookOpeningTest : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        MakeCaches();
        // The cover answers slowly: the opening dispatches messages while it waits.
        site.http.Get("/cover.jpg", [&](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            response.set_content("", "image/jpeg");
        });
        // So does the book page, while the old book still plays.
        site.http.Get("/book/77", [this](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            response.set_content("<div class=\"d-cover d-book-cover\"><img src=\"" +
                                     site.Url("/cover.jpg") + "\" alt=\"\"></div>",
                                 "text/html");
        });
        ASSERT_TRUE(site.Start());
        Setting("site", "127.0.0.1:" + std::to_string(site.Port()));
    }
    void TearDown() override {
        DestroySearchWindow(client);
        PlayerWindowTest::TearDown();
    }
    void SessionMade() override { client.session = &session; }

    support::LoopbackServer site;
    CatalogueClient client;
    // What the player was told, kept for the fixture's own stop at the end.
    std::vector<std::string> commands;
    int ticks = 0;
};

// The old book's stream would end once the opening has named the new book, and the
// status timer ticks while the book page comes. Without a hold a tick would start the
// old book's next chapter once the settings already name the new book; the opening
// closes the old stream and stops the timer before it names the new book.
TEST_F(BookOpeningTest, TheSequenceStandsStillWhileTheListIsReplaced) {
    ASSERT_TRUE(fs::WriteWholeFile(CachePath(ChapterListCache("77")),
                                   "新一|http://new/1.mp3*新二|http://new/2.mp3"));
    Open();
    session.chapterList = {
        {"旧一", "http://old/1.mp3"}, {"旧二", "http://old/2.mp3"}, {"旧三", "http://old/3.mp3"}};
    session.chapterIndex = 0;
    session.player = MciPlayer([this](const std::string& command, char* reply, unsigned size) {
        commands.push_back(command);
        if (command.starts_with("status MM position")) ++ticks;
        // The old book's stream ends once the settings name the new book.
        const bool ended = ReadSetting("albumid") == "77";
        const std::string answer =
            command == "status MM mode" ? (ended ? "stopped" : "playing") : "";
        if (reply && size > answer.size()) std::snprintf(reply, size, "%s", answer.c_str());
        return 0;
    });
    session.player.SetDeviceType("mp3");
    SetStatusTimer(session, 5);

    LoadSearchWindow(client, Handle());
    ASSERT_TRUE(client.searchWindow);
    client.searchWindow->AddBook({"77", "新书", "作者", "播音"});
    List(client.searchWindow->bookList)
        ->setCurrentItem(List(client.searchWindow->bookList)->topLevelItem(0));
    OpenSelectedBook(client);
    const int ticksDuringTheOpening = ticks;
    SetStatusTimer(session, 0);

    // The timer did tick while the opening waited, and no tick moved on.
    EXPECT_GT(ticksDuringTheOpening, 0);
    for (const std::string& command : commands)
        EXPECT_EQ(command.find("http://old/"), std::string::npos) << command;
    EXPECT_EQ(session.chapterList.Count(), 2);
    EXPECT_EQ(session.chapterIndex, 0);
    EXPECT_EQ(session.streamUrl, "http://new/1.mp3");
    EXPECT_EQ(ReadSetting("url"), "http://new/1.mp3");
    EXPECT_EQ(ReadSetting("episode"), "新一");
    EXPECT_FALSE(PlaybackSequenceHeld(session));
    // Afterwards the sequence moves on the new list.
    NextChapter(session);
    EXPECT_EQ(session.chapterIndex, 1);
    EXPECT_EQ(ReadSetting("url"), "http://new/2.mp3");
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// Book A plays (or is paused) when book B is opened from the search window: A's stream
// closes with its place kept, B's remembered chapter (or its first) waits at its place
// with the play button showing, the next play asks for B's stream there, and when that
// chapter ends B's next one follows. Real streams on loopback, heard by the fake sink.
class AnotherBookTest : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        mci::SetAudioOutput(mci::AudioOutput::Fake);
        MakeCaches();
        const std::string host = "127.0.0.1:" + std::to_string(audio.Port());
        // B's page states two chapters (three when its list is cached); its playlist
        // has two.
        for (const char* count : {"2", "3"}) {
            site.ServePage(std::string("/book/B") + count,
                           // The site's pages are UTF-8.
                           std::string(reinterpret_cast<const char*>(
                               u8"<ul><li><span class=\"weaken\">章节：</span>")) +
                               count + "</li><li></ul>");
        }
        std::string playlist;
        for (int n = 1; n <= 2; ++n)
            playlist += "<input type=\"hidden\" value=\"http://" + host + "/b" + std::to_string(n) +
                        ".mp3\" name=\"source\" />\n<input type=\"hidden\" value=\"B" +
                        std::to_string(n) + "\" name=\"player-r-name\"/>\n";
        site.ServePage("/ajax/playlist/2/B2", playlist);
        site.ServePage("/ajax/playlist/2/B2/3/next", "");
        ASSERT_TRUE(site.Start());
    }
    void TearDown() override {
        DestroySearchWindow(client);
        PlayerWindowTest::TearDown();
    }
    void SessionMade() override { client.session = &session; }

    // Book A open at its first chapter, a paced 16 s stream.
    void OpenBookA() {
        Setting("site", "127.0.0.1:" + std::to_string(site.Port()));
        Setting("albumid", "A");
        Setting("album", "书A");
        Setting("url", audio.Url("/long11.mp3"));
        Setting("episodeid", "0");
        session.chapterList = {{"A1", audio.Url("/long11.mp3")}, {"A2", audio.Url("/long12.mp3")}};
        Open();
    }
    // Opens book `id` from the search window's book list.
    void OpenFromSearchWindow(const std::string& id) {
        if (!client.searchWindow) LoadSearchWindow(client, Handle());
        ASSERT_TRUE(client.searchWindow);
        client.searchWindow->ClearBooks();
        client.searchWindow->AddBook({id, "书B", "作者", "播音"});
        List(client.searchWindow->bookList)
            ->setCurrentItem(List(client.searchWindow->bookList)->topLevelItem(0));
        OpenSelectedBook(client);
    }
    // The first request for `path` at or after request `from`; none: -1.
    int RequestFor(const std::string& path, std::size_t from) {
        const auto requests = audio.Requests();
        for (std::size_t i = from; i < requests.size(); ++i)
            if (requests[i].path == path) return static_cast<int>(i);
        return -1;
    }
    void Click(ElementId button) { OnElementReleased(session, button, button); }

    support::LoopbackServer site;
    ChapterServer audio;
    CatalogueClient client;
};

TEST_F(AnotherBookTest, OpeningAnotherBookClosesTheOldStreamAndPlaysTheNewOneAtItsPlace) {
    const struct {
        bool aPaused;
        bool bSaved;  // B's list cached and its place kept: chapter 2 at 12 s
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        const std::string label = std::string(c.aPaused ? "A paused" : "A playing") +
                                  (c.bSaved ? ", B saved" : ", B never opened");
        const std::string bId = c.bSaved ? "B3" : "B2";
        if (c.bSaved) {
            ASSERT_TRUE(fs::WriteWholeFile(CachePath(ChapterListCache(bId)),
                                           "B1|" + audio.Url("/whole21.mp3") + "*B2|" +
                                               audio.Url("/whole22.mp3") + "*B3|" +
                                               audio.Url("/b3.mp3")));
            WriteBookPlace(bId, {.chapterIndex = 1,
                                 .positionMs = 12000,
                                 .chapterTitle = "B2",
                                 .address = audio.Url("/whole22.mp3")});
        }
        OpenBookA();
        Click(session.playButton);
        ASSERT_TRUE(WaitFor([&] { return session.player.GetPositionMs() >= 1500; }, 30s)) << label;
        if (c.aPaused) Click(session.pauseButton);

        OpenFromSearchWindow(bId);
        const std::size_t opened = audio.Requests().size();
        // A's place is kept for A, and its stream is closed.
        const std::optional<BookPlace> a = ReadBookPlace("A");
        ASSERT_TRUE(a) << label;
        EXPECT_EQ(a->chapterIndex, 0) << label;
        EXPECT_GE(a->positionMs, 1000) << label;
        EXPECT_EQ(CurrentPlaybackState(session), PlaybackState::Stopped) << label;
        EXPECT_EQ(StatusTimerPeriod(session), 0) << label;
        // B's chapter waits at its place, with the play button, its own time and an
        // empty progress line, the book title from its home place.
        EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 1) << label;
        EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 0) << label;
        EXPECT_EQ(session.skin.GetElementVisible(session.progressFill), 0) << label;
        EXPECT_EQ(session.skin.GetElementX(session.albumTitleElement), 157) << label;
        const int bIndex = c.bSaved ? 1 : 0;
        const std::string bPath = c.bSaved ? "/whole22.mp3" : "/b1.mp3";
        const std::string nextPath = c.bSaved ? "/b3.mp3" : "/b2.mp3";
        EXPECT_EQ(session.chapterIndex, bIndex) << label;
        EXPECT_EQ(session.streamUrl, audio.Url(bPath)) << label;
        EXPECT_EQ(ReadSetting("url"), audio.Url(bPath)) << label;
        EXPECT_EQ(session.timeText, c.bSaved ? "00:12 / 00:00" : "00:00 / 00:00") << label;
        // Nothing of A was written over B's place.
        if (c.bSaved) EXPECT_EQ(ReadBookPlace(bId)->positionMs, 12000) << label;

        // Play asks for B's stream: at the saved place (a little before it), or from
        // its start; never A's again.
        Click(session.playButton);
        ASSERT_TRUE(WaitFor(
            [&] {
                return session.player.Mode() == StreamMode::Playing &&
                       session.player.GetPositionMs() > 0;
            },
            30s))
            << label;
        ASSERT_GE(RequestFor(bPath, opened), 0) << label;
        if (c.bSaved) {
            // Heard from a few seconds before 12 s.
            EXPECT_GE(session.player.GetPositionMs(), 8000) << label;
            EXPECT_LE(session.player.GetPositionMs(), 12000) << label;
        } else {
            EXPECT_LT(session.player.GetPositionMs(), 2000) << label;
        }
        // B's chapter ends: B's next one follows.
        ASSERT_TRUE(WaitFor([&] { return session.chapterIndex == bIndex + 1; }, 60s)) << label;
        EXPECT_TRUE(WaitFor([&] { return RequestFor(nextPath, opened) >= 0; }, 30s)) << label;
        EXPECT_EQ(RequestFor("/long11.mp3", opened), -1) << label;
        EXPECT_EQ(RequestFor("/long12.mp3", opened), -1) << label;

        NextCase();
        RemoveSettings();
        std::filesystem::remove(CachePath(kBookPlacesFile));
        std::filesystem::remove_all(dir.path + "/caches/lists");
        std::filesystem::create_directories(dir.path + "/caches/lists");
    }
}

}  // namespace
