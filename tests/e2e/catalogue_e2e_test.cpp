// The whole program against the demo catalogue on a loopback port: the player window
// and the search window driven with synthetic input, checking what the site received
// and what the settings and cache files hold. Narrow literals are code page 936.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

#include "app/program.h"
#include "catalogue/book_page.h"
#include "catalogue/catalogue_client.h"
#include "catalogue/chapter_pages.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/search_window_handlers.h"
#include "catalogue/shelf_view.h"
#include "catalogue/site_search.h"
#include "demo_site.h"
#include "platform/fs/files.h"
#include "platform/gfx/picture_decoding.h"
#include "platform/text/ansi_text.h"
#include "platform/win/dialogs.h"
#include "platform/win/input.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "player/playback.h"
#include "player/player_session.h"
#include "search_window_widgets.h"
#include "skin/skin_engine.h"
#include "state/audio_cache.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface_test.h"
#include "wait.h"

namespace {

using support::WaitFor;

std::string Utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

const std::string k三体 = "%E4%B8%89%E4%BD%93";

class EndToEndTest : public support::UserInterfaceTest {
  protected:
    static void SetUpTestSuite() {
        UserInterfaceTest::SetUpTestSuite();
        site = std::make_unique<demo_site::DemoSite>(demo_site::DemoSite::DefaultDataDirectory(),
                                                     demo_site::RequestLog::kQuiet);
        ASSERT_TRUE(site->Start(0)) << site->Error();
    }
    static void TearDownTestSuite() { site.reset(); }
    void SetUp() override {
        fs::OverrideRunDirectory(dir.path);
        std::filesystem::create_directories(dir.path + "/caches/lists");
        WriteSetting("site", "127.0.0.1:" + std::to_string(site->Port()));
        site->ClearRequests();
    }

    // Runs the program with `body` inside its message loop, then ends it as the close
    // button would.
    void RunPlayer(const std::function<void()>& body) {
        ResetExitRoutineForTesting();
        // The previous run's window, destroyed after its loop ended, asked for a quit
        // that no loop has taken yet; take it here so that this run's loop runs.
        win::PostQuitMessage(0);
        win::RunMessageLoop();
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            if (WaitFor([&] { return OpeningOver(); }))
                body();
            else
                ADD_FAILURE() << "the player window did not finish opening";
            EndProgram();
        });
        // Each run is a start of the program: a session of its own.
        std::destroy_at(&session);
        std::construct_at(&session);
        RunProgram(session, client);
        EXPECT_TRUE(ran);
    }
    // Elements take the mouse once the fade-in and the flip are over.
    bool OpeningOver() {
        return session.skin.transition.mode == 3 && session.skin.transitionTimerId == 0;
    }

    // A click on a player element, as the mouse would give it.
    void ClickElement(ElementId id) {
        const win::HWND window = session.skin.GetWindowHandle();
        const int x = session.skin.GetElementX(id) + session.skin.GetElementWidth(id) / 2;
        const int y = session.skin.GetElementY(id) + session.skin.GetElementHeight(id) / 2;
        win::SetFocus(window);
        win::SetCursorPos(session.skin.GetWindowLeft() + x, session.skin.GetWindowTop() + y);
        win::SendMessage(window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(x, y));
        win::SendMessage(window, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(x, y));
        win::SendMessage(window, win::WM_LBUTTONUP, 0, win::MAKELPARAM(x, y));
    }

    SearchWindow& OpenSearchWindow() {
        ClickElement(session.searchButton);
        EXPECT_FALSE(!client.searchWindow);
        return *client.searchWindow;
    }
    void Search(SearchWindow& window, std::string_view keyword) {
        Edit(window.keywordBox)->clear();
        // Chinese arrives from an input method as committed text.
        QInputMethodEvent typed;
        typed.setCommitString(ToQString(keyword));
        QApplication::sendEvent(Edit(window.keywordBox), &typed);
        QTest::mouseClick(Button(window.searchButton), Qt::LeftButton);
    }
    void DoubleClickRow(win::HWND control, int row) {
        QTreeWidget* list = List(control);
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_NE(item, nullptr) << row;
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    std::vector<demo_site::RecordedRequest> RequestsTo(std::string_view prefix) {
        std::vector<demo_site::RecordedRequest> found;
        for (const demo_site::RecordedRequest& request : site->Requests())
            if (request.target.starts_with(prefix)) found.push_back(request);
        return found;
    }
    std::string Cache(std::string_view path) {
        return fs::ReadWholeFile(CachePath(path)).value_or("<missing>");
    }

    // "第<n>集|<site>/audio/<id>/<n>.mp3" joined by "*", chapters `from` to `to`.
    std::string NumberedEntries(const std::string& id, int from, int to) {
        std::string text;
        for (int n = from; n <= to; ++n) {
            if (n > from) text += "*";
            text += "第" + std::to_string(n) + "集|" + client.siteBase + "/audio/" + id + "/" +
                    std::to_string(n) + ".mp3";
        }
        return text;
    }

    static inline std::unique_ptr<demo_site::DemoSite> site;
    TempDir dir;
    PlayerSession session;
    // The catalogue client the runs of the program share, as one process would.
    CatalogueClient client;
};

