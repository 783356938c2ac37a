#include "catalogue/book_page.h"

#include <QLineEdit>
#include <optional>
#include <string_view>

#include "catalogue/chapter_pages.h"
#include "catalogue/list_view.h"
#include "catalogue/page_patterns.h"
#include "catalogue/search_window.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_search.h"
#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"
#include "player/playback.h"
#include "player/player_layout.h"
#include "player/player_state.h"
#include "state/book_places.h"
#include "state/process_objects.h"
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

}  // namespace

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
    hold.emplace();
    // Finished or still being published, and the chapter count the page states.
    const bool finished = text::FindAnsi(page, kFinishedWord) != std::string::npos;
    WriteSetting("serialize", finished ? "0" : "1");
    const int statedCount =
        text::LeadingInteger(web::TextBetween(page, kStatedCountLeft, kStatedCountRight));
    // The title. The book open until now keeps its place, to come back to.
    // The same book is the same id, wherever a search has put its row.
    const bool sameBook = albumId == ReadSetting("albumid");
    // Its stream closes: nothing of it plays on under the new book's title.
    if (!sameBook) LeaveBook();
    WriteSetting("album", title);
    WriteSetting("albumid", albumId);
    // For the desktop's media controls, which name who reads and who wrote it.
    WriteSetting("author", author);
    WriteSetting("narrator", narrator);
    ShowBook({.publication =
                  finished ? ShownBook::Publication::Finished : ShownBook::Publication::Ongoing,
              .title = title});
    // The cover, stored as it comes, empty included.
    const std::string cover = FetchBytes(CoverAddress(page), bookAddress, web::kCoverDeadline);
    if (ProgramEnding()) return;
    fs::WriteWholeFile(CachePath(kCoverCache), cover);

    // The check mark is on this book's row.
    WriteSetting("searchid", std::to_string(row));
    window->MarkBook(albumId);
    // The same book again keeps its list and chapter; only missing chapters are
    // fetched.
    if (!sameBook) {
        // The cover as the cache file now holds it.
        ShowBook({.cover = ShownBook::Cover{fs::ReadWholeFile(CachePath(kCoverCache))}});
        // The cached chapters: all of them become chapterList, even when the window
        // closes while they are listed.
        SupersedeChapterLoading();
        window->ClearChapters();
        ChapterList cached;
        const std::optional<std::string> cacheFile = ChapterListCacheFile(albumId);
        if (cacheFile) cached = ChapterList::FromCacheFile(*cacheFile).value_or(ChapterList());
        ListChapters(window, cached);
        chapterList = cached;
        // The chapter the listener stopped at in this book, or the first, becomes the
        // current one, stopped.
        const std::int32_t index = EnterBookPlace(albumId);
        if (SearchWindowStillOpen(window)) window->SetStatePicture(index, kStateStop);
    }
    busy.reset();
    hold.reset();
    FlushSettings();
    // Chapters the list lacks come from the site.
    if (SearchWindowStillOpen(window) && statedCount > window->Chapters().Count()) {
        LoadChapterPages(albumId, statedCount);
        // A book that had no chapters gets its current one once they have come.
        if (EnterListedBook(albumId) && SearchWindowStillOpen(window))
            window->SetStatePicture(chapterIndex, kStateStop);
    } else if (SearchWindowStillOpen(window)) {
        window->ShowStatus("已载入 " + std::to_string(window->Chapters().Count()) + " 集");
        window->ShowHint(kStatusLinger);
    }
}
