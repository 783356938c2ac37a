#include "catalogue/book_page.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QObject>
#include <optional>
#include <string_view>
#include <thread>

#include "catalogue/chapter_pages.h"
#include "catalogue/list_view.h"
#include "catalogue/page_patterns.h"
#include "catalogue/search_window.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_search.h"
#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"
#include "player/playback.h"
#include "player/player_face.h"
#include "player/player_session.h"
#include "state/book_places.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "web/message_waits.h"
#include "web/text_codecs.h"
#include "web/text_helpers.h"

namespace {

// The cover's address between the page's markers, with line breaks, tabs and the
// picture tag's opening taken out.
std::string CoverAddress(const std::string& page) {
    const std::string between = web::TextBetween(page, kCoverLeft, kCoverRight);
    return web::Trim(web::ReplaceEach(between,
                                      {{"\t", ""}, {"\n", ""}, {"\r", ""}, {kCoverRemoved, ""}},
                                      text::LetterCase::Ignore));
}

// Counts the covers asked for: only the answer to the last one is taken, so a cover
// that comes after another book was opened is not shown with it. User-interface thread.
unsigned coversAsked = 0;
bool coverPending = false;
// A cover request ended by a cancel (a close that stops a chapter list ends every
// request under way) is asked again, this many times in all.
constexpr int kCoverTries = 2;

void FetchCover(std::string address, std::string referer, unsigned asked, int triesLeft);

// On the user-interface thread: the cover, stored as it came, empty included, and shown,
// while its book is still the open one ("albumid").
void TakeCover(const std::string& address, const std::string& referer, unsigned asked,
               int triesLeft, const std::string& book, const std::string& cover,
               const web::RequestFailure& failure) {
    if (asked != coversAsked || ProgramEnding() || ReadSetting("albumid") != book) {
        if (asked == coversAsked) coverPending = false;
        return;
    }
    if (failure.kind == web::RequestFailure::Kind::Cancelled && triesLeft > 0) {
        FetchCover(address, referer, asked, triesLeft);
        return;
    }
    coverPending = false;
    if (failure.kind == web::RequestFailure::Kind::Cancelled) return;
    fs::WriteWholeFile(CachePath(kCoverCache), cover);
    ShowBook(CataloguePlayer(),
             {.cover = ShownBook::Cover{fs::ReadWholeFile(CachePath(kCoverCache))}});
}

// Where a cover's answer is handed to the user-interface thread; made there once and
// never destroyed, since a request may end after any window has gone.
QObject* CoverReceiver() {
    static QObject* const receiver = new QObject;
    return receiver;
}

// The request runs on a thread of its own, so that the user-interface thread's own
// waits (the chapter list's pages) never wait for it, nor it for them; its answer
// comes back as a queued call.
void FetchCover(std::string address, std::string referer, unsigned asked, int triesLeft) {
    coverPending = true;
    QObject* const receiver = CoverReceiver();
    const std::string book = ReadSetting("albumid");
    std::thread([=] {
        web::RequestFailure failure;
        std::string cover = FetchBytes(address, referer, web::kCoverDeadline, &failure);
        QMetaObject::invokeMethod(
            receiver,
            [=, cover = std::move(cover)] {
                TakeCover(address, referer, asked, triesLeft - 1, book, cover, failure);
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace

void FetchCoverBeside(const std::string& address, const std::string& referer) {
    FetchCover(address, referer, ++coversAsked, kCoverTries);
}

bool CoverFetchPending() {
    return coverPending;
}

void OpenSelectedBook() {
    const QPointer<SearchWindow> window = searchWindow;
    if (!window) return;
    // The selected book.
    const int row = SelectedRow(window->bookList);
    if (row < 0) return;
    // Input waiting since the double-click is handled first; it may close the window.
    web::PumpPendingInput();
    if (!SearchWindowStillOpen(window)) return;
    // The book's id and page address.
    const std::string albumId = CellText(window->bookList, row, kBookIdColumn);
    const std::string bookAddress = siteBase + "/book/" + albumId;
    // The book page, with the search as its referrer.
    const std::string keyword = web::UrlEncode(FromQString(window->keywordBox->text()),
                                               {.keepUnreserved = true, .utf8 = true});
    const std::string title = CellText(window->bookList, row, kBookTitleColumn);
    const std::string author = CellText(window->bookList, row, kAuthorColumn);
    const std::string narrator = CellText(window->bookList, row, kNarratorColumn);
    std::optional<BusyStatus> busy;
    busy.emplace(window, "正在打开 " + title + "…");
    web::RequestFailure failure;
    const std::string page = FetchPage(bookAddress, siteBase + "/search/book/" + keyword, &failure);
    // A quit during the request leaves the settings and the caches as they were, and so
    // does a book page that did not come: the open book and its place stay.
    if (ProgramEnding()) return;
    if (failure) {
        if (SearchWindowStillOpen(window)) window->ShowStatus(FailureText(failure));
        return;
    }
    // From here until the new book's first chapter is current, the settings and the
    // list are half the old book's and half the new one's: the playback sequence
    // waits.
    std::optional<PlaybackSequenceHold> hold;
    hold.emplace(CataloguePlayer());
    // Finished or still being published, and the chapter count the page states.
    const bool finished = text::FindAnsi(page, kFinishedWord) != std::string::npos;
    WriteSetting("serialize", finished ? "0" : "1");
    const int statedCount =
        text::LeadingInteger(web::TextBetween(page, kStatedCountLeft, kStatedCountRight));
    // The title. The book open until now keeps its place, to come back to.
    // The same book is the same id, wherever a search has put its row.
    const bool sameBook = albumId == ReadSetting("albumid");
    // Its stream closes: nothing of it plays on under the new book's title.
    if (!sameBook) LeaveBook(CataloguePlayer());
    WriteSetting("album", title);
    WriteSetting("albumid", albumId);
    // For the desktop's media controls, which name who reads and who wrote it.
    WriteSetting("author", author);
    WriteSetting("narrator", narrator);
    ShowBook(CataloguePlayer(), {.publication = finished ? ShownBook::Publication::Finished
                                                         : ShownBook::Publication::Ongoing,
                                 .title = title});
    // The cover comes beside the chapter list, never before it: one that is slow or
    // never ends must not hold the book's chapters. Until it comes the player shows the
    // default cover, and the cache holds none, so that a start meanwhile shows no other
    // book's cover.
    if (!sameBook) {
        fs::WriteWholeFile(CachePath(kCoverCache), "");
        ShowBook(CataloguePlayer(), {.cover = ShownBook::Cover{std::nullopt}});
    }
    FetchCoverBeside(CoverAddress(page), bookAddress);

    // The check mark is on this book's row.
    WriteSetting("searchid", std::to_string(row));
    // The window may have closed while the book page came; the book opens all the same.
    if (SearchWindowStillOpen(window)) window->MarkBook(albumId);
    // The same book again keeps its list and chapter; only missing chapters are
    // fetched.
    if (!sameBook) {
        // The cached chapters: all of them become chapterList, even when the window
        // closes while they are listed.
        SupersedeChapterLoading();
        if (SearchWindowStillOpen(window)) window->ClearChapters();
        ChapterList cached;
        const std::optional<std::string> cacheFile = ChapterListCacheFile(albumId);
        if (cacheFile) cached = ChapterList::FromCacheFile(*cacheFile).value_or(ChapterList());
        ListChapters(window, cached);
        CataloguePlayer().chapterList = cached;
        // The chapter the listener stopped at in this book, or the first, becomes the
        // current one, stopped.
        const std::int32_t index = EnterBookPlace(CataloguePlayer(), albumId);
        if (SearchWindowStillOpen(window)) window->SetStatePicture(index, kStateStop);
    }
    busy.reset();
    hold.reset();
    FlushSettings();
    // Chapters the list lacks come from the site.
    if (SearchWindowStillOpen(window) && statedCount > window->Chapters().Count()) {
        LoadChapterPages(albumId, statedCount);
        // A book that had no chapters gets its current one once they have come.
        if (EnterListedBook(CataloguePlayer(), albumId) && SearchWindowStillOpen(window))
            window->SetStatePicture(CataloguePlayer().chapterIndex, kStateStop);
    } else if (SearchWindowStillOpen(window)) {
        window->ShowStatus("已载入 " + std::to_string(window->Chapters().Count()) + " 集");
        window->ShowHint(kStatusLinger);
    }
}
