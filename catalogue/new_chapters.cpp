/*
 * Runs NewChapterWatch on a timer that Arm sets anew each time. Tick queues a round of followed,
 * unfinished shelf books, or the caught-up book, then begins the next check and makes at most one
 * request per tick. A check fetches the book page first (TakeBookPage), then playlist pages
 * (TakePlaylistPage), each request spaced by requestSpacing from the last. EndCheck joins the
 * chapters found to the cache and updates the shelf. Timer and playback callbacks reach the watch
 * only through a weak pointer to `self`, which the destructor nulls.
 */
#include "catalogue/new_chapters.h"

#include <algorithm>

#include "catalogue/book_page.h"
#include "catalogue/chapter_pages.h"
#include "catalogue/page_patterns.h"
#include "catalogue/search_window.h"
#include "catalogue/shelf_view.h"
#include "platform/fs/files.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_search.h"
#include "platform/bus/notifications.h"
#include "platform/win/timers.h"
#include "player/chapter_news.h"
#include "player/playback.h"
#include "player/player_session.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "state/shelf.h"
#include "state/stored_text.h"
#include "web/regex_matcher.h"
#include "web/text_codecs.h"

namespace {

using Clock = std::chrono::steady_clock;

// A timer never waits longer than this at once (the platform's period is 32 bits of
// milliseconds); a later time is reached in several waits.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(1);

// The chapters of one playlist page, in order; an address that is no stream address is
// dropped with its name.
std::vector<ChapterEntry> PageChapters(const std::string& page) {
    web::RegexMatcher sources;
    web::RegexMatcher names;
    sources.Execute(kSourcePattern, page, PagePatternOptions());
    names.Execute(kNamePattern, page, PagePatternOptions());
    std::vector<ChapterEntry> chapters;
    const int count = sources.MatchCount();
    // The i-th source group pairs with the i-th name group. Unequal match or group counts give no
    // chapters rather than mismatched pairs.
    if (count == 0 || count != names.MatchCount()) return chapters;
    const int groups = sources.GroupCount();
    if (groups == 0 || groups != names.GroupCount()) return chapters;
    for (int match = 1; match <= count; ++match) {
        for (int group = 1; group <= groups; ++group) {
            const std::optional<std::string> address =
                CatalogueStreamAddress("http://" + sources.GroupText(match, group));
            if (!address) continue;
            chapters.push_back(
                {BoundStoredText(web::DecodeChapterName(names.GroupText(match, group))),
                 *address});
        }
    }
    return chapters;
}

// The book's cached chapter list; none when it has no cache file.
std::optional<ChapterList> CachedChapters(const std::string& bookId) {
    const std::optional<std::string> file = ChapterListCacheFile(bookId);
    if (!file) return std::nullopt;
    return ChapterList::FromCacheFile(*file);
}

}  // namespace

// The check under way: one book, its page first, then the playlist pages it needs.
struct NewChapterWatch::Check {
    std::string bookId;
    // Tick uses this to choose between the book page and the next playlist page.
    bool pageTaken = false;
    BookPage page;
    // The cached list's length when the check began; the chapters found follow it.
    std::int32_t listed = 0;
    bool listKept = false;
    std::vector<ChapterEntry> found;
    // Counted against kMaxNewChapterPages.
    int playlistPages = 0;
};

NewChapterWatch::NewChapterWatch(CatalogueClient& client, NewChapterTimings timings)
    : client(client), timings(timings) {
    // The listener holds only a weak pointer to `self`. Once the destructor sets *self to null, a
    // listener still registered does nothing.
    AddPlaybackListener(client.Player(), [weak = std::weak_ptr(self)] {
        if (const auto watch = weak.lock(); watch && *watch) (*watch)->OnPlaybackChanged();
    });
}

NewChapterWatch::~NewChapterWatch() {
    *self = nullptr;
    if (timer) win::KillTimer(nullptr, timer);
}

void NewChapterWatch::Start() {
    started = true;
    roundDue = Clock::now() + timings.firstCheckDelay;
    Arm();
}

void NewChapterWatch::CheckAllNow() {
    started = true;
    roundDue = Clock::now();
    Arm();
}

