// The search window on a real X server: where it opens beside the player, that it
// stays inside the screen at the scale the program runs at (CTest runs this program
// once at scale 1 and once with QT_SCALE_FACTOR=2 on a 768-pixel-high screen), that a
// resize by the window manager is kept, and that rows kept from an earlier search
// after a failed one look greyed on the screen. Positions on the screen are read back
// from the server, in its pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/search_window_handlers.h"
#include "catalogue/site_search.h"
#include "catalogue/window_placement.h"
#include "demo_site.h"
#include "platform/fs/files.h"
#include "player/player_session.h"
#include "search_window_widgets.h"
#include "state/chapter_list.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface_test.h"
#include "wait.h"
#include "x_probe.h"

namespace {

using support::WaitFor;

// The player's size, in the toolkit's pixels.
constexpr QSize kPlayerSize(420, 160);

class SearchWindowOnXServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        support::EnsureUserInterface(support::Display::kXServerWhenAvailable);
    }

    void SetUp() override {
        ASSERT_TRUE(probe.Connected()) << "no X server: run through tests/desktop/with-xvfb";
        fs::OverrideRunDirectory(dir.path);
        std::filesystem::create_directories(dir.path + "/caches/lists");
        client.session = &session;
        // A stand-in for the player window: borderless, the player's size.
        playerWindow = std::make_unique<win::WindowWidget>();
        playerWindow->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        playerWindow->setFixedSize(kPlayerSize);
    }

    void TearDown() override {
        DestroySearchWindow(client);
        playerWindow.reset();
    }

    // The server's pixels per toolkit pixel.
    static int Scale() { return qRound(QGuiApplication::primaryScreen()->devicePixelRatio()); }
    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void ShowPlayerAt(QPoint place) {
        playerWindow->move(place);
        playerWindow->show();
        ASSERT_TRUE(WaitFor([&] {
            return playerWindow->windowHandle()->isExposed() &&
                   probe.WindowRect(Native(playerWindow.get())).x == place.x() * Scale();
        })) << "the player stand-in never showed at "
            << place.x() << "," << place.y();
    }

    // Opens the search window as the player's search button does, and waits until the
    // server shows it at the size the toolkit gave it.
    SearchWindow& OpenSearchWindow() {
        LoadSearchWindow(client, playerWindow->Handle());
        SearchWindow& window = *client.searchWindow;
        EXPECT_TRUE(WaitFor([&] {
            return WidgetOf(window)->windowHandle()->isExposed() &&
                   probe.WindowRect(Native(WidgetOf(window))).width ==
                       WidgetOf(window)->width() * Scale();
        })) << "the search window never showed";
        return window;
    }

    void CloseSearchWindow() {
        Button(client.searchWindow->closeButton)->click();
        ASSERT_TRUE(WaitFor([&] { return !client.searchWindow; }));
    }

    static xcb_window_t Native(const QWidget* widget) {
        return static_cast<xcb_window_t>(widget->winId());
    }

    static bool Inside(const XProbe::Rect& inner, const XProbe::Rect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y &&
               inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    }

    static std::string Describe(const XProbe::Rect& rect) {
        return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at " +
               std::to_string(rect.x) + "," + std::to_string(rect.y);
    }

    TempDir dir;
    // The player the catalogue lists chapters of: no window.
    PlayerSession session;
    XProbe probe;
    std::unique_ptr<win::WindowWidget> playerWindow;
    CatalogueClient client;
};