// Search, open a finished book, choose a chapter, go on to the next, let a chapter end,
// and find it all again at the next start.
TEST_F(EndToEndTest, TypicalRun) {
    std::string coverBytes;
    RunPlayer([&] {
        SearchWindow* window = &OpenSearchWindow();
        // A second press brings the same window back.
        ClickElement(session.searchButton);
        EXPECT_EQ(client.searchWindow.get(), window);

        // Double-clicks where no row is selected change nothing.
        for (win::HWND list : {window->bookList, window->chapterListView})
            QTest::mouseDClick(List(list)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(RequestsTo("/book/").empty());
        EXPECT_EQ(ReadSetting("episodeid"), "");

        Search(*window, "三体");
        ASSERT_EQ(RowCount(window->bookList), 10);
        EXPECT_EQ(RequestsTo("/search/book/").at(0).target, "/search/book/" + k三体);

        // The close button pressed while the chapter list loads: the loading goes on,
        // the status line says the window will close, and it closes once the list is
        // complete and cached.
        bool triedWhileLoading = false, stayedOpen = false;
        std::string statusWhileLoading;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (client.chapterListLoading && !triedWhileLoading) {
                triedWhileLoading = true;
                Button(window->closeButton)->click();
                stayedOpen = !!client.searchWindow;
                statusWhileLoading = window->StatusText();
            }
        });
        closer.start(5);
        DoubleClickRow(window->bookList, 0);
        closer.stop();
        EXPECT_TRUE(triedWhileLoading);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(statusWhileLoading.starts_with("正在载入章节 ")) << statusWhileLoading;
        EXPECT_NE(statusWhileLoading.find("/120，载入完成后关闭窗口"), std::string::npos)
            << statusWhileLoading;
        EXPECT_TRUE(WaitFor([&] { return !client.searchWindow; }));
        EXPECT_EQ(text::SplitAnsi(Cache(ChapterListCache("10001")), "*").size(), 120u);
        window = &OpenSearchWindow();

        // The book page, asked for with the search as its referrer.
        const auto book = RequestsTo("/book/10001");
        ASSERT_EQ(book.size(), 1u);
        EXPECT_EQ(book[0].Header("Referer"), client.siteBase + "/search/book/" + Utf8(u8"三体"));
        EXPECT_EQ(RequestsTo("/cover/10001.jpg").at(0).Header("Referer"),
                  client.siteBase + "/book/10001");
        EXPECT_EQ(session.skin.GetElementVisible(session.finishedBadge), 1);
        EXPECT_EQ(session.skin.GetElementVisible(session.ongoingBadge), 0);
        EXPECT_EQ(session.skin.GetElementText(session.albumTitleElement), "三体");
        // The cover comes beside the chapter list, perhaps after it.
        ASSERT_TRUE(WaitFor([&] { return !CoverFetchPending(client); }));
        coverBytes = Cache(kCoverCache);
        EXPECT_GT(coverBytes.size(), 100u);
        EXPECT_EQ(session.skin.GetElementImageBytes(session.coverElement),
                  gfx::PictureForDisplay(coverBytes, 72, 96));
        EXPECT_EQ(session.skin.GetElementWidth(session.coverElement), 72);
        EXPECT_EQ(session.skin.GetElementHeight(session.coverElement), 96);
        EXPECT_EQ(CellPicture(window->bookList, 0, kBookTitleColumn), kCheckMarkPicture);

        // The chapter list: four playlist pages, the last a short one, all cached.
        ASSERT_EQ(RowCount(window->chapterListView), 120);
        EXPECT_EQ(RequestsTo("/ajax/playlist/2/10001").size(), 4u);
        const std::string audio = client.siteBase + "/audio/10001/";
        const std::string cache = Cache(ChapterListCache("10001"));
        EXPECT_TRUE(cache.starts_with("第1集 “科学边界”|" + audio +
                                      "1.mp3*第2集 射手和农场主(上)|" + audio +
                                      "2.mp3*第3集 红岸基地-上-下|" + audio + "3.mp3*"))
            << cache.substr(0, 200);
        EXPECT_TRUE(cache.ends_with("*第120集|" + audio + "120.mp3"));
        EXPECT_EQ(session.chapterList.Count(), 120);
        const std::pair<const char*, std::string> settings[] = {
            {"album", "三体"},
            {"albumid", "10001"},
            {"serialize", "0"},
            {"searchid", "0"},
            {"episode", "第1集 “科学边界”"},
            {"episodeid", "0"},
            {"url", audio + "1.mp3"},
        };
        // No chapter was cached when the book was opened: the first one became current
        // once the list had come, waiting to be played.
        for (const auto& [key, value] : settings) EXPECT_EQ(ReadSetting(key), value) << key;
        EXPECT_EQ(session.streamUrl, audio + "1.mp3");
        EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 1);

        // The third chapter plays at once, then the next button plays the fourth.
        site->ClearRequests();
        DoubleClickRow(window->chapterListView, 2);
        EXPECT_EQ(ReadSetting("episodeid"), "2");
        EXPECT_EQ(ReadSetting("url"), audio + "3.mp3");
        EXPECT_EQ(ReadSetting("episode"), "第3集 红岸基地-上-下");
        EXPECT_EQ(CellPicture(window->chapterListView, 2, kChapterTitleColumn), kStatePlay);
        EXPECT_EQ(session.skin.GetElementVisible(session.pauseButton), 1);
        EXPECT_EQ(session.skin.GetElementVisible(session.playButton), 0);
        EXPECT_EQ(StatusTimerPeriod(session), 500);
        EXPECT_EQ(session.chapterIndex, 2);
        EXPECT_EQ(session.skin.GetElementText(session.chapterTitleElement), "第3集 红岸基地-上-下");
        EXPECT_EQ(win::GetWindowText(session.skin.GetWindowHandle()),
                  "三体 / 第3集 红岸基地-上-下");
        EXPECT_TRUE(WaitFor([&] { return !RequestsTo("/audio/10001/3.mp3").empty(); }));

        ClickElement(session.nextButton);
        EXPECT_EQ(ReadSetting("episodeid"), "3");
        EXPECT_TRUE(WaitFor([&] { return !RequestsTo("/audio/10001/4.mp3").empty(); }));
        // Chapter 4 is a three-second clip: when it ends the fifth follows by itself.
        EXPECT_TRUE(WaitFor([&] { return ReadSetting("episodeid") == "4"; }));
        EXPECT_EQ(ReadSetting("url"), audio + "5.mp3");
        // The lower list's mark followed the player: one mark, on the fifth chapter.
        EXPECT_TRUE(WaitFor([&] {
            return CellPicture(window->chapterListView, 4, kChapterTitleColumn) == kStatePlay;
        }));
        for (int row : {2, 3})
            EXPECT_EQ(CellPicture(window->chapterListView, row, kChapterTitleColumn), -1) << row;
        ClickElement(session.pauseButton);
        EXPECT_EQ(CellPicture(window->chapterListView, 4, kChapterTitleColumn), kStatePause);

        // After loading, the close button works.
        Button(window->closeButton)->click();
        EXPECT_TRUE(!client.searchWindow);
        session.player.Close();
        SetStatusTimer(session, 0);
    });

    // The next start shows the same book, chapter, cover and volume.
    WriteSetting("voice", "250");
    RunPlayer([&] {
        EXPECT_EQ(session.albumTitle, "三体");
        EXPECT_EQ(session.skin.GetElementText(session.albumTitleElement), "三体");
        EXPECT_EQ(session.chapterTitle, "第5集 三体游戏");
        EXPECT_EQ(session.chapterIndex, 4);
        EXPECT_EQ(session.streamUrl, client.siteBase + "/audio/10001/5.mp3");
        EXPECT_EQ(session.chapterList.Count(), 120);
        EXPECT_EQ(session.skin.GetElementImageBytes(session.coverElement),
                  gfx::PictureForDisplay(coverBytes, 72, 96));
        EXPECT_EQ(session.skin.GetElementVisible(session.finishedBadge), 1);
        EXPECT_EQ(session.volumeLevel, 250);

        SearchWindow* window = &OpenSearchWindow();
        EXPECT_EQ(FromQString(Edit(window->keywordBox)->text()), "三体");
        EXPECT_EQ(RowCount(window->bookList), 10);
        EXPECT_EQ(CellPicture(window->bookList, 0, kBookTitleColumn), kCheckMarkPicture);
        EXPECT_EQ(RowCount(window->chapterListView), 120);
        EXPECT_EQ(CellPicture(window->chapterListView, 4, kChapterTitleColumn), kStateStop);
    });
}

