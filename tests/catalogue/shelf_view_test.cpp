// The shelf in the search window: a book leaves it by Delete or its row's menu, and a
// book of the results joins it, followed, from its row's menu without being played.

#include "catalogue/shelf_view.h"

#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <optional>

#include "catalogue/search_cache.h"
#include "catalogue_fixture.h"
#include "platform/win/dialogs.h"
#include "platform/win/menus.h"
#include "platform/win/timers.h"
#include "state/book_places.h"
#include "state/shelf.h"

namespace {

class ShelfViewTest : public CatalogueTest {
  protected:
    win::HWND ShelfList() const {
        return win::GetDlgItem(client.searchWindow->Handle(), kShelfListId);
    }

    // Right-clicks the row of `list` and chooses `command` from the menu that opens (0:
    // dismisses it); the menu's texts, empty when none opened.
    static std::vector<std::string> RightClickRow(win::HWND list, int row, win::UINT command) {
        QTreeWidget* view = List(list);
        QTreeWidgetItem* item = view->topLevelItem(row);
        if (!item) return {};
        const QPoint at = view->visualItemRect(item).center();
        std::vector<std::string> texts;
        const auto deadline = std::chrono::steady_clock::now() + support::kDefaultDeadline;
        // The menu is modal: it is read and chosen from a timer inside its own loop.
        const win::UINT_PTR timer =
            win::SetTimer(nullptr, 0, 20, [&](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
                const win::HMENU open = win::GetTrackedMenu();
                if (!open) return;
                if (texts.empty()) {
                    for (int item = 0; item < win::GetMenuItemCount(open); ++item)
                        texts.push_back(win::GetMenuString(open, item, win::MF_BYPOSITION));
                    if (command != 0)
                        win::ChooseTrackedMenuItem(command);
                    else
                        win::EndMenu();
                } else if (std::chrono::steady_clock::now() > deadline) {
                    win::EndMenu();
                }
            });
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
        win::KillTimer(nullptr, timer);
        return texts;
    }

