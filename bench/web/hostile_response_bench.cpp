// Memory a hostile site can take with lines outside a body: a response that ends its
// chunked body and then sends trailer lines without end, or header lines without end,
// read as the catalogue reads a page (its deadline) and a cover (its longer one). Each
// case runs once in this process: its counters are the process's peak resident memory
// during the request (the kernel's high-water mark, reset before it), how far that rose
// above the resident memory before, what the site sent, and how long the request took.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "raw_server.h"
#include "user_interface.h"
#include "web/text_codecs.h"
#include "web/web_request.h"

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"); 0 when it cannot be read.
double StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1));
    }
    return 0;
}

// Starts the high-water mark of resident memory over from the memory resident now.
bool ResetPeakResident() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

enum Shape { kEndlessTrailers, kEndlessHeaderLines };
enum Read { kPage, kCover };

void BM_HostileLinesPeakMemory(benchmark::State& state) {
    support::EnsureUserInterface();
    const auto shape = static_cast<Shape>(state.range(0));
    const auto read = static_cast<Read>(state.range(1));
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // Lines go out 64 at a time, as fast as the client takes them.
    const auto batch = [](const std::string& line) {
        std::string lines;
        for (int i = 0; i < 64; ++i) lines += line;
        return lines;
    };
    const support::RawServer server =
        shape == kEndlessTrailers
            ? support::RawServer(ok +
                                     "Transfer-Encoding: chunked\r\nContent-Type: text/html\r\n\r\n"
                                     "5\r\nhello\r\n0\r\n",
                                 batch("X-Trailer: " + std::string(100, 't') + "\r\n"))
            : support::RawServer(ok, batch("X-Header: " + std::string(100, 'h') + "\r\n"));
    for (auto _ : state) {
        if (!ResetPeakResident()) state.SkipWithError("cannot reset the peak resident memory");
        const double before = StatusKilobytes("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        std::string headers = "Referer: " + server.Url("/");
        web::RequestFailure failure;
        const std::string body =
            web::WebRequest(server.Url(read == kPage ? "/page" : "/cover.jpg"),
                            {.extraHeaders = &headers,
                             .deadline = read == kPage ? web::kPageDeadline : web::kCoverDeadline,
                             .failure = &failure});
        if (read == kPage) benchmark::DoNotOptimize(web::Utf8ToAnsi(body));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double peak = StatusKilobytes("VmHWM");
        if (!failure) state.SkipWithError("the request did not fail");
        state.counters["peak_resident_MB"] = peak / 1024;
        state.counters["rise_MB"] = (peak - before) / 1024;
        state.counters["sent_MB"] = static_cast<double>(server.BytesSent()) / kMegabyte;
        state.counters["request_s"] = seconds;
    }
}
BENCHMARK(BM_HostileLinesPeakMemory)
    ->ArgNames({"shape", "read"})
    ->Args({kEndlessTrailers, kPage})
    ->Args({kEndlessTrailers, kCover})
    ->Args({kEndlessHeaderLines, kPage})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