// Beside the player, on the side with room for the window and its frame, top edges
// level; with no room on either side (a small screen at scale 2), and near the
// bottom, inside the screen all the same.
TEST_F(SearchWindowOnXServer, OpensBesideThePlayerInsideTheScreen) {
    const QRect area = WorkArea();
    const int frameWidth = kAssumedWindowFrame.left + kAssumedWindowFrame.right;
    const int frameHeight = kAssumedWindowFrame.top + kAssumedWindowFrame.bottom;
    const struct {
        const char* name;
        QPoint player;  // in the toolkit's pixels
    } cases[] = {
        {"player at the left", {area.x() + 20, area.y() + area.height() / 4}},
        {"player at the right",
         {area.x() + area.width() - kPlayerSize.width() - 20, area.y() + area.height() / 4}},
        {"player at the bottom", {area.x() + 20, area.y() + area.height() - kPlayerSize.height()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPlayerAt(c.player);
        SearchWindow& window = OpenSearchWindow();
        const XProbe::Rect shown = probe.WindowRect(Native(WidgetOf(window)));
        const XProbe::Rect player = probe.WindowRect(Native(playerWindow.get()));
        EXPECT_TRUE(Inside(shown, probe.RootRect())) << Describe(shown);
        // The default size fits every screen this runs on, frame included.
        EXPECT_EQ(WidgetOf(window)->size(), QSize(340, 340));
        EXPECT_EQ(shown.height, 340 * Scale());

        const int outerWidth = WidgetOf(window)->width() + frameWidth;
        const int rightRoom = area.right() + 1 - (c.player.x() + kPlayerSize.width() + kBesideGap);
        const int leftRoom = c.player.x() - kBesideGap - area.x();
        if (rightRoom >= outerWidth) {
            EXPECT_GE(shown.x, player.x + player.width) << Describe(shown);
        } else if (leftRoom >= outerWidth) {
            EXPECT_LE(shown.x + shown.width, player.x) << Describe(shown);
        }
        if (area.height() - c.player.y() >= WidgetOf(window)->height() + frameHeight) {
            // Its frame's top (as assumed) level with the player's.
            EXPECT_EQ(shown.y, (c.player.y() + kAssumedWindowFrame.top) * Scale());
        }
        DestroySearchWindow(client);
        playerWindow->hide();
    }
}

// A resize through the window manager is the listener's: the lists take the room, and
// the size comes back with the next window. A size kept larger than the screen (or
// typed into the settings) is fitted into it, and the fitting is not kept.
TEST_F(SearchWindowOnXServer, KeepsTheListenersSizeWithinTheScreen) {
    const QRect area = WorkArea();
    ShowPlayerAt(area.topLeft() + QPoint(10, 10));
    // A keyword: the results show, not the shelf.
    WriteSetting("key", "x");
    SearchWindow& window = OpenSearchWindow();
    const int booksHeight = List(window.bookList)->height();
    const int chaptersHeight = List(window.chapterListView)->height();
    const QSize chosen(std::min(600, area.width() - 60), std::min(520, area.height() - 40));
    ASSERT_GT(chosen.height(), 340);
    probe.ResizeWindow(Native(WidgetOf(window)), chosen.width() * Scale(),
                       chosen.height() * Scale());
    ASSERT_TRUE(WaitFor([&] { return WidgetOf(window)->size() == chosen; }))
        << WidgetOf(window)->width() << "x" << WidgetOf(window)->height();
    EXPECT_EQ(ReadSetting("searchwidth"), std::to_string(chosen.width()));
    EXPECT_EQ(ReadSetting("searchheight"), std::to_string(chosen.height()));
    EXPECT_GT(List(window.bookList)->height(), booksHeight);
    EXPECT_GT(List(window.chapterListView)->height(), chaptersHeight);
    EXPECT_EQ(List(window.bookList)->width(), chosen.width() - 20);

    CloseSearchWindow();
    EXPECT_EQ(WidgetOf(OpenSearchWindow())->size(), chosen);
    EXPECT_TRUE(Inside(probe.WindowRect(Native(WidgetOf(*client.searchWindow))), probe.RootRect()));
    CloseSearchWindow();

    for (const char* kept : {"4000", "99999999999"}) {
        SCOPED_TRACE(kept);
        WriteSetting("searchwidth", kept);
        WriteSetting("searchheight", kept);
        SearchWindow& fitted = OpenSearchWindow();
        const XProbe::Rect shown = probe.WindowRect(Native(WidgetOf(fitted)));
        EXPECT_TRUE(Inside(shown, probe.RootRect())) << Describe(shown);
        EXPECT_EQ(WidgetOf(fitted)->height(),
                  area.height() - kAssumedWindowFrame.top - kAssumedWindowFrame.bottom);
        // The server has reported the fitted size back by now; it is not a choice.
        ASSERT_TRUE(support::DispatchPostedMessages());
        EXPECT_EQ(ReadSetting("searchwidth"), kept);
        CloseSearchWindow();
    }
}

// A search the site does not answer leaves the earlier rows, greyed on the screen and
// explained in the status line, until a search succeeds.
TEST_F(SearchWindowOnXServer, AFailedSearchKeepsTheEarlierRowsGreyed) {
    demo_site::DemoSite site(demo_site::DemoSite::DefaultDataDirectory(),
                             demo_site::RequestLog::kQuiet);
    ASSERT_TRUE(site.Start(0)) << site.Error();
    WriteSetting("site", "127.0.0.1:" + std::to_string(site.Port()));
    ShowPlayerAt(WorkArea().topLeft() + QPoint(10, 10));
    SearchWindow& window = OpenSearchWindow();
    Edit(window.keywordBox)->setText(ToQString("三体"));
    Button(window.searchButton)->click();
    ASSERT_EQ(RowCount(window.bookList), 10);

    // The darkest pixel of the first row's title on the screen: text, black or grey.
    const auto darkestOfFirstRow = [&] {
        QTreeWidgetItem* first = List(window.bookList)->topLevelItem(0);
        const QRect row = List(window.bookList)->visualItemRect(first);
        const QPoint corner = List(window.bookList)->viewport()->mapToGlobal(row.topLeft());
        const std::vector<std::uint32_t> pixels =
            probe.ScreenPixels(corner.x() * Scale(), corner.y() * Scale(), row.width() * Scale(),
                               row.height() * Scale());
        int darkest = 255;
        for (std::uint32_t pixel : pixels)
            darkest = std::min<int>(
                darkest, std::max({pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF}));
        return darkest;
    };
    ASSERT_TRUE(WaitFor([&] { return darkestOfFirstRow() < 80; })) << darkestOfFirstRow();

    client.siteBase = "http://127.0.0.1:1";
    Edit(window.keywordBox)->setText(ToQString("刘慈欣"));
    Button(window.searchButton)->click();
    EXPECT_EQ(RowCount(window.bookList), 10);
    EXPECT_EQ(CellText(window.bookList, 0, kBookTitleColumn), "三体");
    EXPECT_TRUE(window.ShowsEarlierResults());
    EXPECT_EQ(window.StatusText(), "无法连接 127.0.0.1:1: 连接被拒绝，列表为上次的结果");
    EXPECT_TRUE(WaitFor([&] { return darkestOfFirstRow() > 120; })) << darkestOfFirstRow();

    ReadSiteBase(client);
    Button(window.searchButton)->click();
    EXPECT_EQ(RowCount(window.bookList), 7);
    EXPECT_FALSE(window.ShowsEarlierResults());
    EXPECT_TRUE(WaitFor([&] { return darkestOfFirstRow() < 80; })) << darkestOfFirstRow();
}

}  // namespace