    static ShelfBook Book(std::string id, std::string title, std::int64_t lastListened) {
        return {.id = std::move(id),
                .title = std::move(title),
                .author = "作者",
                .narrator = "播音",
                .followed = true,
                .knownChapters = 40,
                .lastListened = lastListened};
    }
};

// Delete on a shelf row takes exactly that book away, its place kept; the shelf file
// says so after a restart; the row's menu removes another the same way.
TEST_F(ShelfViewTest, DeleteOrTheMenuRemovesExactlyThatBook) {
    // A neighbour whose title holds the file's separators stays as it was.
    const ShelfBook oldest = Book("20001", "甲\t%0A\n", 100);
    const ShelfBook middle = Book("20002", "乙", 200);
    const ShelfBook newest = Book("20003", "丙", 300);
    for (const ShelfBook& book : {oldest, middle, newest}) PutBookFirst(book);
    BookPlace place;
    place.chapterIndex = 5;
    place.positionMs = 61000;
    WriteBookPlace("20002", place);

    LoadSearchWindow(client, nullptr);
    ASSERT_TRUE(ShelfShown(client));
    ASSERT_EQ(RowCount(ShelfList()), 3);
    QTreeWidget* view = List(ShelfList());
    view->setCurrentItem(view->topLevelItem(1));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(ReadShelf(), (std::vector<ShelfBook>{newest, oldest}));
    // On screen at once, and the row below is the current one.
    ASSERT_EQ(RowCount(ShelfList()), 2);
    EXPECT_EQ(CellText(ShelfList(), 1, kShelfIdColumn), "20001");
    EXPECT_EQ(SelectedRow(ShelfList()), 1);
    // Its place stays, for when it is opened again.
    ASSERT_TRUE(ReadBookPlace("20002"));
    EXPECT_EQ(ReadBookPlace("20002")->positionMs, 61000);
    // Nothing was opened or played, and the site was not asked.
    EXPECT_EQ(ReadSetting("albumid"), "");
    EXPECT_FALSE(session.playRequested);
    EXPECT_TRUE(site->Requests().empty());

    // A restart: another client and window read the shelf from its file.
    DestroySearchWindow(client);
    CatalogueClient restarted;
    restarted.session = &session;
    LoadSearchWindow(restarted, nullptr);
    const win::HWND shelf = win::GetDlgItem(restarted.searchWindow->Handle(), kShelfListId);
    ASSERT_EQ(RowCount(shelf), 2);
    EXPECT_EQ(CellText(shelf, 0, kShelfIdColumn), "20003");

    const std::vector<std::string> menu = RightClickRow(shelf, 0, kRemoveFromShelfCommand);
    EXPECT_EQ(menu, (std::vector<std::string>{"播放\tEnter", "", "从书架移除\tDel"}));
    EXPECT_EQ(ReadShelf(), (std::vector<ShelfBook>{oldest}));
    EXPECT_EQ(RowCount(shelf), 1);
    // Dismissing the menu removes nothing.
    EXPECT_FALSE(RightClickRow(shelf, 0, 0).empty());
    EXPECT_EQ(ReadShelf(), (std::vector<ShelfBook>{oldest}));
    DestroySearchWindow(restarted);
}

// "加入书架" on a result: the book's page and cover are fetched, the book goes first on
// the shelf, followed, with the page's count and state, never listened to; nothing is
// opened or played. A page that does not come leaves the shelf as it was.
TEST_F(ShelfViewTest, FollowFromTheResultsWithoutPlaying) {
    fs::WriteWholeFile(CachePath(kSearchCache),
                       "10001|三体|刘慈欣|林远航*10002|三体II：黑暗森林|刘慈欣|林远航");
    WriteSetting("key", "三体");
    const ShelfBook listened = Book("20001", "乙", 100);
    PutBookFirst(listened);
    LoadSearchWindow(client, nullptr);
    ASSERT_FALSE(ShelfShown(client));
    ASSERT_EQ(RowCount(client.searchWindow->bookList), 2);

    const std::vector<std::string> menu =
        RightClickRow(client.searchWindow->bookList, 1, kFollowBookCommand);
    EXPECT_EQ(menu, (std::vector<std::string>{"打开\tEnter", "加入书架"}));
    const std::vector<ShelfBook> shelf = ReadShelf();
    ASSERT_EQ(shelf.size(), 2u);
    EXPECT_EQ(shelf[0], (ShelfBook{.id = "10002",
                                   .title = "三体II：黑暗森林",
                                   .author = "刘慈欣",
                                   .narrator = "林远航",
                                   .finished = false,
                                   .followed = true,
                                   .knownChapters = 36,
                                   .lastListened = 0,
                                   .newChapters = 0}));
    EXPECT_EQ(shelf[1], listened);
    EXPECT_TRUE(fs::FileExists(CachePath(ShelfCoverFile("10002"))));
    EXPECT_EQ(RequestsTo("/book/").size(), 1u);
    EXPECT_EQ(RequestsTo("/cover/").size(), 1u);
    // Not opened, not played, no chapter asked for.
    EXPECT_EQ(ReadSetting("albumid"), "");
    EXPECT_FALSE(session.playRequested);
    EXPECT_TRUE(RequestsTo("/ajax/").empty());
    EXPECT_TRUE(RequestsTo("/audio/").empty());
    EXPECT_EQ(client.searchWindow->StatusText(), "已加入书架：三体II：黑暗森林");

    // On the shelf as never heard, its cover shown.
    ShowShelf(client, true);
    ASSERT_EQ(RowCount(ShelfList()), 2);
    EXPECT_EQ(CellText(ShelfList(), 0, kShelfPlaceColumn), "未收听 / 共36集");
    EXPECT_GE(CellPicture(ShelfList(), 0, kShelfTitleColumn), 0);

    // The site unreachable: the shelf stays as it was, and the status says why.
    ShowShelf(client, false);
    client.siteBase = "http://127.0.0.1:1";
    RightClickRow(client.searchWindow->bookList, 0, kFollowBookCommand);
    EXPECT_EQ(ReadShelf(), shelf);
    EXPECT_EQ(client.searchWindow->StatusText(), "无法连接 127.0.0.1:1: 连接被拒绝");
}

}  // namespace
