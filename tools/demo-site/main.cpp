// The demo catalogue: demo-site [--port N] [--data FOLDER] [--short-chapters]. Serves
// the catalogue on 127.0.0.1 until it is stopped, logging every request to stderr.
// Chapters last as long as the catalogue says (minutes); --short-chapters serves the
// clips as they are (seconds), for trying what happens at a chapter's end.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "demo_site.h"
#include "demo_site_address.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

int Usage() {
    std::fprintf(stderr, "usage: demo-site [--port N] [--data FOLDER] [--short-chapters]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = demo_site::kDefaultPort;
    std::string data = demo_site::DemoSite::DefaultDataDirectory();
    demo_site::ChapterLength length = demo_site::ChapterLength::kAsCatalogued;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--short-chapters") {
            length = demo_site::ChapterLength::kClips;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        if (option == "--port") {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 0 || value > 65535) return Usage();
            port = int(value);
        } else if (option == "--data") {
            data = argv[++i];
        } else {
            return Usage();
        }
    }

    demo_site::DemoSite site(data, demo_site::RequestLog::kStderr, length);
    if (!site.Start(port)) {
        std::fprintf(stderr, "demo-site: %s\n", site.Error().c_str());
        return 1;
    }
    std::fprintf(stderr, "demo-site: %zu books, serving http://%s:%d/\n", site.Books().books.size(),
                 demo_site::kDefaultHost, site.Port());

    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    while (!stopRequested) {
        // A signal interrupts the pause; the server works on its own threads meanwhile.
        pause();
    }
    site.Stop();
    return 0;
}
