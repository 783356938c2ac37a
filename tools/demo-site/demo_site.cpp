#include "demo_site.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo_site_address.h"
#include "site_pages.h"

namespace demo_site {
namespace {

const char* const kHtml = "text/html; charset=utf-8";

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A positive decimal number of at most nine digits; 0 for anything else.
int PositiveNumber(std::string_view text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return std::stoi(std::string(text));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::vector<std::string_view> SplitPath(std::string_view text) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto slash = text.find('/');
        parts.push_back(text.substr(0, slash));
        if (slash == std::string_view::npos) return parts;
        text.remove_prefix(slash + 1);
    }
}

// Links in the pages point back at the host the client asked for, so that the site
// also works under another name; a Host line that is not a plain host and port is
// not echoed into the pages.
std::string LinkHost(const std::string& hostHeader, int port) {
    const bool plain = !hostHeader.empty() && hostHeader.size() <= 255 &&
                       std::all_of(hostHeader.begin(), hostHeader.end(), [](char c) {
                           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                  (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == ':' ||
                                  c == '[' || c == ']';
                       });
    return plain ? hostHeader : std::string(kDefaultHost) + ":" + std::to_string(port);
}

// How much of a stream the server asks for at a time.
constexpr std::uint64_t kStreamChunk = 64 * 1024;

// Answers with the stream, whole or the one range asked for (the library sends 206,
// Content-Range and the range's Content-Length). False, with a 416 answer, for a range
// past the end or more than one range: GStreamer asks for one, and a list of ranges
// would be a part per entry.
bool SendStream(const httplib::Request& request, const ChapterStream& stream,
                httplib::Response& response) {
    const std::uint64_t size = stream.Size();
    if (request.ranges.size() > 1 ||
        (request.ranges.size() == 1 &&
         (request.ranges[0].first >= 0 ? std::uint64_t(request.ranges[0].first) >= size
                                       : request.ranges[0].second <= 0))) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return false;
    }
    // A last byte past the end means the end, and a last part longer than the stream
    // the whole stream, as HTTP has it; the library would promise the bytes asked for.
    // (The request is the library's own, not a constant.)
    if (request.ranges.size() == 1) {
        auto& [first, last] = const_cast<httplib::Request&>(request).ranges[0];
        if (first >= 0 && last >= ssize_t(size)) last = ssize_t(size) - 1;
        if (first < 0 && last > ssize_t(size)) last = ssize_t(size);
    }
    response.set_content_provider(
        size, "audio/mpeg",
        [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::string chunk;
            stream.Read(offset, std::min<std::uint64_t>(length, kStreamChunk), chunk);
            return !chunk.empty() && sink.write(chunk.data(), chunk.size());
        });
    return true;
}

}  // namespace

DemoSite::DemoSite(std::string dataDirectory, RequestLog log, ChapterLength length)
    : dataDirectory_(std::move(dataDirectory)), log_(log), length_(length) {
    server_.http.Get(R"([\s\S]*)",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         Serve(request, response);
                     });
}

DemoSite::~DemoSite() {
    Stop();
}

std::string DemoSite::DefaultDataDirectory() {
    // Installed, the data sits in ../share/velmorandis/demo-site beside the program's
    // folder; in a build tree, the data is read where it is committed.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed =
            program.parent_path().parent_path() / "share" / "velmorandis" / "demo-site";
        if (std::filesystem::is_regular_file(installed / "catalogue.txt", error)) {
            return installed.string();
        }
    }
    return VELMORANDIS_DEMO_SITE_DATA;
}

bool DemoSite::LoadData() {
    const std::filesystem::path folder(dataDirectory_);
    const std::optional<std::string> text = ReadFile(folder / "catalogue.txt");
    if (!text) {
        error_ = "cannot read " + (folder / "catalogue.txt").string();
        return false;
    }
    std::string why;
    std::optional<Catalogue> catalogue = ParseCatalogue(*text, why);
    if (!catalogue) {
        error_ = "catalogue.txt, " + why;
        return false;
    }
    catalogue_ = std::move(*catalogue);
    covers_.clear();
    for (const Book& book : catalogue_.books) {
        if (auto cover = ReadFile(folder / "covers" / (book.id + ".jpg"))) {
            covers_[book.id] = std::move(*cover);
        }
    }
    std::vector<std::filesystem::path> clipFiles;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "clips", failed)) {
        if (entry.path().extension() == ".mp3") clipFiles.push_back(entry.path());
    }
    std::sort(clipFiles.begin(), clipFiles.end());
    clips_.clear();
    for (const auto& path : clipFiles) {
        std::optional<std::string> clip = ReadFile(path);
        std::optional<ClipFrames> frames = clip ? ReadClipFrames(std::move(*clip)) : std::nullopt;
        if (!frames) {
            error_ = path.string() + " holds no MP3 frames";
            return false;
        }
        clips_.push_back(std::make_shared<const ClipFrames>(std::move(*frames)));
    }
    if (clips_.empty()) {
        error_ = "no clips in " + (folder / "clips").string();
        return false;
    }
    return true;
}

