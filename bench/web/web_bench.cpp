/*
 * Times four things the catalogue's web side does: one pattern over a generated 1 MB search page,
 * a 1 MB download from a loopback server, a pattern whose backtracking runs away until the matcher
 * gives up, and the latency of a click while a request is held by the site. The last case joins
 * three threads through one mutex and condition variable. The server's handler counts arrivals and
 * waits to be released. A clicker thread waits for a new arrival and then posts the click. The
 * benchmark thread makes the request and expects the click's cancel to end it with an empty body.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "loopback_server.h"
#include "platform/win/window.h"
#include "user_interface.h"
#include "web/regex_matcher.h"
#include "web/web_request.h"

namespace {

// #引号 stands wherever the page has a double quote, read so because Execute gets quotePlaceholder
// below. There are four groups: the book id, then the alt text split at its two hyphens.
const std::string kBookPattern =
    "<a href=#引号/book/(.*?)#引号 target=#引号_blank#引号><img src=#引号.*?#引号 "
    "alt=#引号(.*?)-(.*?)-(.*?)#引号";

// A search page of about 1 MB holding 500 books between other markup.
std::string SearchPage() {
    constexpr int kBooks = 500;
    constexpr std::size_t kPageSize = 1 << 20;
    const std::string filler =
        "<div class=\"d-info\"><span>简介：</span>一部很长的有声小说，讲述了很多故事。</div>\r\n";
    std::string page = "<html><body><ul>\r\n";
    // After book i the filler pads the page to at least i/500 of 1 MB, so the books spread evenly;
    // book 250, for instance, ends past 524288 bytes.
    for (int i = 1; i <= kBooks; ++i) {
        const std::string id = std::to_string(10000 + i);
        page += "<li><a href=\"/book/" + id +
                "\" target=\"_blank\"><img src=\"http://img.example/" + id + ".jpg\" alt=\"书名" +
                id + "-作者" + id + "-播音" + id + "\" /></a></li>\r\n";
        while (page.size() < kPageSize * i / kBooks) page += filler;
    }
    return page + "</ul></body></html>";
}

// The catalogue's use: one Execute, then every group of every match.
void BM_BookPatternOverSearchPage(benchmark::State& state) {
    const std::string page = SearchPage();
    for (auto _ : state) {
        web::RegexMatcher matcher;
        matcher.Execute(kBookPattern, page, {.quotePlaceholder = true});
        std::size_t total = 0;
        // Matches and groups are numbered from 1.
        for (int match = 1; match <= matcher.MatchCount(); ++match) {
            for (int group = 1; group <= matcher.GroupCount(); ++group) {
                total += matcher.GroupText(match, group).size();
            }
        }
        if (matcher.MatchCount() != 500) state.SkipWithError("expected 500 books");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_BookPatternOverSearchPage)->Unit(benchmark::kMillisecond);

void BM_WebRequestOneMegabyteOverLoopback(benchmark::State& state) {
    support::LoopbackServer server;
    const std::string body(1 << 20, 'b');
    server.http.Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    server.Start();
    const std::string url = server.Url("/big");
    std::string headers = "Referer: " + server.Url("/");
    for (auto _ : state) {
        // A fresh copy for each request, since the headers go in through a non-const pointer.
        std::string extra = headers;
        const std::string received = web::WebRequest(url, {.extraHeaders = &extra});
        if (received.size() != body.size()) state.SkipWithError("short body");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_WebRequestOneMegabyteOverLoopback)->Unit(benchmark::kMillisecond);

// How long a runaway pattern takes to give up.
void BM_PathologicalPatternFails(benchmark::State& state) {
    // The trailing '!' keeps $ from ever matching, so the nested + tries ever more ways to split
    // the 5000 a's; Execute is expected to return false.
    const std::string subject = std::string(5000, 'a') + "!";
    for (auto _ : state) {
        web::RegexMatcher matcher;
        if (matcher.Execute("(a+)+$", subject)) state.SkipWithError("expected a failure");
    }
}
BENCHMARK(BM_PathologicalPatternFails)->Unit(benchmark::kMillisecond);

// The time a window needs to answer a click posted while a request waits for a site
// that holds its answer; the click's handler is a close: it cancels the request.
// Manual time: the click's latency, posting to handling.
void BM_ClickAnsweredDuringAHeldRequest(benchmark::State& state) {
    support::EnsureUserInterface();
    support::LoopbackServer server;
    std::mutex lock;
    std::condition_variable changed;
    int arrivals = 0;  // guarded by lock
    int released = 0;  // requests let go after their cancel; guarded by lock
    // Each request takes an arrival number and holds its answer until released reaches that
    // number, or for at most 5 s.
    server.http.Get("/held", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock held(lock);
        const int arrival = ++arrivals;
        changed.notify_all();
        changed.wait_for(held, std::chrono::seconds(5), [&] { return released >= arrival; });
        response.set_content("late", "text/plain");
    });
    server.Start();

    using Clock = std::chrono::steady_clock;
    Clock::time_point postedAt, handledAt;
    const win::HWND window = win::CreateWindowEx(
        0, "bench", 0, 0, 0, 100, 100,
        [&](win::HWND hwnd, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message != win::WM_LBUTTONDOWN) return win::DefWindowProc(hwnd, message, w, l);
            handledAt = Clock::now();
            web::CancelRequests();
            return 0;
        });
    double worst = 0;
    for (auto _ : state) {
        const int before = [&] {
            std::lock_guard held(lock);
            return arrivals;
        }();
        // The click is posted only after this iteration's request has reached the handler, plus 5
        // ms, so that it lands while the request waits.
        std::thread clicker([&] {
            std::unique_lock held(lock);
            changed.wait_for(held, std::chrono::seconds(5), [&] { return arrivals > before; });
            held.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            postedAt = Clock::now();
            win::PostMessage(window, win::WM_LBUTTONDOWN, 0, 0);
        });
        if (!web::WebRequest(server.Url("/held")).empty()) state.SkipWithError("not cancelled");
        clicker.join();
        {
            std::lock_guard held(lock);
            released = arrivals;
        }
        changed.notify_all();
        // postedAt is written by the clicker, which has been joined, and handledAt by the window's
        // handler.
        const double seconds = std::chrono::duration<double>(handledAt - postedAt).count();
        worst = std::max(worst, seconds * 1000);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst;
    win::DestroyWindow(window);
}
BENCHMARK(BM_ClickAnsweredDuringAHeldRequest)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
