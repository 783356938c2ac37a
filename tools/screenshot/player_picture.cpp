#include "player_picture.h"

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
#include "catalogue/chapter_pages.h"
#include "catalogue/list_view.h"
#include "catalogue/search_window.h"
#include "catalogue/search_window_handlers.h"
#include "catalogue/site_search.h"
#include "demo_site.h"
#include "platform/fs/files.h"
#include "platform/win/message_loop.h"
#include "platform/win/message_pump.h"
#include "platform/win/window_widget.h"
#include "player/listening.h"
#include "player/playback.h"
#include "player/player_session.h"
#include "player/player_window.h"
#include "skin/skin_engine.h"
#include "state/program_exit.h"
#include "state/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Plain space around the window, in the colour of an empty desktop (as the menu's).
constexpr int kMargin = 16;
const QColor kBackground(0xf4, 0xf4, 0xf4);
// Long enough for a slow start under a virtual display, short enough to fail plainly.
constexpr std::chrono::seconds kDeadline(60);
// How long the window stands still before it is drawn, for the frames after a change.
constexpr int kSettleMs = 600;

// Dispatches messages until `done`, or until the deadline; false then.
bool WaitUntil(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        if (Clock::now() > deadline) return false;
        win::DispatchMessagesFor(20);
    }
    return true;
}

bool Fail(const char* what) {
    std::fprintf(stderr, "screenshot: %s\n", what);
    return false;
}

// Opens the first book found for "三体" from the search window, as a listener would,
// then closes the window once the chapter list is in.
bool OpenDemoBook(CatalogueClient& client, Clock::time_point deadline) {
    LoadSearchWindow(client, client.Player().skin.GetWindowHandle());
    SearchWindow* window = client.searchWindow.get();
    if (!window) return Fail("the search window did not open");
    auto* keywordBox = qobject_cast<QLineEdit*>(win::ControlWidget(window->keywordBox));
    auto* bookList = qobject_cast<QTreeWidget*>(win::ControlWidget(window->bookList));
    keywordBox->setText(QString::fromUtf8(u8"三体"));
    SearchFirstPage(client);
    if (!WaitUntil([&] { return RowCount(window->bookList) > 0; }, deadline))
        return Fail("the demo catalogue found no book");
    bookList->setCurrentItem(bookList->topLevelItem(0));
    OpenSelectedBook(client);
    if (!WaitUntil(
            [&] { return !client.chapterListLoading && client.Player().chapterList.Count() > 0; },
            deadline))
        return Fail("the book's chapters did not come");
    CloseSearchWindow(client);
    return true;
}

// The last chapter, heard from a moment before its end: the book ends.
bool PlayToTheBooksEnd(PlayerSession& session, Clock::time_point deadline) {
    session.chapterIndex = session.chapterList.Count() - 1;
    StartChapter(session);
    if (!WaitUntil(
            [&] {
                return session.player.Mode() == StreamMode::Playing && ChapterLengthMs(session) > 0;
            },
            deadline))
        return Fail("the last chapter did not play");
    SeekChapterTo(session, ChapterLengthMs(session) - 1500);
    return WaitUntil([&] { return session.timeText == kBookFinishedText; }, deadline) ||
           Fail("the book did not end");
}

// A chapter playing, the sleep timer set to half an hour and counting.
bool PlayWithTheSleepTimer(PlayerSession& session, Clock::time_point deadline) {
    PlayPressed(session);
    if (!WaitUntil(
            [&] {
                return session.player.Mode() == StreamMode::Playing &&
                       session.player.GetPositionMs() > 0;
            },
            deadline))
        return Fail("the chapter did not play");
    SetSleepTimer(session, {.minutes = 30});
    const std::string set = SleepTimerText(session);
    return WaitUntil([&] { return SleepTimerText(session) != set; }, deadline) ||
           Fail("the sleep timer did not count");
}

bool WritePlayer(PlayerSession& session, const QString& file) {
    QWidget* playerWindow = win::WidgetFromHandle(session.skin.GetWindowHandle());
    if (!playerWindow) return Fail("no player window");
    const QPixmap drawn = playerWindow->grab();
    QImage picture(drawn.size() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_RGB32);
    picture.fill(kBackground);
    QPainter painter(&picture);
    painter.drawPixmap(kMargin, kMargin, drawn);
    painter.end();
    return picture.save(file, "PNG") || Fail("could not write the picture");
}

}  // namespace

int WritePlayerPicture(int& argc, char** argv, const QString& state, const QString& file) {
    if (state != "book-end" && state != "sleep-timer") {
        std::fprintf(stderr, "screenshot: --player takes book-end or sleep-timer\n");
        return 2;
    }
    win::UserInterface userInterface(argc, argv, {.desktopName = "velmorandis"});
    // A run directory of its own: nothing of the user's settings is read or changed.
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
    WriteSetting("site", "127.0.0.1:" + std::to_string(site.Port()));
    PlayerSession session;
    int result = 1;
    CatalogueClient catalogue;
    QTimer::singleShot(0, [&] {
        const Clock::time_point deadline = Clock::now() + kDeadline;
        const bool shown =
            WaitUntil([&] { return PlayerWindowExists() && session.skin.transitionTimerId == 0; },
                      deadline) ||
            Fail("the player window did not open");
        const bool ready = shown && OpenDemoBook(catalogue, deadline) &&
                           (state == "book-end" ? PlayToTheBooksEnd(session, deadline)
                                                : PlayWithTheSleepTimer(session, deadline));
        if (ready) {
            win::DispatchMessagesFor(kSettleMs);
            if (WritePlayer(session, file)) result = 0;
        }
        SetSleepTimer(session, {});
        EndProgram();
    });
    RunProgram(session, catalogue);
    return result;
}
