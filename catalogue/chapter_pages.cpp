#include "catalogue/chapter_pages.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string_view>

#include "catalogue/page_patterns.h"
#include "catalogue/search_window.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_search.h"
#include "platform/fs/files.h"
#include "player/player_session.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "state/stored_text.h"
#include "web/message_waits.h"
#include "web/regex_matcher.h"
#include "web/text_codecs.h"

namespace {

// A playlist page this short (bytes) has no chapters: the list is complete.
constexpr std::size_t kLastPageSize = 100;
// Milliseconds of message dispatching after each playlist request, which also
// spaces the requests to the site.
constexpr int kAfterPlaylistPageWait = 100;

// The playlist service counts its seconds from this local time.
constexpr long kPlaylistEpochOffset = 8 * 3600;

}  // namespace

void SupersedeChapterLoading(CatalogueClient& client) {
    ++client.chapterListGeneration;
}

std::optional<std::string> ChapterListCacheFile(const std::string& albumId) {
    if (!IsSafeAlbumId(albumId)) return std::nullopt;
    return CachePath(ChapterListCache(albumId));
}

namespace {

// How a loading ended: what the status line says (empty when it was stopped), and
// whether that is a failure, which stays rather than giving way to the hint.
struct LoadingOutcome {
    std::string status;
    bool failed = false;
};

// One loading of a book's chapter list, page by page into the search window's list.
class ChapterLoading {
  public:
    ChapterLoading(CatalogueClient& client, const std::string& albumId, int statedCount,
                   ChapterLoadLimits limits)
        : client(client),
          window(client),
          albumId(albumId),
          statedCount(statedCount),
          limits(limits),
          generation(++client.chapterListGeneration) {}

    // Asks for pages until one of them, a limit or a stop ends the list.
    LoadingOutcome Run() {
        for (;;) {
            client.chapterListLoading = true;
            web::PumpPendingInput();
            if (!StillCurrent()) return {};
            if (std::optional<LoadingOutcome> end = EndBeforeAsking()) return *end;
            if (std::optional<LoadingOutcome> end = TakeNextPage()) return *end;
        }
    }

    // Whether the loading still owns the window's list (a close, another book or the
    // program's end takes it away).
    bool Superseded() const {
        return !SearchWindowStillOpen(window) || generation != client.chapterListGeneration;
    }

  private:
    // Whether this loading may still add to the list, after messages were dispatched.
    bool StillCurrent() const { return !ProgramEnding() && !Superseded(); }

    LoadingOutcome Loaded() const {
        return {"已载入 " + std::to_string(window->Chapters().Count()) + " 集"};
    }
    // The list is complete: cached and made the playback sequence.
    LoadingOutcome Complete() {
        WriteChapterListCache(client, albumId);
        return Loaded();
    }
    // The list ends short of the site's: played, never cached as complete.
    LoadingOutcome CutShort() {
        AdoptListedChapters(client);
        return Loaded();
    }

    // The list past the stated count, or at a limit, needs no further page.
    std::optional<LoadingOutcome> EndBeforeAsking() {
        const int rows = window->Chapters().Count();
        if (statedCount > 0 && rows > statedCount) return Complete();
        if (rows >= limits.chapters || pagesAsked >= limits.pages) return CutShort();
        return std::nullopt;
    }

    // The playlist page from the first chapter the list lacks; its position is 1-based.
    std::string PageAddress() const {
        const int rows = window->Chapters().Count();
        std::string address = client.siteBase + "/ajax/playlist/2/" + albumId;
        address += rows == 0 ? "?_=" : "/" + std::to_string(rows + 1) + "/next?_=";
        return address + PlaylistTimestamp();
    }

