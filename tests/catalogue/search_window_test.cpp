// The search window itself: what it shows when made, its close rule, and Enter in the
// keyword box.

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <functional>

#include "catalogue/search_cache.h"
#include "catalogue/window_placement.h"
#include "catalogue_fixture.h"
#include "player/player_session.h"

namespace {

class SearchWindowTest : public CatalogueTest {
  protected:
    void TearDown() override {
        session.player = MciPlayer();
        CatalogueTest::TearDown();
    }
    // Every mark of a list's rows in one column: the picture index, -1 for none.
    static std::vector<int> Marks(win::HWND list, int column) {
        std::vector<int> marks;
        for (int row = 0; row < RowCount(list); ++row)
            marks.push_back(CellPicture(list, row, column));
        return marks;
    }
};

TEST_F(SearchWindowTest, LayoutAndTranslucency) {
    // A keyword: the results show, not the shelf.
    WriteSetting("key", "三体");
    LoadSearchWindow(client, nullptr);
    SearchWindow& search = *client.searchWindow;
    QWidget& window = *WidgetOf(search);
    EXPECT_EQ(window.windowTitle(), "Velmorandis");
    // Without a player to go beside, its frame (as assumed before it has one) at 50,50.
    EXPECT_EQ(window.geometry(),
              QRect(QPoint(50 + kAssumedWindowFrame.left, 50 + kAssumedWindowFrame.top),
                    QSize(340, 340)));
    // Opaque unless the settings ask for translucency (the offscreen platform counts as
    // composited).
    EXPECT_EQ(window.windowOpacity(), 1.0);
    EXPECT_FALSE(window.isModal());
    EXPECT_TRUE(List(search.bookList)->isColumnHidden(kBookIdColumn));
    EXPECT_EQ(List(search.bookList)->columnWidth(kAuthorColumn), 60);
    EXPECT_EQ(FromQString(List(search.bookList)->headerItem()->text(kNarratorColumn)), "播音");
    EXPECT_TRUE(List(search.chapterListView)->isColumnHidden(kStreamColumn));
    for (win::HWND button : {search.searchButton, search.nextPageButton, search.closeButton})
        EXPECT_TRUE(Button(button)->isEnabled());

    // Resizable: the lists take the room, the titles the width.
    EXPECT_LT(window.minimumWidth(), 340);
    EXPECT_GT(window.maximumHeight(), 340);
    const QSize books = List(search.bookList)->size(),
                chapters = List(search.chapterListView)->size();
    const int titleWidth = List(search.bookList)->columnWidth(kBookTitleColumn);
    const int chapterWidth = List(search.chapterListView)->columnWidth(kChapterTitleColumn);
    EXPECT_GE(titleWidth, 150);
    window.resize(540, 500);
    QApplication::sendPostedEvents();
    EXPECT_EQ(List(search.bookList)->width(), books.width() + 200);
    EXPECT_EQ(List(search.chapterListView)->width(), chapters.width() + 200);
    EXPECT_EQ(List(search.bookList)->height() + List(search.chapterListView)->height(),
              books.height() + chapters.height() + 160);
    EXPECT_GT(List(search.bookList)->height(), books.height());
    EXPECT_GT(List(search.chapterListView)->height(), chapters.height());
    EXPECT_EQ(List(search.bookList)->columnWidth(kBookTitleColumn), titleWidth + 200);
    EXPECT_EQ(List(search.chapterListView)->columnWidth(kChapterTitleColumn), chapterWidth + 200);
    // A second press of the player's search button brings back the same window.
    LoadSearchWindow(client, nullptr);
    EXPECT_EQ(client.searchWindow.get(), &search);

    DestroySearchWindow(client);
    WriteSetting("translucent", "1");
    LoadSearchWindow(client, nullptr);
    EXPECT_NEAR(WidgetOf(*client.searchWindow)->windowOpacity(), 200 / 255.0, 0.01);
}

// Beside the player on the side with room, level with it; inside the area whatever
// the sizes (a screen of 683 x 384 is 1366 x 768 at scale 2).
TEST(SearchWindowPlace, BesideThePlayerInsideTheArea) {
    const QMargins frame(4, 30, 4, 4);
    const QSize minimum(300, 240);
    const QRect wide(0, 0, 1280, 800), small(0, 0, 683, 384), offset(100, 24, 1280, 776);
    struct Case {
        const char* name;
        QRect player;
        QSize wanted;
        QRect area;
        QRect place;  // the client rectangle
    } cases[] = {
        {"room on the right", {100, 200, 420, 160}, {340, 340}, wide, {532, 230, 340, 340}},
        {"room on the left only", {800, 200, 420, 160}, {340, 340}, wide, {448, 230, 340, 340}},
        {"no room either side: the larger, then inside",
         {150, 100, 420, 160},
         {340, 340},
         small,
         {4, 40, 340, 340}},
        {"near the bottom: moved up", {100, 700, 420, 160}, {340, 340}, wide, {532, 456, 340, 340}},
        {"taller than the area: shrunk", {0, 0, 420, 160}, {340, 600}, small, {339, 30, 340, 350}},
        {"area not at the origin", {100, 24, 420, 160}, {400, 300}, offset, {532, 54, 400, 300}},
        {"smaller than the minimum", {0, 0, 420, 160}, {10, 10}, wide, {432, 30, 300, 240}},
        {"no player", {}, {340, 340}, offset, {154, 104, 340, 340}},
    };
    const auto rect = [](const QRect& r) {
        return win::RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    };
    for (const Case& c : cases) {
        const win::RECT placed =
            PlaceBesidePlayer(rect(c.player), {c.wanted.width(), c.wanted.height()},
                              {minimum.width(), minimum.height()}, rect(c.area),
                              {frame.left(), frame.top(), frame.right(), frame.bottom()});
        const QRect place(placed.left, placed.top, placed.right - placed.left,
                          placed.bottom - placed.top);
        EXPECT_EQ(place, c.place) << c.name << ": " << place.x() << "," << place.y() << " "
                                  << place.width() << "x" << place.height();
        EXPECT_TRUE(c.area.contains(place.marginsAdded(frame))) << c.name;
    }
}

// The last results come back from the cache with the opened book's mark; unreadable
// records are skipped.
TEST_F(SearchWindowTest, ResultsFromTheCache) {
    // The check mark goes on the book open in the player ("albumid"), whatever row
    // "searchid" names: a later search may have put another book there.
    struct Case {
        std::string cache;
        const char* albumid;
        const char* searchid;
        std::vector<std::string> ids;
        std::vector<int> marks;
    } cases[] = {
        {"1|甲|作者|播音*2|乙|作者|播音*3|丙|作者|播音", "2", "1", {"1", "2", "3"}, {-1, 0, -1}},
        {"1|甲|作者|播音*2|乙|作者|播音*3|丙|作者|播音", "3", "0", {"1", "2", "3"}, {-1, -1, 0}},
        {"1|甲|作者|播音*2|乙|作|者|播音*3|丙|作者|播音", "1", "", {"1", "3"}, {0, -1}},
        {"1|甲|作|者|播音", "1", "0", {}, {}},
        {"1|甲|作者|播音", "9", "0", {"1"}, {-1}},
        {"1|甲|作者|播音", "", "0", {"1"}, {-1}},
        {"", "1", "0", {}, {}},
    };
    for (const Case& c : cases) {
        fs::WriteWholeFile(CachePath(kSearchCache), c.cache);
        WriteSetting("albumid", c.albumid);
        WriteSetting("searchid", c.searchid);
        WriteSetting("key", "三体");
        LoadSearchWindow(client, nullptr);
        std::vector<std::string> ids;
        for (int row = 0; row < RowCount(client.searchWindow->bookList); ++row)
            ids.push_back(CellText(client.searchWindow->bookList, row, kBookIdColumn));
        EXPECT_EQ(ids, c.ids) << c.cache;
        EXPECT_EQ(Marks(client.searchWindow->bookList, kBookTitleColumn), c.marks)
            << c.cache << " albumid " << c.albumid;
        EXPECT_EQ(FromQString(Edit(client.searchWindow->keywordBox)->text()), "三体");
        DestroySearchWindow(client);
    }
}

// A search cache past its bounds: a file too large is not read at all, and no more
// than the row bound is listed or written.
TEST_F(SearchWindowTest, SearchCacheBounds) {
    const std::string row = "1|甲|作者|播音";
    std::string many = row;
    for (std::size_t n = 1; n < kMaxSearchRows + 5; ++n) many += "*" + row;
    EXPECT_EQ(ParseSearchRecords(many).size(), kMaxSearchRows);
    EXPECT_EQ(ParseSearchRecords(SearchCacheText(ParseSearchRecords(many + many))).size(),
              kMaxSearchRows);
    const std::string huge = row + "*" + std::string(kMaxSearchCacheBytes, 'x');
    for (const std::string* cache : std::initializer_list<const std::string*>{&many, &huge}) {
        ASSERT_TRUE(fs::WriteWholeFile(CachePath(kSearchCache), *cache));
        LoadSearchWindow(client, nullptr);
        EXPECT_EQ(static_cast<std::size_t>(RowCount(client.searchWindow->bookList)),
                  cache == &many ? kMaxSearchRows : 0);
        DestroySearchWindow(client);
    }
}

// Separators inside a field never make a row read back as another row or drop it
// (which would move the remembered row number); "亅" ends in the byte of "|".
TEST(SearchCache, FieldsWithSeparatorsReadBackAsTheSameRows) {
    const std::vector<CacheRecord> rows = {
        {"1", "t", "a", "n*x"}, {"x*10002", "t|u", "亅", "n"}, {"3", "", "|*", "n"}};
    const std::vector<CacheRecord> expected = {
        {"1", "t", "a", "n-x"}, {"x-10002", "t-u", "亅", "n"}, {"3", "", "--", "n"}};
    EXPECT_EQ(ParseSearchRecords(SearchCacheText(rows)), expected);
}

// The current chapter's row shows what the player is doing.
TEST_F(SearchWindowTest, ChaptersWithTheStateOfTheCurrentOne) {
    session.chapterList = ChapterList::FromCacheText(
        "第一集|http://a/1.mp3*第二集|http://a/2.mp3*没有分隔符*第四集|x|http://a/4.mp3");
    WriteSetting("episodeid", "1");
    struct Case {
        const char* mode;
        int picture;
    } cases[] = {{"playing", kStatePlay},
                 {"paused", kStatePause},
                 {"stopped", kStateStop},
                 {"not ready", kStateStop}};
    for (const Case& c : cases) {
        session.player = MciPlayer(
            [mode = std::string(c.mode)](const std::string& command, char* reply, unsigned size) {
                if (command.find("mode") != std::string::npos && size > mode.size())
                    std::strcpy(reply, mode.c_str());
                return 0;
            });
        session.player.SetDeviceType("mp3");
        LoadSearchWindow(client, nullptr);
        EXPECT_EQ(Rows(client.searchWindow->chapterListView, 2),
                  (std::vector<std::vector<std::string>>{{"第一集", "http://a/1.mp3"},
                                                         {"第二集", "http://a/2.mp3"},
                                                         {"", ""},
                                                         {"第四集", "x|http://a/4.mp3"}}));
        EXPECT_EQ(Marks(client.searchWindow->chapterListView, kChapterTitleColumn),
                  (std::vector<int>{-1, c.picture, -1, -1}))
            << c.mode;
        DestroySearchWindow(client);
    }
}

// The caption's close box is "关闭" too: while a chapter list loads, a first press waits
// for its end (a second one stops it: chapter_pages_test).
TEST_F(SearchWindowTest, CloseWaitsForTheChapterList) {
    LoadSearchWindow(client, nullptr);
    client.chapterListLoading = true;
    WidgetOf(*client.searchWindow)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(!client.searchWindow);
    EXPECT_TRUE(WidgetOf(*client.searchWindow)->isVisible());
    EXPECT_TRUE(client.searchWindow->closeWhenListLoaded);

    client.chapterListLoading = false;
    SearchWindowRef closed(client);
    Button(client.searchWindow->closeButton)->click();
    EXPECT_TRUE(!client.searchWindow);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);
}