bool DemoSite::Start(int port) {
    if (server_.Port() != 0) {
        error_ = "already running";
        return false;
    }
    error_.clear();
    if (!LoadData()) return false;
    if (!server_.Start(port)) {
        error_ = "cannot listen on " + std::string(kDefaultHost) + ":" + std::to_string(port);
        return false;
    }
    return true;
}

void DemoSite::Stop() {
    server_.Stop();
}

// Runs on the server's worker threads.
void DemoSite::Serve(const httplib::Request& request, httplib::Response& response) {
    const std::string path = request.target.substr(0, request.target.find('?'));
    Reply reply = Answer(path, LinkHost(request.get_header_value("Host"), server_.Port()));
    std::uint64_t size = reply.body.size();
    if (reply.stream) {
        size = reply.stream->Size();
        if (!SendStream(request, *reply.stream, response)) reply.status = 416;
    } else {
        // Left unset for a normal page, the library answers a Range request with 206
        // and the part asked for.
        if (reply.status != 200) response.status = reply.status;
        response.set_content(reply.body, reply.contentType.c_str());
    }
    if (log_ == RequestLog::kStderr) {
        std::fprintf(stderr, "demo-site: %s %s -> %d, %llu bytes\n", request.method.c_str(),
                     request.target.c_str(), reply.status, static_cast<unsigned long long>(size));
    }
}

DemoSite::Reply DemoSite::Answer(const std::string& path, const std::string& host) const {
    const Reply notFound{404, kHtml, NotFoundPage()};
    std::string_view rest;
    if (path == "/") return Reply{200, kHtml, IndexPage(catalogue_)};

    if (StartsWith(path, "/search/book/")) {
        rest = std::string_view(path).substr(13);
        int page = 1;
        if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
            page = PositiveNumber(rest.substr(0, slash));
            if (page == 0) return notFound;
            rest.remove_prefix(slash + 1);
        }
        return Reply{200, kHtml, SearchPage(catalogue_, DecodePercent(rest), page, host)};
    }
    if (StartsWith(path, "/book/")) {
        const Book* book = catalogue_.Find(DecodePercent(std::string_view(path).substr(6)));
        return book ? Reply{200, kHtml, BookPage(*book, host)} : notFound;
    }
    if (StartsWith(path, "/ajax/playlist/2/")) {
        const std::vector<std::string_view> parts = SplitPath(std::string_view(path).substr(17));
        int first = 1;
        if (parts.size() == 3 && parts[2] == "next") {
            first = PositiveNumber(parts[1]);
        } else if (parts.size() != 1) {
            return notFound;
        }
        if (first == 0) return notFound;
        // An unknown book has no chapters: the short page that ends every list.
        return Reply{200, kHtml,
                     PlaylistPage(catalogue_.Find(DecodePercent(parts[0])), first, host)};
    }
    if (StartsWith(path, "/cover/")) {
        std::string_view name = std::string_view(path).substr(7);
        if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") {
            name.remove_suffix(4);
            if (auto cover = covers_.find(std::string(name)); cover != covers_.end()) {
                return Reply{200, "image/jpeg", cover->second};
            }
        }
        return notFound;
    }
    if (StartsWith(path, "/audio/")) {
        const std::vector<std::string_view> parts = SplitPath(std::string_view(path).substr(7));
        if (parts.size() == 2 && parts[1].size() > 4 &&
            parts[1].substr(parts[1].size() - 4) == ".mp3") {
            const Book* book = catalogue_.Find(parts[0]);
            const int n = PositiveNumber(parts[1].substr(0, parts[1].size() - 4));
            if (book && n >= 1 && n <= int(book->chapters.size())) {
                const std::shared_ptr<const ClipFrames>& clip = clips_[(n - 1) % clips_.size()];
                return Reply(length_ == ChapterLength::kClips
                                 ? ChapterStream::AsIs(clip)
                                 : ChapterStream::Repeated(clip, book->ChapterSeconds(n)));
            }
        }
        return notFound;
    }
    return notFound;
}

}  // namespace demo_site
