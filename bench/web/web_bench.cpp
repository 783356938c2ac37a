#include <benchmark/benchmark.h>

#include <string>

#include "test_server.h"
#include "web/regex_matcher.h"
#include "web/web_request.h"

namespace {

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
    webtest::TestServer server;
    const std::string body(1 << 20, 'b');
    server.http.Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    server.Start();
    const std::string url = server.Url("/big");
    std::string headers = "Referer: " + server.Url("/");
    for (auto _ : state) {
        std::string extra = headers;
        const std::string received = web::WebRequest(url, {.extraHeaders = &extra});
        if (received.size() != body.size()) state.SkipWithError("short body");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_WebRequestOneMegabyteOverLoopback)->Unit(benchmark::kMillisecond);

// How long a runaway pattern takes to give up.
void BM_PathologicalPatternFails(benchmark::State& state) {
    const std::string subject = std::string(5000, 'a') + "!";
    for (auto _ : state) {
        web::RegexMatcher matcher;
        if (matcher.Execute("(a+)+$", subject)) state.SkipWithError("expected a failure");
    }
}
BENCHMARK(BM_PathologicalPatternFails)->Unit(benchmark::kMillisecond);

}  // namespace
