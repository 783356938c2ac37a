#pragma once

// An HTTP server on the loopback interface for tests, benchmarks and the demo
// catalogue: it records every request as it arrives, serves crafted pages at any
// address, and leaves the routes to its user. Bodies given with set_content (crafted
// pages among them) answer Range requests with 206 and the part asked for, as a
// streaming server does for GStreamer's seeks.
//
//     support::LoopbackServer server;
//     server.http.Get("/page", [](const httplib::Request&, httplib::Response& r) {...});
//     server.Start();                 // a free port, or Start(port)
//     ... server.Url("/page") ... server.Requests() ...

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace support {

// One request as it arrived: the request line and the header lines as sent (the parser
// orders them by name; the peers' addresses it adds are left out).
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query, still percent-encoded
    std::string path;    // the path decoded, without the query
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;

    // Every value of the header `name` (letter case ignored), in order.
    std::vector<std::string> Values(std::string_view name) const;
    // The first header of that name; empty when there is none.
    std::string Header(std::string_view name) const;
};

class LoopbackServer {
  public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Routes: register before Start.
    httplib::Server http;

    // Listens on 127.0.0.1:`port`, or on a free port for 0, and serves on a thread of
    // its own; false when the port is taken or the server already runs.
    bool Start(int port = 0);
    // Stops serving and joins the thread; also done by the destructor.
    void Stop();

    int Port() const { return port; }
    // "http://127.0.0.1:<port>" + path, the path written as given.
    std::string Url(std::string_view path = "") const;

    // Every request so far, oldest first; a request is on record before its answer
    // leaves.
    std::vector<RecordedRequest> Requests() const;
    std::vector<std::string> RequestedPaths() const;
    void ClearRequests();

    // Answers requests for `path` (the target before "?", still percent-encoded) with
    // `body` instead of the routes.
    void ServePage(const std::string& path, std::string body,
                   std::string contentType = "text/html; charset=utf-8");

  private:
    std::thread thread;
    int port = 0;

    // Guarded by `lock`: written by the server's worker threads and by the test.
    mutable std::mutex lock;
    std::vector<RecordedRequest> records;
    std::map<std::string, std::pair<std::string, std::string>> pages;  // path -> body, type
};

}  // namespace support
