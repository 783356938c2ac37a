#include "catalogue/book_page.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "catalogue/chapter_pages.h"
#include "catalogue/page_patterns.h"
#include "catalogue/search_window.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_search.h"
#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"
#include "platform/win/window.h"
#include "player/playback.h"
#include "player/player_face.h"
#include "player/player_session.h"
#include "state/book_places.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "state/shelf.h"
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

// A cover request ended by a cancel (a close that stops a chapter list ends every
// request under way) is asked again, this many times in all.
constexpr int kCoverTries = 2;

// A cover's answer, from its request's thread.
struct CoverAnswer {
    std::string address;
    std::string referer;
    unsigned asked = 0;
    int triesLeft = 0;
    std::string book;
    std::string cover;
    web::RequestFailure failure;
};

}  // namespace

// Where covers' answers wait for the user-interface thread. Shared with the request
// threads: one may end after its client has gone, and its answer goes with the last
// holder.
struct CoverMailbox {
    std::mutex lock;
    std::vector<std::unique_ptr<CoverAnswer>> answers;
};

namespace {

void FetchCover(CatalogueClient& owner, std::string address, std::string referer, unsigned asked,
                int triesLeft);

// On the user-interface thread: the cover, stored as it came, empty included, and shown,
// while its book is still the open one ("albumid").
void TakeCover(CatalogueClient& owner, const CoverAnswer& answer) {
    if (answer.asked != owner.coversAsked || ProgramEnding() || !owner.session ||
        ReadSetting("albumid") != answer.book) {
        if (answer.asked == owner.coversAsked) owner.coverPending = false;
        return;
    }
    if (answer.failure.kind == web::RequestFailure::Kind::Cancelled && answer.triesLeft > 0) {
        FetchCover(owner, answer.address, answer.referer, answer.asked, answer.triesLeft);
        return;
    }
    owner.coverPending = false;
    if (answer.failure.kind == web::RequestFailure::Kind::Cancelled) return;
    fs::WriteWholeFile(CachePath(kCoverCache), answer.cover);
    KeepShelfCover(answer.book, answer.cover);
    ShowBook(owner.Player(),
             {.cover = ShownBook::Cover{fs::ReadWholeFile(CachePath(kCoverCache))}});
}

// Tells the client's hidden window that answers wait in its mailbox.
constexpr win::UINT kCoverArrived = win::WM_APP + 1;

// The client's hidden window, made on the user-interface thread when the first cover is
// asked for and destroyed with the client: a request may end after every other window
// has gone.
win::HWND CoverReceiver(CatalogueClient& owner) {
    if (owner.coverReceiver) return owner.coverReceiver;
    owner.coverMailbox = std::make_shared<CoverMailbox>();
    owner.coverReceiver = win::CreateWindowEx(
        0, "", static_cast<win::DWORD>(win::WS_POPUP), 0, 0, 1, 1,
        [&owner](win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
            if (message != kCoverArrived) return win::DefWindowProc(hwnd, message, wParam, lParam);
            std::vector<std::unique_ptr<CoverAnswer>> arrived;
            {
                const std::lock_guard guard(owner.coverMailbox->lock);
                arrived.swap(owner.coverMailbox->answers);
            }
            for (const std::unique_ptr<CoverAnswer>& answer : arrived) TakeCover(owner, *answer);
            return win::LRESULT{0};
        });
    return owner.coverReceiver;
}

// The request runs on a thread of its own, so that the user-interface thread's own
// waits (the chapter list's pages) never wait for it, nor it for them; its answer
// goes into the client's mailbox, and a posted message says so.
void FetchCover(CatalogueClient& owner, std::string address, std::string referer, unsigned asked,
                int triesLeft) {
    owner.coverPending = true;
    const win::HWND receiver = CoverReceiver(owner);
    std::shared_ptr<CoverMailbox> mailbox = owner.coverMailbox;
    auto answer = std::make_unique<CoverAnswer>(CoverAnswer{.address = std::move(address),
                                                            .referer = std::move(referer),
                                                            .asked = asked,
                                                            .triesLeft = triesLeft - 1,
                                                            .book = ReadSetting("albumid")});
    std::thread([receiver, mailbox = std::move(mailbox), answer = std::move(answer)]() mutable {
        answer->cover =
            FetchBytes(answer->address, answer->referer, web::kCoverDeadline, &answer->failure);
        {
            const std::lock_guard guard(mailbox->lock);
            mailbox->answers.push_back(std::move(answer));
        }
        win::PostMessage(receiver, kCoverArrived, 0, 0);
    }).detach();
}

}  // namespace

void FetchCoverBeside(CatalogueClient& client, const std::string& address,
                      const std::string& referer) {
    FetchCover(client, address, referer, ++client.coversAsked, kCoverTries);
}

bool CoverFetchPending(const CatalogueClient& client) {
    return client.coverPending;
}

BookPage ReadBookPage(const std::string& page) {
    return {.finished = text::FindAnsi(page, kFinishedWord) != std::string::npos,
            .statedCount =
                text::LeadingInteger(web::TextBetween(page, kStatedCountLeft, kStatedCountRight)),
            .coverAddress = CoverAddress(page)};
}

