#include "catalogue/chapter_pages.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "catalogue/page_patterns.h"
#include "catalogue/search_window.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_search.h"
#include "platform/fs/files.h"
#include "state/program_exit.h"
#include "state/settings.h"
#include "state/stored_text.h"
#include "web/message_waits.h"
#include "web/regex_matcher.h"
#include "web/text_codecs.h"

bool chapterListLoading = false;

namespace {

// Counts the chapter lists begun: a book opened or a loading started while another
// loading waits (messages are dispatched inside it) supersedes that one, which then
// stops without touching the list or the cache. Without this the earlier loading
// would append its book's chapters to the new book's list and cache the mixture.
// User-interface thread.
unsigned chapterListGeneration = 0;

// A playlist page this short (bytes) has no chapters: the list is complete.
constexpr std::size_t kLastPageSize = 100;
// Milliseconds of message dispatching after each playlist request, which also
// spaces the requests to the site.
constexpr int kAfterPlaylistPageWait = 100;

// The playlist service counts its seconds from this local time.
constexpr long kPlaylistEpochOffset = 8 * 3600;

}  // namespace

void SupersedeChapterLoading() {
    ++chapterListGeneration;
}

std::optional<std::string> ChapterListCacheFile(const std::string& albumId) {
    if (!IsSafeAlbumId(albumId)) return std::nullopt;
    return CachePath(ChapterListCache(albumId));
}

void LoadChapterPages(const std::string& albumId, int statedCount, ChapterLoadLimits limits) {
    const QPointer<SearchWindow> window = searchWindow;
    const unsigned generation = ++chapterListGeneration;
    // Whether this loading may still add to the list, after messages were dispatched.
    const auto stillCurrent = [&] {
        return !ProgramEnding() && SearchWindowStillOpen(window) &&
               generation == chapterListGeneration;
    };
    int pagesAsked = 0;
    std::string previousPage;
    const BusyStatus busy(window, "");
    if (window) window->statedChapterCount = statedCount;
    // What the status line says when the loading ends; a failure says why instead.
    std::string outcome;
    // The site could not be reached: the status line keeps saying so.
    bool unreachable = false;
    const auto loaded = [&] {
        return "已载入 " + std::to_string(window->Chapters().Count()) + " 集";
    };
    for (;;) {
        web::RegexMatcher sources;
        web::RegexMatcher names;
        chapterListLoading = true;
        web::PumpPendingInput();
        if (!stillCurrent()) break;
        // The position is 1-based: the first chapter wanted.
        const int rows = window->Chapters().Count();
        if (statedCount > 0 && rows > statedCount) {
            WriteChapterListCache(albumId);
            outcome = loaded();
            break;
        }
        if (rows >= limits.chapters || pagesAsked >= limits.pages) {
            AdoptListedChapters();
            outcome = loaded();
            break;
        }
        ShowLoadingProgress(*window);
        std::string address = siteBase + "/ajax/playlist/2/" + albumId;
        address += rows == 0 ? "?_=" : "/" + std::to_string(rows + 1) + "/next?_=";
        address += PlaylistTimestamp();
        web::RequestFailure failure;
        std::string page = FetchPage(address, siteBase + "/book/" + albumId, &failure);
        ++pagesAsked;
        if (failure && stillCurrent()) {
            // A page that did not come is no end of the list: what is listed plays, and
            // nothing is cached as if complete.
            AdoptListedChapters();
            outcome = FailureText(failure);
            unreachable = !outcome.empty();
            break;
        }
        web::WaitWhilePumping(kAfterPlaylistPageWait);
        if (!stillCurrent()) break;
        if (page.size() <= kLastPageSize) {
            WriteChapterListCache(albumId);
            outcome = loaded();
            break;
        }
        // A site that ignores the position would otherwise be asked for ever.
        if (page == previousPage) {
            AdoptListedChapters();
            outcome = loaded();
            break;
        }
        sources.Execute(kSourcePattern, page, PagePatternOptions());
        names.Execute(kNamePattern, page, PagePatternOptions());
        previousPage = std::move(page);
        const int count = sources.MatchCount();
        if (count == 0 || count != names.MatchCount()) {
            // A page without usable chapters ends the list as a short one does.
            WriteChapterListCache(albumId);
            outcome = loaded();
            break;
        }
        const int groups = sources.GroupCount();
        if (groups == 0 || groups != names.GroupCount()) continue;
        RowFill fill(window->chapterListView);
        bool adding = true;
        for (int match = 1; match <= count && adding; ++match) {
            for (int group = 1; group <= groups; ++group) {
                if (fill.PumpWhenDue() && !stillCurrent()) {
                    adding = false;
                    break;
                }
                if (window->Chapters().Count() >= limits.chapters) break;
                // An address that is no stream address is dropped with its name.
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
    chapterListLoading = false;
    if (!SearchWindowStillOpen(window) || generation != chapterListGeneration) return;
    if (window->closeWhenListLoaded) {
        // The close pressed during the loading.
        window->close();
        return;
    }
    window->ShowStatus(outcome);
    if (!unreachable) window->ShowHint(kStatusLinger);
}

std::string PlaylistTimestamp(bool secondsOnly) {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t nowSeconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&nowSeconds, &local);
    // The local date and time counted as if it were UTC, then from 08:00:00.
    const long long seconds = static_cast<long long>(timegm(&local)) - kPlaylistEpochOffset;
    const long long millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld%03lld", seconds, millis);
    const std::string result = stamp;
    return secondsOnly ? result.substr(0, 10) : result;
}

void WriteChapterListCache(const std::string& albumId) {
    const QPointer<SearchWindow> window = searchWindow;
    if (!window) return;
    // Read back from the cache text rather than copied, so that the playback sequence
    // holds what the next start reads from the file. A list too long for the cache's
    // read bound even with its names cut is kept for playing but not cached.
    const std::optional<std::string> text = window->Chapters().CacheTextWithin();
    if (!text) {
        AdoptListedChapters();
        return;
    }
    CataloguePlayer().chapterList = ChapterList::FromCacheText(*text);
    if (const std::optional<std::string> file = ChapterListCacheFile(albumId))
        fs::WriteWholeFile(*file, *text);
}

void AdoptListedChapters() {
    if (const QPointer<SearchWindow> window = searchWindow)
        CataloguePlayer().chapterList = ChapterList::FromCacheText(window->Chapters().CacheText());
}
