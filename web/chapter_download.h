#pragma once

// Fetches a chapter's whole stream for keeping on disk, on the caller's thread (a
// worker's: unlike WebRequest, nothing is dispatched while it waits), with the
// catalogue's request headers, cookies and bounds.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "web/web_request.h"

namespace web {

// Longest a chapter's download may take, in place of the platform's whole-request
// bound (a minute, for pages); a slower one is given up and tried again later.
inline constexpr std::chrono::milliseconds kChapterDeadline = std::chrono::minutes(10);
// The largest chapter kept on disk, in place of the platform's body cap (for pages and
// covers, held in memory): a chapter goes to its file as it arrives, never held whole.
// Hours of speech at a high bit rate stay well below it.
inline constexpr std::uint64_t kMaxChapterBytes = std::uint64_t{512} << 20;
// FetchChapterBytes holds the body in memory, so it keeps to this.
inline constexpr std::uint64_t kMaxHeldChapterBytes = std::uint64_t{32} << 20;

// Where a download's body goes as it arrives (a chapter's file), on the thread that
// downloads. Restart comes before each response's body (a redirect's body is dropped
// that way); false from either ends the download as failed.
class ChapterSink {
  public:
    virtual ~ChapterSink() = default;
    virtual bool Restart() = 0;
    virtual bool Write(std::string_view piece) = 0;
};

struct ChapterBounds {
    std::chrono::milliseconds deadline = kChapterDeadline;
    std::uint64_t bodyCap = kMaxChapterBytes;
};

struct ChapterDownload {
    RequestFailure failure;
    // The body arrived but its length is not the Content-Length announced.
    bool lengthMismatch = false;
    // Body bytes given to the sink, counted from its last Restart.
    std::uint64_t bytes = 0;
};

// Downloads `url` into `sink` as it arrives, on the caller's thread (a worker's: unlike
// WebRequest, nothing is dispatched while it waits), with the catalogue's request
// headers, cookies and `bounds`; the low-speed and idle limits of the platform still
// hold. No failure only when the body came whole: a status below 400, and exactly as
// many bytes as the server announced when it announced a length. What the sink took
// of a failed download is no chapter. `cancel`, set from any thread, ends it at once
// (Kind::Cancelled). A body past bounds.bodyCap fails (Kind::Other).
ChapterDownload DownloadChapter(std::string_view url, const std::shared_ptr<ChapterSink>& sink,
                                std::shared_ptr<const std::atomic<bool>> cancel,
                                const ChapterBounds& bounds = {});

struct ChapterBytes {
    // The whole body; empty on any failure.
    std::string bytes;
    RequestFailure failure;
    bool lengthMismatch = false;
};

// The same, held in memory (at most kMaxHeldChapterBytes): for a short one.
ChapterBytes FetchChapterBytes(std::string_view url,
                               std::shared_ptr<const std::atomic<bool>> cancel,
                               std::chrono::milliseconds deadline = kChapterDeadline);

// The length a raw response head announces (the last Content-Length line, the status
// line and header lines joined by CR LF); none when there is none or it is no number.
std::optional<std::uint64_t> AnnouncedLength(std::string_view rawHeaders);

}  // namespace web