// A click on "关闭" that waits while the longest list a book may have is listed is
// handled within the fill, a batch or so after it began, and no row is added after it.
// (The time it takes is measured in bench/catalogue.)
TEST_F(SearchWindowTest, CloseClickDuringALongFillIsHandledAtOnce) {
    LoadSearchWindow(client, nullptr);
    ChapterList chapters;
    for (int n = 1; n <= kMaxChapters; ++n)
        chapters.Append(
            {"第" + std::to_string(n) + "集", "http://h/" + std::to_string(n) + ".mp3"});
    const SearchWindowRef window(client);
    const QPointer<QTreeWidget> view = List(window->chapterListView);
    QPushButton* close = Button(window->closeButton);
    int rowsAtClose = -1;
    QObject::connect(close, &QPushButton::clicked,
                     [&] { rowsAtClose = view->topLevelItemCount(); });
    const QPoint middle = close->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            close, new QMouseEvent(type, middle, close->mapToGlobal(middle), Qt::LeftButton,
                                   Qt::LeftButton, Qt::NoModifier));
    }
    EXPECT_FALSE(ListChapters(window, chapters));
    EXPECT_TRUE(!client.searchWindow);
    EXPECT_GT(rowsAtClose, 0);
    EXPECT_LT(rowsAtClose, kMaxChapters);
    if (view) {
        EXPECT_EQ(view->topLevelItemCount(), rowsAtClose);
    }
}