// Each book keeps its place: book A left at its fourth chapter, 00:20; book B opened
// and played; book A again comes back at that chapter and time, marked in the list,
// and so it does after a restart.
TEST_F(EndToEndTest, EachBookKeepsItsPlace) {
    RunPlayer([&] {
        SearchWindow& window = OpenSearchWindow();
        Search(window, "三体");
        DoubleClickRow(window.bookList, 0);
        ASSERT_EQ(RowCount(window.chapterListView), 120);
        DoubleClickRow(window.chapterListView, 3);
        ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
        ClickElement(session.pauseButton);
        MoveInChapter(session, 20000);

        DoubleClickRow(window.bookList, 1);
        EXPECT_EQ(ReadSetting("albumid"), "10002");
        EXPECT_EQ(session.chapterIndex, 0);
        ASSERT_GT(RowCount(window.chapterListView), 2);
        DoubleClickRow(window.chapterListView, 1);
        ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
        ClickElement(session.pauseButton);

        DoubleClickRow(window.bookList, 0);
        EXPECT_EQ(ReadSetting("albumid"), "10001");
        EXPECT_EQ(session.chapterIndex, 3);
        EXPECT_EQ(session.streamUrl, client.siteBase + "/audio/10001/4.mp3");
        EXPECT_EQ(ReadSetting("episodeid"), "3");
        EXPECT_EQ(ReadSetting("position"), "20000");
        EXPECT_TRUE(session.timeText.starts_with("00:20")) << session.timeText;
        EXPECT_EQ(CellPicture(window.chapterListView, 3, kChapterTitleColumn), kStateStop);
        EXPECT_EQ(CellPicture(window.bookList, 0, kBookTitleColumn), kCheckMarkPicture);
        EXPECT_EQ(CellPicture(window.bookList, 1, kBookTitleColumn), -1);
    });
    RunPlayer([&] {
        EXPECT_EQ(session.chapterIndex, 3);
        EXPECT_TRUE(session.timeText.starts_with("00:20")) << session.timeText;
        // Book B's place was kept too.
        SearchWindow& window = OpenSearchWindow();
        DoubleClickRow(window.bookList, 1);
        EXPECT_EQ(session.chapterIndex, 1);
        EXPECT_EQ(CellPicture(window.chapterListView, 1, kChapterTitleColumn), kStateStop);
    });
}

