/*
 * Writes one PNG of the player window with the search window showing the shelf beside it, both
 * drawn from a program run in this process. Before the session exists it points the run directory
 * at a fresh temporary folder, starts the demo catalogue, stores its address and the search
 * window's size as settings, and fills the shelf. Once the message loop runs, a single queued call
 * waits for the player window to finish its transition, opens the second book found, marks three
 * new chapters and lets the windows settle before drawing both. Every path through that call ends
 * the program, so RunProgram returns and `result` stays 1 unless the picture was written.
 */
#include "shelf_picture.h"

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <functional>

#include "app/program.h"
#include "catalogue/book_page.h"
#include "catalogue/catalogue_client.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/search_window_handlers.h"
#include "catalogue/shelf_view.h"
#include "catalogue/site_search.h"
#include "demo_site.h"
#include "platform/fs/files.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/window_widget.h"
#include "player/chapter_news.h"
#include "player/player_session.h"
#include "player/player_window.h"
#include "state/book_places.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "state/shelf.h"
#include "web/text_codecs.h"

namespace {

using Clock = std::chrono::steady_clock;

// Around both windows and also between them, which is why the picture's width adds three margins
// and its height two.
constexpr int kMargin = 16;
const QColor kBackground(0xf4, 0xf4, 0xf4);
// One deadline, fixed when the queued call starts, is shared by every wait that follows.
constexpr std::chrono::seconds kDeadline(60);
// Messages are dispatched for this long after the last change, just before the windows are drawn.
constexpr int kSettleMs = 800;

// Dispatches messages in 20 ms slices while `done` is false; the deadline is checked only after a
// false check, so a condition that turns true just as time runs out still counts.
bool WaitUntil(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        if (Clock::now() > deadline) return false;
        win::DispatchMessagesFor(20);
    }
    return true;
}

// Returns false so that it can close an `a || Fail(...)` chain, or give 1 through the comma
// operator.
bool Fail(const char* what) {
    std::fprintf(stderr, "screenshot: %s\n", what);
    return false;
}

// Books listened to before, with their places and covers, and the still-published
// 三体II followed with three new chapters.
void FillShelf(const demo_site::DemoSite& site) {
    // For each book: its catalogue id, the chapter index and position stored as its place, and how
    // many chapters count as new.
    const struct {
        const char* id;
        int chapter;
        std::int64_t positionMs;
        int newChapters;
    } listened[] = {{"10004", 4, 312000, 0}, {"10003", 11, 750000, 0}, {"10001", 27, 95000, 0},
                    {"10002", 0, 0, 3}};
    // A starting stamp that rises by one per shelved entry, so the entries get increasing
    // `lastListened` values in array order.
    std::int64_t when = 1700000000;
    for (const auto& entry : listened) {
        const demo_site::Book* book = site.Books().Find(entry.id);
        // An id missing from the catalogue is skipped, and the shelf then holds fewer books.
        if (!book) continue;
        ShelfBook shelved;
        shelved.id = entry.id;
        // The catalogue's text is UTF-8; the shelf's is the program's.
        shelved.title = web::Utf8ToAnsi(book->title);
        shelved.author = web::Utf8ToAnsi(book->author);
        shelved.narrator = web::Utf8ToAnsi(book->narrator);
        shelved.finished = book->finished;
        shelved.followed = true;
        // The catalogue's current chapter count.
        shelved.knownChapters = static_cast<std::int32_t>(book->chapters.size());
        shelved.lastListened = when++;
        shelved.newChapters = entry.newChapters;
        PutBookFirst(shelved);
        WriteBookPlace(entry.id, {.chapterIndex = entry.chapter, .positionMs = entry.positionMs});
        // A missing cover file only leaves that book without a cover; nothing fails.
        if (const auto cover = fs::ReadWholeFile(demo_site::DemoSite::DefaultDataDirectory() + "/covers/" + entry.id + ".jpg"))
            KeepShelfCover(entry.id, *cover);
    }
}