void NewChapterWatch::OnPlaybackChanged() {
    if (!started) return;
    PlayerSession& session = client.Player();
    if (!WaitingAtNewestChapter(session)) {
        caughtUpBook.clear();
        return;
    }
    const std::string book = ReadSetting("albumid");
    // Leaving the newest chapter clears caughtUpBook, which stops the frequent checks. The same
    // book reported again keeps its caughtUpDue instead of pushing it later.
    if (book == caughtUpBook) return;
    caughtUpBook = book;
    caughtUpDue = Clock::now() + timings.caughtUpInterval;
    Arm();
}

void NewChapterWatch::Arm() {
    if (!started || ProgramEnding()) return;
    const Clock::time_point now = Clock::now();
    Clock::time_point due = roundDue;
    // While a check is under way or books are queued, the next tick comes one spacing after the
    // last request. Otherwise it comes at the earlier of the round and the caught-up book's due
    // time.
    if (current || !queue.empty()) due = lastRequest + timings.requestSpacing;
    else if (!caughtUpBook.empty()) due = std::min(due, caughtUpDue);
    // A past due time fires after the platform's minimum period. A time further ahead, such as a
    // four-hour round, is reached in one-hour waits, each set again by Tick's closing Arm.
    const auto wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(due - now),
                                 std::chrono::milliseconds(win::USER_TIMER_MINIMUM), kLongestWait);
    if (timer) win::KillTimer(nullptr, timer);
    timer = win::SetTimer(nullptr, 0, static_cast<win::UINT>(wait.count()),
                          [weak = std::weak_ptr(self)](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
                              if (const auto watch = weak.lock(); watch && *watch) (*watch)->Tick();
                          });
}

void NewChapterWatch::Tick() {
    // Requests dispatch messages while they wait: a tick inside one is not a second check.
    if (ticking || ProgramEnding()) return;
    ticking = true;
    // Killed at once so it cannot fire again during the requests below; Arm sets the next timer at
    // the end.
    if (timer) win::KillTimer(nullptr, timer);
    timer = 0;
    if (client.siteBase.empty()) ReadSiteBase(client);
    const Clock::time_point now = Clock::now();
    // A new round begins only when nothing is under way or queued, and the next round is timed
    // from this start.
    if (!current && queue.empty() && now >= roundDue) {
        for (const ShelfBook& book : ReadShelf())
            if (book.followed && !book.finished) queue.push_back(book.id);
        roundDue = now + timings.checkInterval;
        ++roundsBegun;
    }
    // The caught-up book goes to the front unless it is already queued. caughtUpDue moves on
    // either way.
    if (!current && !caughtUpBook.empty() && now >= caughtUpDue) {
        if (std::find(queue.begin(), queue.end(), caughtUpBook) == queue.end())
            queue.push_front(caughtUpBook);
        caughtUpDue = now + timings.caughtUpInterval;
    }
    if (!current) BeginNextCheck();
    // At most one request per tick. A check just begun waits for a later tick if the spacing has
    // not passed yet.
    if (current && now >= lastRequest + timings.requestSpacing) {
        if (!current->pageTaken) TakeBookPage();
        else TakePlaylistPage();
    }
    ticking = false;
    Arm();
}

void NewChapterWatch::BeginNextCheck() {
    while (!queue.empty() && !current) {
        const std::string id = queue.front();
        queue.pop_front();
        // Removed, unfollowed or finished since the round began: not asked for.
        const std::optional<ShelfBook> book = FindShelfBook(id);
        if (!book || !book->followed || book->finished) continue;
        current = std::make_unique<Check>();
        current->bookId = id;
    }
}

void NewChapterWatch::TakeBookPage() {
    Check& check = *current;
    web::RequestFailure failure;
    ++requestsMade;
    const std::string page =
        FetchPage(client.siteBase + "/book/" + check.bookId, client.siteBase + "/", &failure);
    // Set whether or not the request failed, so a failure also keeps the spacing.
    lastRequest = Clock::now();
    // At the program's end the check is left as it is, neither ended nor counted.
    if (ProgramEnding()) return;
    if (failure) return EndCheck(true);
    check.pageTaken = true;
    check.page = ReadBookPage(page);
    const std::optional<ShelfBook> book = FindShelfBook(check.bookId);
    if (!book) return EndCheck(true);
    const std::optional<ChapterList> cached = CachedChapters(check.bookId);
    check.listKept = cached && !cached->Empty();
    check.listed = cached ? cached->Count() : 0;
    // Only a book with its chapters kept has pages to ask for: they follow its list.
    const bool newOnes = check.page.statedCount > std::max(book->knownChapters, check.listed);
    // A book without a kept list gets no pages fetched, but EndCheck still records its stated
    // count. Otherwise the check stays current with pageTaken set.
    if (!newOnes || !check.listKept) return EndCheck(false);
}