    // Asks for the next page and lists its chapters; an outcome when the page ends the
    // list.
    std::optional<LoadingOutcome> TakeNextPage() {
        ShowLoadingProgress(*window);
        web::RequestFailure failure;
        std::string page = FetchPage(PageAddress(), client.siteBase + "/book/" + albumId, &failure);
        ++pagesAsked;
        if (failure && StillCurrent()) {
            // A page that did not come is no end of the list: what is listed plays, and
            // nothing is cached as if complete.
            AdoptListedChapters(client);
            std::string status = FailureText(client.siteBase, failure);
            const bool failed = !status.empty();
            return LoadingOutcome{std::move(status), failed};
        }
        web::WaitWhilePumping(kAfterPlaylistPageWait);
        if (!StillCurrent()) return LoadingOutcome{};
        if (page.size() <= kLastPageSize) return Complete();
        // A site that ignores the position would otherwise be asked for ever.
        if (page == previousPage) return CutShort();
        web::RegexMatcher sources;
        web::RegexMatcher names;
        sources.Execute(kSourcePattern, page, PagePatternOptions());
        names.Execute(kNamePattern, page, PagePatternOptions());
        previousPage = std::move(page);
        const int count = sources.MatchCount();
        // A page without usable chapters ends the list as a short one does.
        if (count == 0 || count != names.MatchCount()) return Complete();
        const int groups = sources.GroupCount();
        if (groups == 0 || groups != names.GroupCount()) return std::nullopt;
        ListPage(sources, names);
        return std::nullopt;
    }

    // The page's chapters join the list in batches, until the loading is superseded
    // or the list reaches its limit. An address that is no stream address is dropped
    // with its name.
    void ListPage(web::RegexMatcher& sources, web::RegexMatcher& names) {
        RowFill fill(window->chapterListView);
        for (int match = 1; match <= sources.MatchCount(); ++match) {
            for (int group = 1; group <= sources.GroupCount(); ++group) {
                if (fill.PumpWhenDue() && !StillCurrent()) return;
                if (window->Chapters().Count() >= limits.chapters) break;
                const std::optional<std::string> address =
                    CatalogueStreamAddress("http://" + sources.GroupText(match, group));
                if (!address) continue;
                window->AddChapter(
                    {BoundStoredText(web::DecodeChapterName(names.GroupText(match, group))),
                     *address},
                    fill);
            }
        }
    }

    CatalogueClient& client;
    const SearchWindowRef window;
    const std::string albumId;
    const int statedCount;
    const ChapterLoadLimits limits;
    const unsigned generation;
    int pagesAsked = 0;
    std::string previousPage;
};

}  // namespace

void LoadChapterPages(CatalogueClient& client, const std::string& albumId, int statedCount,
                      ChapterLoadLimits limits) {
    ChapterLoading loading(client, albumId, statedCount, limits);
    const BusyStatus busy(SearchWindowRef(client), "");
    if (SearchWindow* window = client.searchWindow.get()) window->statedChapterCount = statedCount;
    const LoadingOutcome outcome = loading.Run();
    client.chapterListLoading = false;
    if (loading.Superseded()) return;
    SearchWindow& window = *client.searchWindow;
    if (window.closeWhenListLoaded) {
        // The close pressed during the loading.
        CloseSearchWindow(client);
        return;
    }
    window.ShowStatus(outcome.status);
    if (!outcome.failed) window.ShowHint(kStatusLinger);
}

std::string PlaylistTimestamp(bool secondsOnly) {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t nowSeconds = system_clock::to_time_t(now);
    std::tm local{};
    {
        // std::localtime shares one result between callers (localtime_r is POSIX only).
        static std::mutex localTimeMutex;
        const std::lock_guard lock(localTimeMutex);
        local = *std::localtime(&nowSeconds);
    }
    // The local date and time counted as if it were UTC, then from 08:00:00.
    const sys_days date{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
    const long long localAsUtc = date.time_since_epoch() / seconds{1} + local.tm_hour * 3600LL +
                                 local.tm_min * 60LL + local.tm_sec;
    const long long seconds = localAsUtc - kPlaylistEpochOffset;
    const long long millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld%03lld", seconds, millis);
    const std::string result = stamp;
    return secondsOnly ? result.substr(0, 10) : result;
}

void WriteChapterListCache(CatalogueClient& client, const std::string& albumId) {
    const SearchWindow* window = client.searchWindow.get();
    if (!window) return;
    // The list as the cache keeps it, names cut to its read bound, so that the playback
    // sequence holds what the next start reads from the file. A list too long for the
    // bound even with its names cut is kept for playing but not cached.
    const std::optional<ChapterList> cached = window->Chapters().WithinCacheBound();
    if (!cached) {
        AdoptListedChapters(client);
        return;
    }
    client.Player().chapterList = *cached;
    if (const std::optional<std::string> file = ChapterListCacheFile(albumId))
        fs::WriteWholeFile(*file, client.Player().chapterList.CacheText());
}

void AdoptListedChapters(CatalogueClient& client) {
    if (const SearchWindow* window = client.searchWindow.get())
        client.Player().chapterList = window->Chapters();
}