// Two books played, the program started again: with the keyword box empty the search
// window shows both on the shelf, most recent first, with their places; a double-click
// on the second opens it and plays from its place.
TEST_F(EndToEndTest, ShelfBringsBackTheBooksListenedTo) {
    // Chapters of their catalogued length, so that a place 20 s in is inside one.
    demo_site::DemoSite longSite(demo_site::DemoSite::DefaultDataDirectory(),
                                 demo_site::RequestLog::kQuiet,
                                 demo_site::ChapterLength::kAsCatalogued);
    ASSERT_TRUE(longSite.Start(0)) << longSite.Error();
    WriteSetting("site", "127.0.0.1:" + std::to_string(longSite.Port()));
    RunPlayer([&] {
        SearchWindow& window = OpenSearchWindow();
        Search(window, "三体");
        DoubleClickRow(window.bookList, 0);
        ASSERT_EQ(RowCount(window.chapterListView), 120);
        DoubleClickRow(window.chapterListView, 3);
        ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
        ClickElement(session.pauseButton);
        MoveInChapter(session, 20000);
        DoubleClickRow(window.bookList, 1);
        ASSERT_GT(RowCount(window.chapterListView), 2);
        DoubleClickRow(window.chapterListView, 1);
        ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
        ClickElement(session.pauseButton);
    });
    RunPlayer([&] {
        SearchWindow& window = OpenSearchWindow();
        Edit(window.keywordBox)->clear();
        const win::HWND shelf = win::GetDlgItem(window.Handle(), kShelfListId);
        ASSERT_TRUE(win::IsWindowVisible(shelf));
        EXPECT_FALSE(win::IsWindowVisible(window.bookList));
        ASSERT_EQ(RowCount(shelf), 2);
        EXPECT_EQ(CellText(shelf, 0, kShelfIdColumn), "10002");
        EXPECT_EQ(CellText(shelf, 1, kShelfIdColumn), "10001");
        // The book's chapters fetched ahead while it played mark it as kept on disk.
        EXPECT_EQ(CellText(shelf, 1, kShelfTitleColumn),
                  (DownloadedChapters("10001").chapters > 0 ? "↓ " : "") + std::string("三体"));
        EXPECT_EQ(CellText(shelf, 1, kShelfPlaceColumn), "第4集 / 共120集 · 00:20");
        EXPECT_TRUE(CellText(shelf, 0, kShelfPlaceColumn).starts_with("第2集 / 共36集 · "));
        EXPECT_GE(CellPicture(shelf, 1, kShelfTitleColumn), 0);
        // "书架" shows the results again, and the shelf once more.
        QTest::mouseClick(Button(win::GetDlgItem(window.Handle(), kShelfButtonId)), Qt::LeftButton);
        EXPECT_TRUE(win::IsWindowVisible(window.bookList));
        QTest::mouseClick(Button(win::GetDlgItem(window.Handle(), kShelfButtonId)), Qt::LeftButton);
        ASSERT_TRUE(win::IsWindowVisible(shelf));

        DoubleClickRow(shelf, 1);
        ASSERT_TRUE(WaitFor([&] { return session.player.Mode() == StreamMode::Playing; }));
        EXPECT_EQ(ReadSetting("albumid"), "10001");
        EXPECT_EQ(session.chapterIndex, 3);
        EXPECT_EQ(session.streamUrl, client.siteBase + "/audio/10001/4.mp3");
        // From the place, less the lead-in, and not from the chapter's start: the stream
        // is seeked there and plays on from it.
        EXPECT_GE(ChapterPositionMs(session), 20000 - kResumeLeadMs - 1000);
        ASSERT_TRUE(WaitFor([&] { return session.player.GetPositionMs() > 20000 - kResumeLeadMs; }));
        ClickElement(session.pauseButton);
    });
}

