// What opening a book with a long chapter list costs the catalogue client itself, apart
// from the network: listing the cached chapters in the search window, and caching the
// list again. Run on Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>

#include "catalogue/chapter_pages.h"
#include "catalogue/list_view.h"
#include "catalogue/search_cache.h"
#include "catalogue/search_window.h"
#include "platform/fs/files.h"
#include "platform/text/ansi_text.h"
#include "state/process_objects.h"
#include "state/settings.h"
#include "temp_dir.h"
#include "user_interface.h"
#include "web/message_waits.h"

namespace {

// The window system and a search window in a run directory of their own, made once.
struct Setting {
    Setting() {
        support::EnsureUserInterface();
        fs::OverrideRunDirectory(dir.path);
        std::filesystem::create_directories(dir.path + "/caches/lists");
        LoadSearchWindow(nullptr);
    }
    TempDir dir;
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
    TheSetting();
    const std::string cache = ChapterCache(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        searchWindow->ClearChapters();
        ListChapters(searchWindow, ChapterList::FromCacheText(cache));
        benchmark::DoNotOptimize(RowCount(searchWindow->chapterListView));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListCachedChapters)->Arg(120)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// The same rows one by one, each followed by the input it lets through, as the list
// was filled before: the anchor the batched fill is compared with.
void BM_ListCachedChaptersPumpingPerRow(benchmark::State& state) {
    TheSetting();
    const std::string cache = ChapterCache(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        searchWindow->ClearChapters();
        for (const ChapterEntry& chapter : ChapterList::FromCacheText(cache)) {
            web::PumpPendingInput();
            searchWindow->AddChapter(chapter);
        }
        benchmark::DoNotOptimize(RowCount(searchWindow->chapterListView));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListCachedChaptersPumpingPerRow)->Arg(3000)->Unit(benchmark::kMillisecond);

// A click on "关闭" posted as a 3,000-row fill begins: the time until its handler runs,
// during the fill or as it ends (click_ms; the goal is at most 100 ms).
void BM_CloseClickDuringFill(benchmark::State& state) {
    TheSetting();
    const ChapterList chapters = ChapterList::FromCacheText(ChapterCache(3000));
    double clickMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        delete searchWindow.data();
        LoadSearchWindow(nullptr);
        QPushButton* close = searchWindow->closeButton;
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
        ListChapters(searchWindow, chapters);
        // A fill shorter than the interval lets the click through as it ends.
        web::PumpPendingInput();
    }
    state.counters["click_ms"] = clickMs / static_cast<double>(state.iterations());
    LoadSearchWindow(nullptr);
}
BENCHMARK(BM_CloseClickDuringFill)->Unit(benchmark::kMillisecond);

// Joining the listed chapters, writing the cache file and making it chapterList.
void BM_WriteChapterListCache(benchmark::State& state) {
    TheSetting();
    const std::string cache = ChapterCache(static_cast<int>(state.range(0)));
    searchWindow->ClearChapters();
    for (const ChapterEntry& chapter : ChapterList::FromCacheText(cache))
        searchWindow->AddChapter(chapter);
    for (auto _ : state) WriteChapterListCache("10001");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteChapterListCache)->Arg(120)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
