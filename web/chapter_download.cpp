/*
 * Fetches a chapter with an HTTP GET through the platform's internet layer, streaming the body
 * into the caller's ChapterSink through a bridge and bounding the request by a deadline, a body
 * cap and a cancel flag. After the request ends, the failure is worked out in order: a platform
 * error, then an unfinished send, then a status of 400 or more, then a Content-Length that
 * disagrees with the bytes received. FetchChapterBytes wraps this with an in-memory sink capped at
 * kMaxHeldChapterBytes and returns the bytes only when nothing failed.
 */
#include "web/chapter_download.h"

#include <charconv>
#include <optional>

#include "platform/net/internet.h"
#include "platform/text/ansi_text.h"
#include "web/request_parts.h"

namespace web {
namespace {

constexpr std::uint32_t kReadPiece = 64 * 1024;
// Ports above this are refused before any connection is made.
constexpr int kMaxPort = 65535;

// Strips spaces and tabs from both ends, and also the trailing '\r' that splitting CRLF lines on
// '\n' leaves.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The platform's side of a chapter's sink.
class SinkBridge final : public net::BodySink {
  public:
    explicit SinkBridge(ChapterSink& sink) : sink(sink) {}
    bool Restart() override { return sink.Restart(); }
    bool Write(std::string_view piece) override { return sink.Write(piece); }

  private:
    ChapterSink& sink;
};

}  // namespace

std::optional<std::uint64_t> AnnouncedLength(std::string_view rawHeaders) {
    std::optional<std::uint64_t> length;
    constexpr std::string_view kName = "content-length:";
    std::size_t start = 0;
    while (start < rawHeaders.size()) {
        std::size_t end = rawHeaders.find('\n', start);
        if (end == std::string_view::npos) end = rawHeaders.size();
        const std::string_view line = rawHeaders.substr(start, end - start);
        start = end + 1;
        // A redirect's head comes first; the last response's line is the one that counts.
        if (line.starts_with("HTTP/")) length.reset();
        if (line.size() < kName.size() ||
            !text::EqualsIgnoreCaseAnsi(line.substr(0, kName.size()), kName))
            continue;
        const std::string_view value = Trimmed(line.substr(kName.size()));
        std::uint64_t number = 0;
        const auto [stop, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        // A later valid line replaces an earlier one.
        if (error == std::errc() && stop == value.data() + value.size() && !value.empty())
            length = number;
        else
            length.reset();
    }
    return length;
}

ChapterDownload DownloadChapter(std::string_view url, const std::shared_ptr<ChapterSink>& sink,
                                std::shared_ptr<const std::atomic<bool>> cancel,
                                const ChapterBounds& bounds) {
    ChapterDownload result;
    // Starts out as a generic failure, so each early return below reports Other.
    result.failure = {.kind = RequestFailure::Kind::Other};
    const Address address = SplitAddress(url);
    if (!sink || address.port < 0 || address.port > kMaxPort || address.host.empty()) return result;
    const net::InternetHandle internet(
        net::InternetOpenA(UserAgentFor(""), net::INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
    if (!internet) return result;
    const net::InternetHandle connection(net::InternetConnectA(
        internet.get(), address.host, static_cast<std::uint16_t>(address.port), "", "",
        net::INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return result;
    const net::InternetHandle request(
        net::HttpOpenRequestA(connection.get(), "GET", address.path, "HTTP/1.1", "",
                              RequestFlags(CookieHandling::Platform, false, address.https), 0));
    if (!request) return result;
    net::InternetSetRequestBounds(request.get(), {bounds.deadline, bounds.bodyCap});
    net::InternetSetBodySink(request.get(), std::make_shared<SinkBridge>(*sink));
    net::InternetSetCancelFlag(request.get(), std::move(cancel));
    // A send that did not complete does not return here; the headers and the byte count are still
    // read so the failure can be classified.
    const bool complete = net::HttpSendRequestA(request.get(), CompleteHeaders("", url, ""), "");

    // Reads the raw headers into 8 KiB first; if that query fails, it retries once with the size
    // the first query left in `headSize`, and a second failure leaves `head` empty.
    std::string head(8192, '\0');
    std::uint32_t headSize = static_cast<std::uint32_t>(head.size());
    if (!net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF, head.data(),
                             &headSize)) {
        head.assign(headSize, '\0');
        if (!net::HttpQueryInfoA(request.get(), net::HTTP_QUERY_RAW_HEADERS_CRLF, head.data(),
                                 &headSize))
            headSize = 0;
    }
    head.resize(headSize);

    // Counted even when the request failed.
    result.bytes = net::InternetBodyBytes(request.get());
    result.failure = {.kind = FailureKindOf(net::InternetRequestError(request.get()))};
    // A send that did not complete, with no platform error recorded, is still reported as a
    // failure.
    if (!complete && !result.failure) result.failure.kind = RequestFailure::Kind::Other;
    const int status = ResponseStatus(head);
    // The HTTP status is considered only when the transport reported no failure.
    if (!result.failure && status >= 400)
        result.failure = {.kind = RequestFailure::Kind::HttpStatus, .httpStatus = status};
    if (result.failure) return result;
    // Part of a chapter is no chapter.
    if (const std::optional<std::uint64_t> announced = AnnouncedLength(head);
        announced && *announced != result.bytes) {
        result.lengthMismatch = true;
        result.failure.kind = RequestFailure::Kind::ConnectionLost;
    }
    return result;
}

namespace {

// Holds a short chapter in memory.
class HeldBody final : public ChapterSink {
  public:
    // Discards what was held, so the bytes of a restarted body are not appended to those of the
    // earlier attempt.
    bool Restart() override {
        bytes.clear();
        return true;
    }
    bool Write(std::string_view piece) override {
        bytes.append(piece);
        return true;
    }
    std::string bytes;
};

}  // namespace

ChapterBytes FetchChapterBytes(std::string_view url,
                               std::shared_ptr<const std::atomic<bool>> cancel,
                               std::chrono::milliseconds deadline) {
    const auto held = std::make_shared<HeldBody>();
    // The body cap bounds how much of the chapter is kept in memory.
    const ChapterDownload got =
        DownloadChapter(url, held, std::move(cancel), {deadline, kMaxHeldChapterBytes});
    ChapterBytes result{.failure = got.failure, .lengthMismatch = got.lengthMismatch};
    // Bytes are handed over only when nothing failed; after any failure, a length mismatch
    // included, they stay empty.
    if (!got.failure) result.bytes = std::move(held->bytes);
    return result;
}

}  // namespace web