namespace {

// The player takes the book: its settings, its title and publication state, and its
// cover, which comes beside the chapter list. The book open until now keeps its place,
// to come back to.
void ShowOpenedBook(CatalogueClient& client, const BookEntry& book, const BookPage& page,
                    bool sameBook, const std::string& bookAddress) {
    WriteSetting("serialize", page.finished ? "0" : "1");
    // Its stream closes: nothing of it plays on under the new book's title.
    if (!sameBook) LeaveBook(client.Player());
    WriteSetting("album", book.title);
    WriteSetting("albumid", book.id);
    // For the desktop's media controls, which name who reads and who wrote it.
    WriteSetting("author", book.author);
    WriteSetting("narrator", book.narrator);
    ShowBook(client.Player(), {.publication = page.finished ? ShownBook::Publication::Finished
                                                            : ShownBook::Publication::Ongoing,
                               .title = book.title});
    // The cover comes beside the chapter list, never before it: one that is slow or
    // never ends must not hold the book's chapters. Until it comes the player shows the
    // default cover, and the cache holds none, so that a start meanwhile shows no other
    // book's cover.
    if (!sameBook) {
        fs::WriteWholeFile(CachePath(kCoverCache), "");
        ShowBook(client.Player(), {.cover = ShownBook::Cover{std::nullopt}});
    }
    FetchCoverBeside(client, page.coverAddress, bookAddress);
}

// A book other than the open one: its cached chapters, all of which become
// chapterList even when the window closes while they are listed, and the chapter the
// listener stopped at in it (or the first) becomes the current one, stopped.
void ListCachedChapters(CatalogueClient& client, const SearchWindowRef& window,
                        const std::string& albumId) {
    SupersedeChapterLoading(client);
    if (SearchWindowStillOpen(window)) window->ClearChapters();
    ChapterList cached;
    const std::optional<std::string> cacheFile = ChapterListCacheFile(albumId);
    if (cacheFile) cached = ChapterList::FromCacheFile(*cacheFile).value_or(ChapterList());
    ListChapters(window, cached);
    client.Player().chapterList = cached;
    const std::int32_t index = EnterBookPlace(client.Player(), albumId);
    if (SearchWindowStillOpen(window)) window->SetStatePicture(index, kStateStop);
}

// Chapters the list lacks come from the site; a list that has them all says how many.
void CompleteChapterList(CatalogueClient& client, const SearchWindowRef& window,
                         const std::string& albumId, int statedCount) {
    if (SearchWindowStillOpen(window) && statedCount > window->Chapters().Count()) {
        LoadChapterPages(client, albumId, statedCount);
        // A book that had no chapters gets its current one once they have come.
        if (EnterListedBook(client.Player(), albumId) && SearchWindowStillOpen(window))
            window->SetStatePicture(client.Player().chapterIndex, kStateStop);
    } else if (SearchWindowStillOpen(window)) {
        window->ShowStatus("已载入 " + std::to_string(window->Chapters().Count()) + " 集");
        window->ShowHint(kStatusLinger);
    }
}

}  // namespace

void OpenSelectedBook(CatalogueClient& client) {
    const SearchWindowRef window(client);
    if (!window) return;
    const int row = window->SelectedBookRow();
    if (row < 0) return;
    // Input waiting since the double-click is handled first; it may close the window.
    web::PumpPendingInput();
    if (!SearchWindowStillOpen(window) || !window->Books().At(row)) return;
    const BookEntry book = *window->Books().At(row);
    // The book page, with the search as its referrer.
    const std::string keyword =
        web::UrlEncode(window->Keyword(), {.keepUnreserved = true, .utf8 = true});
    OpenBook(client, book, client.siteBase + "/search/book/" + keyword, row);
}

void OpenBook(CatalogueClient& client, const BookEntry& book, const std::string& referer,
              int row) {
    const SearchWindowRef window(client);
    const std::string bookAddress = book.PageAddress(client.siteBase);
    std::optional<BusyStatus> busy;
    busy.emplace(window, "正在打开 " + book.title + "…");
    web::RequestFailure failure;
    const std::string page = FetchPage(bookAddress, referer, &failure);
    // A quit during the request leaves the settings and the caches as they were, and so
    // does a book page that did not come: the open book and its place stay.
    if (ProgramEnding()) return;
    if (failure) {
        if (SearchWindowStillOpen(window))
            window->ShowStatus(FailureText(client.siteBase, failure));
        return;
    }
    // From here until the new book's first chapter is current, the settings and the
    // list are half the old book's and half the new one's: the playback sequence
    // waits.
    std::optional<PlaybackSequenceHold> hold;
    hold.emplace(client.Player());
    const BookPage read = ReadBookPage(page);
    // The same book is the same id, wherever a search has put its row.
    const bool sameBook = book.id == ReadSetting("albumid");
    ShowOpenedBook(client, book, read, sameBook, bookAddress);
    // The check mark is on this book's row.
    if (row >= 0) WriteSetting("searchid", std::to_string(row));
    // The window may have closed while the book page came; the book opens all the same.
    if (SearchWindowStillOpen(window)) window->MarkBook(book.id);
    // The same book again keeps its list and chapter; only missing chapters are
    // fetched.
    if (!sameBook) ListCachedChapters(client, window, book.id);
    busy.reset();
    hold.reset();
    FlushSettings();
    CompleteChapterList(client, window, book.id, read.statedCount);
}