// While the keyword box has the focus "搜索" is the default button and Enter searches.
TEST_F(SearchWindowTest, EnterInTheKeywordBoxSearches) {
    LoadSearchWindow(client, nullptr);
    SearchWindow& window = *client.searchWindow;
    WidgetOf(window)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(window)));
    Edit(window.keywordBox)->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Edit(window.keywordBox)->hasFocus(); }));
    EXPECT_TRUE(Button(window.searchButton)->isDefault());
    QTest::keyClicks(Edit(window.keywordBox), "holmes");
    QTest::keyClick(Edit(window.keywordBox), Qt::Key_Return);
    const auto sent = RequestsTo("/search/book/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/search/book/holmes");
    EXPECT_EQ(RowCount(window.bookList), 1);

    List(window.bookList)->setFocus();
    ASSERT_TRUE(WaitFor([&] { return !Edit(window.keywordBox)->hasFocus(); }));
    EXPECT_FALSE(Button(window.searchButton)->isDefault());
    QTest::keyClick(WidgetOf(window), Qt::Key_Return);
    EXPECT_EQ(RequestsTo("/search/book/").size(), 1u);
}

// The window's keys: Enter or Space on a row acts as a double-click does, Down leaves the
// keyword box for the results, Escape is "关闭".
TEST_F(SearchWindowTest, KeysOnTheListsAndTheKeywordBox) {
    fs::WriteWholeFile(CachePath(kSearchCache), "10001|甲|作者|播音*99999|乙|作者|播音");
    // A keyword: the results show, not the shelf.
    WriteSetting("key", "甲");
    // A player that only answers, so choosing a chapter plays nothing.
    session.player = MciPlayer([](const std::string&, char*, unsigned) { return 0; });
    enum class At { KeywordBox, Books, Chapters };
    const struct Case {
        const char* name;
        At at;
        int row;  // the current row of the list the key goes to
        int key;
        std::function<void(SearchWindow&)> before;
        std::function<void(SearchWindow*)> after;  // the open search window, null once closed
    } cases[] = {
        {"Enter on a book row opens it",
         At::Books,
         1,
         Qt::Key_Return,
         {},
         [&](SearchWindow*) {
             const auto sent = RequestsTo("/book/");
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].target, "/book/99999");
         }},
        {"Space on a book row opens it",
         At::Books,
         0,
         Qt::Key_Space,
         {},
         [&](SearchWindow*) {
             const auto sent = RequestsTo("/book/");
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].target, "/book/10001");
         }},
        {"Enter on a chapter row plays it",
         At::Chapters,
         1,
         Qt::Key_Enter,
         {},
         [&](SearchWindow* w) {
             EXPECT_EQ(session.chapterIndex, 1);
             EXPECT_EQ(ReadSetting("episode"), "第二集");
             EXPECT_EQ(CellPicture(w->chapterListView, 1, kChapterTitleColumn), kStatePlay);
         }},
        {"Space on a chapter row plays it",
         At::Chapters,
         0,
         Qt::Key_Space,
         {},
         [&](SearchWindow*) {
             EXPECT_EQ(session.chapterIndex, 0);
             EXPECT_EQ(ReadSetting("episode"), "第一集");
         }},
        {"Down moves into the books",
         At::KeywordBox,
         -1,
         Qt::Key_Down,
         {},
         [&](SearchWindow* w) {
             EXPECT_TRUE(WaitFor([&] { return List(w->bookList)->hasFocus(); }));
             EXPECT_EQ(List(w->bookList)->currentItem(), List(w->bookList)->topLevelItem(0));
             EXPECT_TRUE(RequestsTo("/book/").empty());
         }},
        {"Down with no books moves into the chapters", At::KeywordBox, -1, Qt::Key_Down,
         [](SearchWindow& w) { List(w.bookList)->clear(); },
         [&](SearchWindow* w) {
             EXPECT_TRUE(WaitFor([&] { return List(w->chapterListView)->hasFocus(); }));
         }},
        {"Escape closes",
         At::KeywordBox,
         -1,
         Qt::Key_Escape,
         {},
         [&](SearchWindow* w) { EXPECT_EQ(w, nullptr); }},
        {"Escape on a list closes",
         At::Chapters,
         0,
         Qt::Key_Escape,
         {},
         [&](SearchWindow* w) { EXPECT_EQ(w, nullptr); }},
        {"Escape during a chapter load waits for its end", At::Books, 0, Qt::Key_Escape,
         [](SearchWindow& w) { w.client.chapterListLoading = true; },
         [&](SearchWindow* w) {
             ASSERT_NE(w, nullptr);
             EXPECT_TRUE(w->closeWhenListLoaded);
             w->client.chapterListLoading = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site->ClearRequests();
        // An opened book replaces the chapters; each case starts from these.
        session.chapterList =
            ChapterList::FromCacheText("第一集|http://a/1.mp3*第二集|http://a/2.mp3");
        session.chapterIndex = -1;
        WriteSetting("episode", "");
        LoadSearchWindow(client, nullptr);
        const SearchWindowRef window(client);
        WidgetOf(*window)->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*window)));
        if (c.before) c.before(*window);
        QWidget* target = Edit(window->keywordBox);
        if (c.at != At::KeywordBox) {
            QTreeWidget* list =
                List(c.at == At::Books ? window->bookList : window->chapterListView);
            list->setCurrentItem(list->topLevelItem(c.row));
            target = list;
        }
        target->setFocus();
        ASSERT_TRUE(WaitFor([&] { return target->hasFocus(); }));
        QTest::keyClick(target, static_cast<Qt::Key>(c.key));
        c.after(client.searchWindow.get());
        DestroySearchWindow(client);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