// Opens 三体II (the second book found for "三体") as a listener would, and lets its
// chapters and cover come.
bool OpenOngoingBook(CatalogueClient& client, Clock::time_point deadline) {
    LoadSearchWindow(client, client.Player().skin.GetWindowHandle());
    SearchWindow* window = client.searchWindow.get();
    if (!window) return Fail("the search window did not open");
    auto* keywordBox = qobject_cast<QLineEdit*>(win::ControlWidget(window->keywordBox));
    auto* bookList = qobject_cast<QTreeWidget*>(win::ControlWidget(window->bookList));
    keywordBox->setText(QString::fromUtf8(u8"三体"));
    SearchFirstPage(client);
    // More than one row is needed because the row at index 1 is the one opened.
    if (!WaitUntil([&] { return RowCount(window->bookList) > 1; }, deadline))
        return Fail("the demo catalogue found no second book");
    bookList->setCurrentItem(bookList->topLevelItem(1));
    OpenSelectedBook(client);
    return WaitUntil(
               [&] {
                   // The pending cover fetch is waited out as well as the chapter list.
                   return !client.chapterListLoading && !CoverFetchPending(client) &&
                          client.Player().chapterList.Count() > 0;
               },
               deadline) ||
           Fail("the book's chapters did not come");
}

// An empty pixmap when the handle has no widget; WriteBoth reports that as a failure.
QPixmap Grab(win::HWND window) {
    QWidget* widget = win::WidgetFromHandle(window);
    return widget ? widget->grab() : QPixmap();
}

// The player is drawn on the left and the search window to its right, one margin further on; the
// picture is as tall as the taller of the two, so the shorter one leaves background below it.
bool WriteBoth(PlayerSession& session, SearchWindow& search, const QString& file) {
    const QPixmap player = Grab(session.skin.GetWindowHandle());
    const QPixmap shelf = Grab(search.Handle());
    if (player.isNull() || shelf.isNull()) return Fail("a window could not be drawn");
    QImage picture(player.width() + shelf.width() + 3 * kMargin,
                   std::max(player.height(), shelf.height()) + 2 * kMargin,
                   QImage::Format_RGB32);
    picture.fill(kBackground);
    QPainter painter(&picture);
    painter.drawPixmap(kMargin, kMargin, player);
    painter.drawPixmap(2 * kMargin + player.width(), kMargin, shelf);
    painter.end();
    return picture.save(file, "PNG") || Fail("could not write the picture");
}

}  // namespace

int WriteShelfPicture(int& argc, char** argv, const QString& file) {
    win::UserInterface userInterface(argc, argv, {.desktopName = "velmorandis"});
    QTemporaryDir runDirectory;
    if (!runDirectory.isValid()) return Fail("no temporary folder"), 1;
    fs::OverrideRunDirectory(runDirectory.path().toStdString());
    demo_site::DemoSite site(demo_site::DemoSite::DefaultDataDirectory(),
                             demo_site::RequestLog::kQuiet);
    if (!site.Start(0)) {
        std::fprintf(stderr, "screenshot: the demo catalogue did not start: %s\n",
                     site.Error().c_str());
        return 1;
    }
    // The port the site actually listens on, since Start was given 0.
    WriteSetting("site", "127.0.0.1:" + std::to_string(site.Port()));
    // Room for the shelf's four books.
    WriteSetting(kSearchWidthSetting, "400");
    WriteSetting(kSearchHeightSetting, "400");
    FillShelf(site);
    PlayerSession session;
    int result = 1;
    CatalogueClient catalogue;
    QTimer::singleShot(0, [&] {
        const Clock::time_point deadline = Clock::now() + kDeadline;
        const bool shown =
            WaitUntil([&] { return PlayerWindowExists() && session.skin.transitionTimerId == 0; },
                      deadline) ||
            Fail("the player window did not open");
        if (shown && OpenOngoingBook(catalogue, deadline)) {
            // What a check that found three new chapters of the open book leaves.
            TakeNewChapters(session, "10002", {}, session.chapterList.Count(), 3);
            SearchWindow& window = *catalogue.searchWindow;
            // Clears the keyword left in the box by the search in OpenOngoingBook.
            qobject_cast<QLineEdit*>(win::ControlWidget(window.keywordBox))->clear();
            win::DispatchMessagesFor(kSettleMs);
            if (WriteBoth(session, window, file)) result = 0;
        }
        // Reached on success and after every failure.
        EndProgram();
    });
    RunProgram(session, catalogue);
    return result;
}