void NewChapterWatch::TakePlaylistPage() {
    Check& check = *current;
    const std::int32_t have = check.listed + static_cast<std::int32_t>(check.found.size());
    // Asks from the first chapter not yet held. For example, 110 cached plus 30 found asks from
    // 141.
    const std::string address = client.siteBase + "/ajax/playlist/2/" + check.bookId + "/" +
                                std::to_string(have + 1) + "/next?_=" + PlaylistTimestamp();
    web::RequestFailure failure;
    ++requestsMade;
    ++check.playlistPages;
    const std::string page =
        FetchPage(address, client.siteBase + "/book/" + check.bookId, &failure);
    lastRequest = Clock::now();
    if (ProgramEnding()) return;
    if (failure) return EndCheck(true);
    std::vector<ChapterEntry> chapters = PageChapters(page);
    for (ChapterEntry& chapter : chapters) {
        // Chapters past the per-check cap are dropped from this page.
        if (static_cast<int>(check.found.size()) >= kMaxNewChaptersPerCheck) break;
        check.found.push_back(std::move(chapter));
    }
    const std::int32_t now = check.listed + static_cast<std::int32_t>(check.found.size());
    // Ends on an empty page, on reaching the stated count, or at either cap; otherwise the next
    // due tick asks for the following page.
    if (chapters.empty() || now >= check.page.statedCount ||
        check.playlistPages >= kMaxNewChapterPages ||
        static_cast<int>(check.found.size()) >= kMaxNewChaptersPerCheck)
        EndCheck(false);
}

void NewChapterWatch::EndCheck(bool failed) {
    // Moved out first, so the watch is free for the next book whatever happens below. A failed
    // check changes nothing else.
    const std::unique_ptr<Check> check = std::move(current);
    ++checksEnded;
    if (failed) return;
    std::optional<ShelfBook> book = FindShelfBook(check->bookId);
    if (!book) return;
    // The chapters found join the cached list, unless it changed meanwhile (the book
    // opened and loaded in the search window).
    std::vector<ChapterEntry> joined;
    if (!check->found.empty()) {
        std::optional<ChapterList> cached = CachedChapters(check->bookId);
        // An unchanged count is taken as a sign the cache is untouched since the book page was
        // read. Only a successful write makes the chapters `joined`.
        if (cached && cached->Count() == check->listed) {
            for (const ChapterEntry& chapter : check->found) cached->Append(chapter);
            const std::optional<std::string> file = ChapterListCacheFile(check->bookId);
            const std::optional<std::string> text = cached->CacheTextWithin();
            if (file && text && fs::WriteWholeFile(*file, *text)) joined = check->found;
        }
    }
    const std::int32_t known =
        std::max(book->knownChapters, check->listed + static_cast<std::int32_t>(joined.size()));
    const std::int32_t stated = check->page.statedCount;
    // Counted from the stated count against the shelf's known count, not from the chapters joined.
    // For example, known 100 and stated 120 give 20 added and knownChapters 120, even when the
    // cache changed and nothing joined.
    const std::int32_t added = stated > book->knownChapters ? stated - book->knownChapters : 0;
    // Once finished, a book stays finished.
    book->finished = book->finished || check->page.finished;
    book->knownChapters = std::max(known, stated);
    book->newChapters += added;
    UpdateShelfBook(*book);
    if (added > 0) {
        // The player and search window get only the chapters actually written, placed after
        // `listed`.
        TakeNewChapters(client.Player(), check->bookId, joined, check->listed, added);
        ShowNewChaptersInSearchWindow(client, check->bookId, joined, check->listed);
        bus::Notify(kNotificationAppName, web::AnsiToUtf8(book->title),
                    web::AnsiToUtf8(NewChaptersText(added)));
    }
    RefreshShelfView(client);
}
