// Opening a book: what the book page's cover does to the chapter list.

#include "catalogue/book_page.h"

#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <optional>
#include <thread>

#include "catalogue/chapter_choice.h"
#include "catalogue_fixture.h"
#include "media/mci_player.h"
#include "platform/net/internet.h"
#include "player/player_session.h"
#include "raw_server.h"

namespace {

std::string Utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

using BookPageTest = CatalogueTest;

// A cover answered with a Content-Length of 4 GB, a short body and then silence: the
// cover comes beside the chapter list, never before it, so the book's chapters are
// listed, cached and play while the cover is still coming; once its transfer ends the
// cover is stored as it came.
TEST_F(BookPageTest, ACoverThatNeverEndsDoesNotHoldTheChapters) {
    // Only the cover's own deadline, and the server's going, may end its transfer while
    // the list loads on a slow machine: no idle or low-speed limit comes first.
    struct PatientLimits {
        net::Limits saved = net::CurrentLimits();
        PatientLimits() {
            net::Limits patient = saved;
            patient.receiveTimeout = patient.lowSpeedWindow = std::chrono::minutes(5);
            patient.totalDeadline = std::chrono::minutes(5);
            net::SetLimits(patient);
        }
        ~PatientLimits() { net::SetLimits(saved); }
    } limits;
    std::optional<support::RawServer> covers;
    covers.emplace([](const std::string&) {
        return support::RawServer::Answer{
            .bytes =
                "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: "
                "4294967296\r\n\r\n\xFF\xD8\xFF\xE0short",
            .hold = true};
    });
    site->ServePage("/book/90020",
                    Utf8(u8"<div class=\"d-cover d-book-cover\"><img src=\"") +
                        covers->Url("/cover/90020.jpg") +
                        Utf8(u8"\" alt=\"书\"></div>\n<li><span class=\"weaken\">章节：</span>3"
                             u8"</li><li>\n"));
    std::string playlist;
    for (int n = 1; n <= 3; ++n)
        playlist += "<input type=\"hidden\" value=\"http://h/" + std::to_string(n) +
                    ".mp3\" name=\"source\" />\n<input type=\"hidden\" value=\"c" +
                    std::to_string(n) + "\" name=\"player-r-name\"/>\n";
    site->ServePage("/ajax/playlist/2/90020", playlist);
    site->ServePage("/ajax/playlist/2/90020/4/next", "");
    fs::WriteWholeFile(CachePath(kSearchCache), "90020|书|作者|播音");
    fs::WriteWholeFile(CachePath(kCoverCache), "another book's cover");
    // A player that only answers, so choosing a chapter plays nothing.
    session.player = MciPlayer([](const std::string&, char*, unsigned) { return 0; });
    LoadSearchWindow(client, nullptr);
    const SearchWindowRef window(client);
    List(window->bookList)->setCurrentItem(List(window->bookList)->topLevelItem(0));
    List(window->bookList)->topLevelItem(0)->setSelected(true);

    OpenSelectedBook(client);
    // The list is complete and cached, and the cover has not finished.
    EXPECT_TRUE(CoverFetchPending(client));
    ASSERT_EQ(RowCount(window->chapterListView), 3);
    EXPECT_EQ(session.chapterList.Count(), 3);
    EXPECT_EQ(ReadCache(ChapterListCache("90020")),
              "c1|http://h/1.mp3*c2|http://h/2.mp3*c3|http://h/3.mp3");
    EXPECT_EQ(window->StatusText(), "已载入 3 集");
    EXPECT_EQ(ReadCache(kCoverCache), "");  // no other book's cover meanwhile
    List(window->chapterListView)->clearSelection();
    List(window->chapterListView)->topLevelItem(1)->setSelected(true);
    PlaySelectedChapter(client);
    EXPECT_EQ(session.chapterIndex, 1);
    EXPECT_EQ(ReadSetting("url"), "http://h/2.mp3");
    EXPECT_TRUE(CoverFetchPending(client));
    ASSERT_TRUE(WaitFor([&] { return covers->Heads().size() == 1 && covers->Held() == 1; }));
    EXPECT_TRUE(CoverFetchPending(client));
    EXPECT_TRUE(covers->Heads()[0].starts_with("GET /cover/90020.jpg HTTP/1.1\r\n"));
    EXPECT_NE(covers->Heads()[0].find("Referer: " + client.siteBase + "/book/90020\r\n"),
              std::string::npos);

    // The server goes: the transfer ends, and what came is stored.
    covers.reset();
    ASSERT_TRUE(WaitFor([&] { return !CoverFetchPending(client); }));
    EXPECT_EQ(ReadCache(kCoverCache), "\xFF\xD8\xFF\xE0short");
}

// The search window closed while the book page is on its way: the book still opens in
// the player (its cached chapters become the playback sequence), and nothing of the
// closed window is used.
TEST_F(BookPageTest, ACloseWhileTheBookPageComesStillOpensTheBook) {
    support::RawServer slow([](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string page = "<html>no cover, no count</html>";
        return support::RawServer::Answer{
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) +
            "\r\nConnection: close\r\n\r\n" + page};
    });
    WriteSetting("site", slow.Host());  // the search window reads it when made
    fs::WriteWholeFile(CachePath(kSearchCache), "90030|书|作者|播音");
    fs::WriteWholeFile(CachePath(ChapterListCache("90030")), "c1|http://h/1.mp3*c2|http://h/2.mp3");
    LoadSearchWindow(client, nullptr);
    List(client.searchWindow->bookList)
        ->setCurrentItem(List(client.searchWindow->bookList)->topLevelItem(0));
    List(client.searchWindow->bookList)->topLevelItem(0)->setSelected(true);
    bool closed = false;
    QTimer::singleShot(100, [&] {
        CloseSearchWindow(client);
        // As the event loop would, while the page is still on its way.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closed = true;
    });
    OpenSelectedBook(client);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(!client.searchWindow);
    EXPECT_EQ(ReadSetting("albumid"), "90030");
    EXPECT_EQ(ReadSetting("album"), "书");
    EXPECT_EQ(session.chapterList,
              (ChapterList{{"c1", "http://h/1.mp3"}, {"c2", "http://h/2.mp3"}}));
    EXPECT_EQ(ReadSetting("url"), "http://h/1.mp3");
    EXPECT_TRUE(WaitFor([&] { return !CoverFetchPending(client); }));
}

}  // namespace