// How much of a book's list comes from the cache and how much from the site.
TEST_F(EndToEndTest, ChapterListFromCacheAndSite) {
    RunPlayer([&] {
        SearchWindow& window = OpenSearchWindow();
        Search(window, "三体");
        ASSERT_EQ(CellText(window.bookList, 0, kBookIdColumn), "10001");

        // 45 cached of 120: the site is asked from the 46th on.
        fs::WriteWholeFile(CachePath(ChapterListCache("10001")), NumberedEntries("10001", 1, 45));
        site->ClearRequests();
        DoubleClickRow(window.bookList, 0);
        auto playlist = RequestsTo("/ajax/playlist/");
        ASSERT_EQ(playlist.size(), 3u);
        EXPECT_TRUE(std::regex_match(playlist[0].target,
                                     std::regex(R"(/ajax/playlist/2/10001/46/next\?_=[0-9]{13})")))
            << playlist[0].target;
        EXPECT_EQ(RowCount(window.chapterListView), 120);
        EXPECT_EQ(session.chapterTitle, "第1集");
        EXPECT_EQ(ReadSetting("url"), client.siteBase + "/audio/10001/1.mp3");
        EXPECT_EQ(CellPicture(window.chapterListView, 0, kChapterTitleColumn), kStateStop);
        EXPECT_EQ(text::SplitAnsi(Cache(ChapterListCache("10001")), "*").size(), 120u);

        // A book page that does not come leaves the open book, its list and its place
        // as they were, and the status line says why.
        const std::string reachable = client.siteBase;
        client.siteBase = "http://127.0.0.1:1";
        DoubleClickRow(window.bookList, 1);
        EXPECT_EQ(window.StatusText(), "无法连接 127.0.0.1:1: 连接被拒绝");
        EXPECT_EQ(ReadSetting("albumid"), "10001");
        EXPECT_EQ(ReadSetting("url"), reachable + "/audio/10001/1.mp3");
        EXPECT_EQ(RowCount(window.chapterListView), 120);
        EXPECT_EQ(CellPicture(window.bookList, 0, kBookTitleColumn), kCheckMarkPicture);
        client.siteBase = reachable;

        // The current book again: its mark and list stay; nothing is missing, nothing fetched.
        site->ClearRequests();
        DoubleClickRow(window.bookList, 0);
        EXPECT_TRUE(RequestsTo("/ajax/").empty());
        EXPECT_EQ(RequestsTo("/book/10001").size(), 1u);
        EXPECT_EQ(CellPicture(window.bookList, 0, kBookTitleColumn), kCheckMarkPicture);

        // Another book, fully cached (120 stated, 120 cached): no playlist request; the
        // mark moves.
        fs::WriteWholeFile(CachePath(ChapterListCache("10002")), NumberedEntries("10002", 1, 36));
        site->ClearRequests();
        DoubleClickRow(window.bookList, 1);
        EXPECT_TRUE(RequestsTo("/ajax/").empty());
        EXPECT_EQ(RowCount(window.chapterListView), 36);
        EXPECT_EQ(CellPicture(window.bookList, 0, kBookTitleColumn), -1);
        EXPECT_EQ(CellPicture(window.bookList, 1, kBookTitleColumn), kCheckMarkPicture);
        EXPECT_EQ(session.skin.GetElementVisible(session.ongoingBadge), 1);
        EXPECT_EQ(ReadSetting("serialize"), "1");

        // The current book with chapters missing from its cache: only those are fetched.
        const ChapterList listed = window.Chapters();
        window.ClearChapters();
        for (int i = 0; i < listed.Count() - 2; ++i) window.AddChapter(*listed.At(i));
        site->ClearRequests();
        DoubleClickRow(window.bookList, 1);
        playlist = RequestsTo("/ajax/playlist/");
        ASSERT_FALSE(playlist.empty());
        EXPECT_TRUE(playlist[0].target.starts_with("/ajax/playlist/2/10002/35/next?_="))
            << playlist[0].target;
        EXPECT_EQ(RowCount(window.chapterListView), 36);

        // A later search may put another book on the row "searchid" names: that book is
        // opened as the other book it is, its own list replacing the open one's.
        const BookList found = window.Books();
        window.ClearBooks();
        for (int row : {1, 0}) window.AddBook(*found.At(row));
        for (int row = 2; row < found.Count(); ++row) window.AddBook(*found.At(row));
        ASSERT_EQ(CellText(window.bookList, 1, kBookIdColumn), "10001");
        ASSERT_EQ(ReadSetting("searchid"), "1");
        DoubleClickRow(window.bookList, 1);
        EXPECT_EQ(ReadSetting("albumid"), "10001");
        ASSERT_EQ(RowCount(window.chapterListView), 120);
        for (int row : {0, 35, 119})
            EXPECT_EQ(CellText(window.chapterListView, row, kStreamColumn),
                      client.siteBase + "/audio/10001/" + std::to_string(row + 1) + ".mp3");
        EXPECT_EQ(CellPicture(window.bookList, 1, kBookTitleColumn), kCheckMarkPicture);
        EXPECT_EQ(CellPicture(window.bookList, 0, kBookTitleColumn), -1);
    });
}

