// What opening a book with a long chapter list costs the catalogue client itself, apart
// from the network: listing the cached chapters in the search window (goal: 3,000 rows
// in at most 100 ms), and caching the list again; and a search result page of 500
// books (1 MB) taken from a loopback site through the real search, regex and fill
// (goal: filled at most 50 ms after the page arrived). The search window is shown, as
// it is when a listener opens a book or searches: what the fill repaints counts. Run
// on Qt's offscreen platform, or under an X server.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "catalogue/chapter_pages.h"
#include "catalogue/list_view.h"
#include "catalogue/page_patterns.h"
#include "catalogue/search_cache.h"
#include "catalogue/search_window.h"
#include "catalogue/search_window_handlers.h"
#include "catalogue/site_requests.h"
#include "catalogue/site_search.h"
#include "loopback_server.h"
#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"
#include "player/player_session.h"
#include "search_window_widgets.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface.h"
#include "web/message_waits.h"
#include "web/regex_matcher.h"
#include "web/text_codecs.h"

namespace {

// The window system and a search window in a run directory of their own, made once.
struct Setting {
    Setting() {
        support::EnsureUserInterface();
        fs::OverrideRunDirectory(dir.path);
        std::filesystem::create_directories(dir.path + "/caches/lists");
        client.session = &session;
        LoadSearchWindow(client, nullptr);
    }
    TempDir dir;
    // The player the catalogue lists chapters for: no window.
    PlayerSession session;
    // The benchmarks' catalogue client. Held here, not in a static of its own made
    // before the window layer's first use, it goes at the exit before the session it
    // points to and before the window layer's static objects it frees its window and
    // pictures in (the exit once wrote to a freed set of picture lists).
    CatalogueClient client;
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

// A cache text of `count` chapters as the site's names and addresses look.
std::string ChapterCache(int count) {
    std::vector<CacheRecord> records;
    for (int n = 1; n <= count; ++n)
        records.push_back({"第" + std::to_string(n) + "集 三体游戏",
                           "http://127.0.0.1:8765/audio/10001/" + std::to_string(n) + ".mp3"});
    return JoinCacheRecords(records);
}

// Splitting a cached list and listing its chapters, as opening a book does: rows in
// batches, input let through about once a frame.
void BM_ListCachedChapters(benchmark::State& state) {
    CatalogueClient& client = TheSetting().client;
    const std::string cache = ChapterCache(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        client.searchWindow->ClearChapters();
        ListChapters(SearchWindowRef(client), ChapterList::FromCacheText(cache));
        benchmark::DoNotOptimize(RowCount(client.searchWindow->chapterListView));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListCachedChapters)->Arg(120)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// The same rows one by one, each followed by the input it lets through, as the list
// was filled before: the anchor the batched fill is compared with.
void BM_ListCachedChaptersPumpingPerRow(benchmark::State& state) {
    CatalogueClient& client = TheSetting().client;
    const std::string cache = ChapterCache(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        client.searchWindow->ClearChapters();
        for (const ChapterEntry& chapter : ChapterList::FromCacheText(cache)) {
            web::PumpPendingInput();
            client.searchWindow->AddChapter(chapter);
        }
        benchmark::DoNotOptimize(RowCount(client.searchWindow->chapterListView));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListCachedChaptersPumpingPerRow)->Arg(3000)->Unit(benchmark::kMillisecond);

// A click on "关闭" posted as a 3,000-row fill begins: the time until its handler runs,
// during the fill or as it ends (click_ms; the goal is at most 100 ms).
void BM_CloseClickDuringFill(benchmark::State& state) {
    CatalogueClient& client = TheSetting().client;
    const ChapterList chapters = ChapterList::FromCacheText(ChapterCache(3000));
    double clickMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DestroySearchWindow(client);
        LoadSearchWindow(client, nullptr);
        QPushButton* close = Button(client.searchWindow->closeButton);
        std::chrono::steady_clock::time_point start;
        QObject::connect(close, &QPushButton::clicked, [&] {
            clickMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        });
        const QPoint middle = close->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(
                close, new QMouseEvent(type, middle, close->mapToGlobal(middle), Qt::LeftButton,
                                       Qt::LeftButton, Qt::NoModifier));
        }
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        ListChapters(SearchWindowRef(client), chapters);
        // A fill shorter than the interval lets the click through as it ends.
        web::PumpPendingInput();
    }
    state.counters["click_ms"] = clickMs / static_cast<double>(state.iterations());
    LoadSearchWindow(client, nullptr);
}
BENCHMARK(BM_CloseClickDuringFill)->Unit(benchmark::kMillisecond);

// Joining the listed chapters, writing the cache file and making it chapterList.
void BM_WriteChapterListCache(benchmark::State& state) {
    CatalogueClient& client = TheSetting().client;
    const std::string cache = ChapterCache(static_cast<int>(state.range(0)));
    client.searchWindow->ClearChapters();
    for (const ChapterEntry& chapter : ChapterList::FromCacheText(cache))
        client.searchWindow->AddChapter(chapter);
    for (auto _ : state) WriteChapterListCache(client, "10001");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteChapterListCache)->Arg(120)->Arg(1000)->Unit(benchmark::kMillisecond);

// This thread's processor time in milliseconds.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A search result page of 500 books, about 1 MB of the site's UTF-8 markup: each book
// as the site lists it, a description between books, and the load-more link.
std::string SearchPageOf500Books() {
    constexpr int kBooks = 500;
    constexpr std::size_t kPageSize = 1 << 20;
    const std::string filler = reinterpret_cast<const char*>(
        u8"<p class=\"intro\">简介：一部很长的有声小说，讲述了很多很多的故事。</p>\n");
    std::string page = "<html><body><div class=\"search-result\"><ul class=\"list-works\">\n";
    for (int i = 1; i <= kBooks; ++i) {
        const std::string id = std::to_string(10000 + i);
        page += "<li class=\"item\">\n<a href=\"/book/" + id +
                "\" target=\"_blank\"><img src=\"http://127.0.0.1/covers/" + id + ".jpg\" alt=\"" +
                reinterpret_cast<const char*>(u8"三体") + id + "-" +
                reinterpret_cast<const char*>(u8"刘慈欣") + "-" +
                reinterpret_cast<const char*>(u8"播音") + id +
                "\" width=\"90\" height=\"120\"></a>\n</li>\n";
        while (page.size() < kPageSize * i / kBooks) page += filler;
    }
    return page + "</ul>\n<a href=\"/search/book/2/abc\" class=\"btn-load-more b-load-more\">" +
           "more</a>\n</div></body></html>";
}

// "搜索" with the page above as the site's answer. filled_ms: from the page's last byte
// leaving the loopback site to the 500th row in the list (goal <= 50 ms): the receipt,
// the conversion to code page 936, the book pattern and the fill, in wall time.
// filled_ui_cpu_ms: the user-interface thread's processor time from "搜索" to the 500th
// row, which waits for no core another process holds (the request's own worker thread
// is not in it). The anchor, timed in the same run, is the book pattern alone over the
// same page (regex_ms), as the fill runs it. The iteration's time is the whole search,
// the fixed wait after a page and the saved results included.
void BM_SearchPageOf500Books(benchmark::State& state) {
    CatalogueClient& client = TheSetting().client;
    const std::string page = SearchPageOf500Books();
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> sentAt{0};
    support::LoopbackServer site;
    site.http.Get(R"(/search/book/.*)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            page.size(), "text/html; charset=utf-8",
            [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                sink.write(page.data() + offset, length);
                if (offset + length == page.size())
                    sentAt = Clock::now().time_since_epoch().count();
                return true;
            });
    });
    site.Start();
    client.siteBase = site.Url();
    Edit(client.searchWindow->keywordBox)->setText("abc");

