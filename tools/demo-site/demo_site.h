#pragma once

// The demo catalogue as a loopback HTTP server. The demo-site program runs one; tests
// start one in-process on a port of the system's choosing:
//
//     demo_site::DemoSite site;
//     site.Start(0);                      // "http://127.0.0.1:" + site.Port()
//     ... site.Requests() ...
//     site.Stop();                        // also done by the destructor
//
// Addresses it serves (all GET):
//   /search/book/<keyword>            first result page, ten books
//   /search/book/<page>/<keyword>     later result pages (the load-more link's form)
//   /book/<id>                        a book page
//   /ajax/playlist/2/<id>             playlist page from the first chapter
//   /ajax/playlist/2/<id>/<n>/next    playlist page from chapter n (counted from 1)
//   /cover/<id>.jpg                   a book's cover
//   /audio/<id>/<n>.mp3               chapter n's stream (Range requests answered)
// Query strings are accepted and ignored; anything else is a 404 page.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "chapter_stream.h"
#include "loopback_server.h"

namespace demo_site {

// One request as it arrived; the shared loopback server records them.
using RecordedRequest = support::RecordedRequest;

enum class RequestLog { kStderr, kQuiet };

// How long a chapter's stream lasts: its clip's few seconds, for tests that wait for a
// chapter to end, or the minutes its book's catalogue line gives, made from the clip's
// frames repeated (what the demo-site program serves unless told otherwise).
enum class ChapterLength { kClips, kAsCatalogued };

class DemoSite {
  public:
    // `dataDirectory` holds catalogue.txt, covers/ and clips/; by default the installed
    // data beside the program, else the data folder in the source tree.
    explicit DemoSite(std::string dataDirectory = DefaultDataDirectory(),
                      RequestLog log = RequestLog::kStderr,
                      ChapterLength length = ChapterLength::kClips);
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    static std::string DefaultDataDirectory();

    // Reads the data and listens on 127.0.0.1:`port`, or on a free port when `port` is
    // 0. False, with Error() saying why, when the data cannot be read or the port is
    // taken.
    bool Start(int port);
    void Stop();
    int Port() const { return server_.Port(); }
    const std::string& Error() const { return error_; }
    const Catalogue& Books() const { return catalogue_; }

    // Every request so far, oldest first.
    std::vector<RecordedRequest> Requests() const { return server_.Requests(); }
    void ClearRequests() { server_.ClearRequests(); }

    // Answers `path` (without query) with `body` instead of the catalogue's own page,
    // so that tests can serve a crafted page at a real address.
    void ServePage(const std::string& path, std::string body,
                   std::string contentType = "text/html; charset=utf-8") {
        server_.ServePage(path, std::move(body), std::move(contentType));
    }

  private:
    struct Reply {
        Reply(int status, std::string contentType, std::string body)
            : status(status), contentType(std::move(contentType)), body(std::move(body)) {}
        // A chapter's audio, made as it is sent.
        explicit Reply(ChapterStream stream)
            : contentType("audio/mpeg"), stream(std::move(stream)) {}

        int status = 200;
        std::string contentType;
        std::string body;
        std::optional<ChapterStream> stream;
    };
    void Serve(const httplib::Request& request, httplib::Response& response);
    Reply Answer(const std::string& path, const std::string& host) const;
    bool LoadData();

    std::string dataDirectory_;
    RequestLog log_;
    ChapterLength length_;
    Catalogue catalogue_;
    std::map<std::string, std::string> covers_;  // book id -> JPEG bytes
    std::vector<std::shared_ptr<const ClipFrames>> clips_;
    support::LoopbackServer server_;
    std::string error_;
};

}  // namespace demo_site