// Crafted pages: a book page that states no count, and a book whose id would lead
// out of caches/lists.
TEST_F(EndToEndTest, CraftedBooks) {
    const auto searchPage = [&](const std::string& id) {
        return "<a href=\"/book/" + id + "\" target=\"_blank\"><img src=\"c.jpg\" alt=\"" +
               Utf8(u8"书") + id + "-a-b\" />\n";
    };
    const std::string bookPage = Utf8(u8"<li><span class=\"weaken\">章节：</span>3</li><li>完结");
    std::string playlist = "<ul>";
    for (int n = 1; n <= 3; ++n)
        playlist += "\n<input type=\"hidden\" value=\"http://h/" + std::to_string(n) +
                    ".mp3\" name=\"source\" />\n<input type=\"hidden\" value=\"n" +
                    std::to_string(n) + "\" name=\"player-r-name\"/>\n";
    playlist += "</ul>";
    site->ServePage("/search/book/nocount", searchPage("80001"));
    site->ServePage("/book/80001", Utf8(u8"<html>完结, but no chapter count</html>"));
    site->ServePage("/search/book/escape", searchPage("../../x"));
    // The pages at the book's addresses, whether or not dot segments get resolved on
    // the way.
    for (const char* path : {"/book/../../x", "/x"}) site->ServePage(path, bookPage);
    for (const char* path : {"/ajax/playlist/2/../../x", "/ajax/x"})
        site->ServePage(path, playlist);
    fs::WriteWholeFile(dir.path + "/x.txt", "outside|http://h/9.mp3");

    RunPlayer([&] {
        SearchWindow& window = OpenSearchWindow();
        Search(window, "nocount");
        site->ClearRequests();
        DoubleClickRow(window.bookList, 0);
        EXPECT_EQ(RequestsTo("/book/80001").size(), 1u);
        EXPECT_TRUE(RequestsTo("/ajax/").empty());
        EXPECT_EQ(ReadSetting("serialize"), "0");

        Search(window, "escape");
        ASSERT_EQ(CellText(window.bookList, 0, kBookIdColumn), "../../x");
        DoubleClickRow(window.bookList, 0);
        EXPECT_EQ(ReadSetting("albumid"), "../../x");
        EXPECT_EQ(RowCount(window.chapterListView), 3);
        EXPECT_EQ(CellText(window.chapterListView, 0, kChapterTitleColumn), "n1");
        EXPECT_EQ(session.chapterList.Count(), 3);
    });
    // Nothing was read from or written to a file outside caches/lists.
    EXPECT_EQ(fs::ReadWholeFile(dir.path + "/x.txt"), "outside|http://h/9.mp3");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path + "/caches/lists"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path))
        EXPECT_TRUE(entry.path().filename() != "x.txt" || entry.path() == dir.path + "/x.txt")
            << entry.path();
}

}  // namespace