    Clock::time_point filledAt;
    double filledCpuAt = 0;
    QTreeWidget* books = List(client.searchWindow->bookList);
    const QMetaObject::Connection watch =
        QObject::connect(books->model(), &QAbstractItemModel::rowsInserted, [&] {
            if (books->topLevelItemCount() == 500 && filledAt == Clock::time_point{}) {
                filledAt = Clock::now();
                filledCpuAt = ThreadCpuMs();
            }
        });
    double filledMs = 0, filledCpuMs = 0;
    int filled = 0;
    for (auto _ : state) {
        filledAt = {};
        sentAt = 0;
        const double cpuStart = ThreadCpuMs();
        SearchFirstPage(client);
        if (books->topLevelItemCount() != 500 || filledAt == Clock::time_point{} || sentAt == 0) {
            state.SkipWithError("the page's 500 books were not listed");
            break;
        }
        filledMs += std::chrono::duration<double, std::milli>(
                        filledAt - Clock::time_point(Clock::duration(sentAt.load())))
                        .count();
        filledCpuMs += filledCpuAt - cpuStart;
        ++filled;
    }
    QObject::disconnect(watch);

    const std::string ansiPage = web::Utf8ToAnsi(page);
    constexpr int kRegexRuns = 5;
    const auto regexStart = Clock::now();
    for (int run = 0; run < kRegexRuns; ++run) {
        web::RegexMatcher matcher;
        matcher.Execute(kBookPattern, ansiPage, PagePatternOptions());
        std::size_t total = 0;
        for (int match = 1; match <= matcher.MatchCount(); ++match)
            for (int group = 1; group <= matcher.GroupCount(); ++group)
                total += matcher.GroupText(match, group).size();
        benchmark::DoNotOptimize(total);
    }
    const double regexMs =
        std::chrono::duration<double, std::milli>(Clock::now() - regexStart).count() / kRegexRuns;
    if (filled > 0) {
        state.counters["filled_ms"] = filledMs / filled;
        state.counters["filled_ui_cpu_ms"] = filledCpuMs / filled;
        state.counters["regex_ms"] = regexMs;
        state.counters["xRegex"] = filledMs / filled / regexMs;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_SearchPageOf500Books)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
